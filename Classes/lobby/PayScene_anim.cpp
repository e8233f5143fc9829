// Reward animations: diamonds flying to a counter, the paint burst, fireworks, a counting label.
#include <memory>

#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/ktMusic.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widgets.h"

using engine::Node;
using engine::Vec2;

namespace {

// Shows a gain of diamonds as motion: an icon appears mid-screen and up to five pieces fly from it
// to a counter. The turnAddDiamond overloads all end in flyDiamonds and differ in who raises the
// balance: the plain one credits and saves before the flight, while the label ones rely on a
// balance already raised and only write to their label. Each landing plays a sound, calls parShow
// for a paint burst and, with a label, shows the next step of the count. Fireworks and the
// counting label are separate effects that play no part in a flight.
enum Form { kPlain = 0, kBitmapFont = 1, kAtlas = 2 };

// Holds a caller's label for as long as a flight may still write to it.
template <class T>
std::shared_ptr<T> held(T* label) {
    // A null label gives an empty pointer, which the callers test to choose a flight without text.
    if (!label) return nullptr;
    label->retain();
    return std::shared_ptr<T>(label, [](T* l) { l->release(); });
}

}  // namespace

// Changes no balance: it reads the record as each piece lands and passes the number to show, which
// may be empty. Piece i sets off after 0.1 * i seconds, flies for 0.7 and scales for 0.3 before
// landing, so the fifth lands about 1.4 s after the start.
void PayScene::flyDiamonds(Node* layer, int amount, const Vec2& target, int form,
                           std::function<void(const std::string&)> show) {
    if (!layer || amount < 1) return;
    // An amount of 3 gives 3 pieces worth 1 each; 23 gives 5 pieces worth 4 each, and the last one
    // makes up the remainder.
    const int share = amount < 5 ? 1 : amount / 5;
    const int pieces = amount < 6 ? amount : 5;
    const engine::Size v = pages::visibleSize();
    const Vec2 from(v.width / 2, v.height / 2 + 10);
    engine::Sprite* icon = engine::Sprite::create(form == kPlain ? "animation/Shop/3.png" : "animation/Shop/2.png");
    if (icon) {
        icon->setPosition(from);
        layer->addChild(icon, 21);
    }
    // The icon stays until the last piece lands; held so a piece never touches a freed one.
    std::shared_ptr<engine::Sprite> keptIcon = held(icon);
    for (int i = 0; i < pieces; ++i) {
        engine::Sprite* piece = engine::Sprite::create("animation/Start/image9.png");
        // A missing picture still needs a node, because the piece's actions carry the count and
        // remove the icon.
        if (!piece) piece = engine::Sprite::create();
        piece->setName("diamondpiece");
        piece->setPosition(from);
        layer->addChild(piece, 20);
        const bool last = i == pieces - 1;
        auto land = [layer, target, last, i, amount, share, keptIcon, show] {
            PayScene::getInstance()->parShow(layer, 10, target);
            ktMusic::playEffect("video/coinsin.mp3", false);
            const int balance = GameData::getInstance()->diamonds();
            // With a balance of 123 after a gain of 23, the landings show 104, 108, 112, 116 and
            // then 123 itself, so rounding in share never reaches the final number.
            if (show) show(std::to_string(last ? balance : balance - amount + share * (i + 1)));
            if (last && keptIcon) keptIcon->removeFromParent();
        };
        piece->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.1f * i), engine::MoveTo::create(0.7f, target),
            engine::ScaleTo::create(0.3f, form == kAtlas ? 0.7f : 1.0f), engine::CallFunc::create(land),
            engine::RemoveSelf::create()));
    }
}

void PayScene::turnAddDiamond(Node* layer, int count, const Vec2& target) {
    if (!layer || count < 1) return;
    // The whole amount is the player's from the start: a layer removed before the last piece
    // lands loses no diamonds.
    GameData* data = GameData::getInstance();
    // Credited here because flyDiamonds only displays; a missing layer or a count below 1 has
    // already returned without any credit.
    data->creditDiamonds(count);
    data->dataSave();
    flyDiamonds(layer, count, target, kPlain, nullptr);
}

void PayScene::turnAddDiamond(Node* layer, int count, engine::Label* label, const Vec2& target) {
    // The pieces' closures share this reference, so the label outlives its own page if a piece is
    // still to land.
    std::shared_ptr<engine::Label> keep = held(label);
    flyDiamonds(layer, count, target, kAtlas, keep ? std::function<void(const std::string&)>([keep](const std::string& t) {
        keep->setString(t);
    })
                                                   : nullptr);
}

void PayScene::turnAddDiamond(Node* layer, int count, engine::ui::TextBMFont* label, const Vec2& target) {
    std::shared_ptr<engine::ui::TextBMFont> keep = held(label);
    flyDiamonds(layer, count, target, kBitmapFont,
                keep ? std::function<void(const std::string&)>([keep](const std::string& t) { keep->setString(t); })
                     : nullptr);
}

// The burst removes itself: after the last frame of "change", or after half a second when the
// layout has no timeline.
void PayScene::parShow(Node* layer, int zOrder, const Vec2& position) {
    if (!layer) return;
    const char* file = "animation/prop_skill_paint.csb";
    Node* burst = engine::editor::NodeLoader::createNode(file);
    if (!burst) {
        engine::log("PayScene: no layout %s", file);
        return;
    }
    burst->setName("parShow");
    layer->addChild(burst, zOrder);
    burst->setScale(0.5f);
    burst->setPosition(position);
    if (engine::editor::Timeline* timeline = engine::editor::NodeLoader::createTimeline(file)) {
        burst->runAction(timeline);
        timeline->play("change", false);
        timeline->setLastFrameCallFunc([burst] { burst->runAction(engine::RemoveSelf::create()); });
    } else {
        burst->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
    }
    if (Node* white = burst->getChildByName("skill2_bai")) white->setVisible(false);
}

void PayScene::yanhua(Node* layer) {
    if (!layer) return;
    engine::ParticleSystem* fireworks = engine::ParticleSystem::create("lizi/yanhua.plist");
    if (!fireworks) {
        engine::log("PayScene: no particles lizi/yanhua.plist");
        return;
    }
    const engine::Size v = pages::visibleSize();
    fireworks->setName("yanhua");
    fireworks->setPosition(Vec2(v.width * 0.5f, v.height * 0.5f + 20));
    fireworks->setAutoRemoveOnFinish(true);
    layer->addChild(fireworks, 100);
}

// Counts up from the first step, not from the number the label shows now, at 0.05 s a step. A
// value of 23 in 5 steps shows 4, 8, 12, 16, 23; a value of 3 in 10 steps shows 1, 2, 3.
void PayScene::fontAddMotion(engine::Label* label, int value, int steps) {
    if (!label) return;
    const int count = value >= steps ? steps : value;
    const int step = value >= steps ? (steps > 0 ? value / steps : 0) : 1;
    // Zero or negative values and steps end here and leave the text as it is.
    if (count <= 0) return;
    std::vector<engine::FiniteTimeAction*> seq;
    for (int k = 0; k < count; ++k) {
        // The last step shows value itself, since the division may have dropped a remainder.
        const int shown = k == count - 1 ? value : step * (k + 1);
        seq.push_back(engine::CallFunc::create([label, shown] { label->setString(std::to_string(shown)); }));
        seq.push_back(engine::DelayTime::create(0.05f));
    }
    label->runAction(engine::Sequence::create(seq));
}
