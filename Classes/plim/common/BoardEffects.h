// The board games' shared effects: the praise and level-passed skeletons in the middle of the
// screen, the skeletal clear bursts, the score number's trail and the hex puzzle's armature burst.
// Each effect node removes itself when its animation is over; none changes what the rules read.
// Where an effect sits and which game shows which is each game's own (its spriteShow,
// addParticle and scoreMotion).
#pragma once
#include <string>

#include "platform/engine/Types.h"

namespace engine {
class Node;
}

namespace boardkit {

constexpr const char* kSpineFolder = "animation/spine/";
constexpr int kPraiseZ = 50;
constexpr const char* kHexBurstFile = "lizi/deredur/xiaochu.ExportJson";
constexpr const char* kScoreTrailFile = "lizi/fenshu/fstw.plist";

// The skeleton (under kSpineFolder, without ".json"/".atlas") of a praise picture's name:
// "great.png", "zan.png", "guoguan.png"; null for another name.
const char* praiseSkeleton(const std::string& name);
// The clear burst of a kind (lines cleared at once): 1 "xiaochu/bb", 2 "xiaochu/zhong", any other
// "xiaochu/fa".
const char* burstSkeleton(int kind);

// The praise skeleton of the name on layer at z 50, animation "01" once, removed 0.01 s after it
// completes. Null for an unknown name or a missing skeleton.
engine::Node* showPraise(engine::Node* layer, const std::string& name, const engine::Vec2& at);
// The skeletal burst of the kind on layer at z 11, removed when its animation completes.
engine::Node* showSkeletonBurst(engine::Node* layer, int kind, const engine::Vec2& at, float scale = 1.0f);

// The score number's trail: particles "lizi/fenshu/fstw.plist" on the label at (its width / 2, 0),
// removed when they finish. Null when the file is missing.
engine::Node* attachScoreTrail(engine::Node* label);

// The hex puzzle's burst: armature "xiaochu" of kHexBurstFile at z 12 x 1.3, movement
// "single_boom" for kind 2 else "lizi_boom", its two particle bones in the colour; the layer
// removes it after 1 s. The file is registered with the armature store while any burst lives
// and unregistered with the last, so the bursts of one clearing read it once.
engine::Node* showHexBurst(engine::Node* layer, const engine::Vec2& at, const engine::Color4F& colour, int kind);
// How often showHexBurst had the armature store read its file (for the benchmark and tests).
int hexBurstFileReads();
int liveHexBursts();

}  // namespace boardkit
