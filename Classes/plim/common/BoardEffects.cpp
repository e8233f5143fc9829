/*
 * Builds short-lived effect nodes, hangs them on a caller's layer or label and arranges their
 * removal. The skeletal effects share one loader and remove themselves from a completion listener,
 * while the armature burst is removed by a timed action on its layer. Armature bursts also share
 * one registered file, whose lifetime follows a count of live holds. A builder that cannot make
 * its node returns null and adds nothing.
 */
#include "Classes/plim/common/BoardEffects.h"

#include <memory>

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"

namespace boardkit {

namespace {

constexpr int kBurstZ = 11;
constexpr int kHexBurstZ = 12;
constexpr float kHexBurstScale = 1.3f;
constexpr float kHexBurstLife = 1.0f;
constexpr float kPraiseLinger = 0.01f;
constexpr int kHexBoomKind = 2;

// Counts attempts to read the file, so a failed read counts too; it is not reset when the file is
// unregistered.
int g_fileReads = 0;
int g_liveBursts = 0;

// Loads the .json and .atlas pair that share one base path and queues animation "01" on track 0
// without looping, which is why a completion listener can serve as the end of the effect. The
// caller still has to place the node and add it to a layer.
engine::SkeletonNode* skeletonOnce(const std::string& name) {
    const std::string base = std::string(kSpineFolder) + name;
    engine::SkeletonNode* node = engine::SkeletonNode::createWithJsonFile(base + ".json", base + ".atlas", 1.0f);
    if (!node) {
        engine::log("boardkit: no skeleton %s", base.c_str());
        return nullptr;
    }
    node->addAnimation(0, "01", false, 0);
    return node;
}

// Keeps a burst's armature alive for its layer's closing step, and the file registered while any
// burst holds it; dropped with the step, whether it ran or its layer went first.
struct HexBurstHold {
    explicit HexBurstHold(engine::Ref* armature) : keep(armature) { ++g_liveBursts; }
    ~HexBurstHold() {
        // The destructor body runs before the member keep is destroyed, so the file is
        // unregistered while this last armature is still held.
        if (--g_liveBursts == 0) engine::ArmatureData::getInstance()->removeFile(kHexBurstFile);
    }
    HexBurstHold(const HexBurstHold&) = delete;
    HexBurstHold& operator=(const HexBurstHold&) = delete;
    engine::RefGuard keep;
};

}  // namespace

const char* praiseSkeleton(const std::string& name) {
    if (name == "great.png") return "newtx/jqtxfa";
    if (name == "zan.png") return "newtx/jqtxzhong";
    if (name == "guoguan.png") return "texiaozi/gxgg";
    return nullptr;
}

const char* burstSkeleton(int kind) {
    if (kind == 1) return "xiaochu/bb";
    if (kind == 2) return "xiaochu/zhong";
    return "xiaochu/fa";
}

engine::Node* showPraise(engine::Node* layer, const std::string& name, const engine::Vec2& at) {
    const char* skeleton = praiseSkeleton(name);
    // A null layer returns silently; only an unmapped name is logged.
    if (!layer || !skeleton) {
        if (!skeleton) engine::log("boardkit: no praise for \"%s\"", name.c_str());
        return nullptr;
    }
    engine::SkeletonNode* node = skeletonOnce(skeleton);
    if (!node) return nullptr;
    node->setPosition(at);
    // The listener captures the raw node pointer, not a guard: the node itself owns the listener,
    // and holding a reference there would form a cycle.
    node->setCompleteListener([node](engine::TrackEntry*) {
        node->runAction(engine::Sequence::create(engine::DelayTime::create(kPraiseLinger), engine::RemoveSelf::create()));
    });
    layer->addChild(node, kPraiseZ);
    return node;
}

engine::Node* showSkeletonBurst(engine::Node* layer, int kind, const engine::Vec2& at, float scale) {
    if (!layer) return nullptr;
    engine::SkeletonNode* node = skeletonOnce(burstSkeleton(kind));
    if (!node) return nullptr;
    node->setScale(scale);
    node->setPosition(at);
    node->setCompleteListener([node](engine::TrackEntry*) { node->runAction(engine::RemoveSelf::create()); });
    layer->addChild(node, kBurstZ);
    return node;
}

engine::Node* attachScoreTrail(engine::Node* label) {
    if (!label) return nullptr;
    engine::ParticleSystem* trail = engine::ParticleSystem::create(kScoreTrailFile);
    if (!trail) return nullptr;
    trail->setAutoRemoveOnFinish(true);
    // The point is in the label's own space and measured once: a label 120 wide gets its trail at
    // (60, 0), and a later change of width does not move it.
    trail->setPosition(engine::Vec2(label->getContentSize().width / 2, 0));
    label->addChild(trail);
    return trail;
}

engine::Node* showHexBurst(engine::Node* layer, const engine::Vec2& at, const engine::Color4F& colour, int kind) {
    if (!layer) return nullptr;
    engine::ArmatureData* store = engine::ArmatureData::getInstance();
    // While an earlier burst is alive the file is still registered and this read is skipped; after
    // the last hold goes, the next burst reads it again.
    if (!store->hasFile(kHexBurstFile)) {
        ++g_fileReads;
        if (!store->addFile(kHexBurstFile)) {
            engine::log("boardkit: cannot read %s", kHexBurstFile);
            return nullptr;
        }
    }
    engine::Armature* armature = engine::Armature::create("xiaochu");
    if (!armature) {
        // No hold exists yet for this burst, so nothing else would unregister the file just added.
        // With other bursts alive it must stay, and the last of their holds removes it.
        if (g_liveBursts == 0) store->removeFile(kHexBurstFile);
        return nullptr;
    }
    auto hold = std::make_shared<HexBurstHold>(armature);
    armature->getAnimation()->play(kind == kHexBoomKind ? "single_boom" : "lizi_boom");
    // A bone that is absent or does not display particles is skipped, and the burst still plays.
    for (const char* bone : {"Layer24", "Layer18"}) {
        engine::Bone* b = armature->getBone(bone);
        auto* particles = b ? dynamic_cast<engine::ParticleSystem*>(b->getDisplayNode()) : nullptr;
        if (!particles) continue;
        particles->setStartColor(colour);
        particles->setEndColor(colour);
        particles->setAutoRemoveOnFinish(true);
    }
    armature->setScale(kHexBurstScale);
    armature->setPosition(at);
    layer->addChild(armature, kHexBurstZ);
    // The closure's copy of hold is the one that outlives this function, so the count drops when
    // the action is released. Running the action on layer rather than on the armature keeps the
    // removal from ending the very action that performs it.
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(kHexBurstLife),
                                              engine::CallFunc::create([hold, armature] { armature->removeFromParent(); })));
    return armature;
}

int hexBurstFileReads() { return g_fileReads; }
int liveHexBursts() { return g_liveBursts; }

}  // namespace boardkit
