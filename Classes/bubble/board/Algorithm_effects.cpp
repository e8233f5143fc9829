/*
 * Builds the short animations, tints and booster checks that the play layer asks for. The
 * animation functions start nothing themselves: they return an action, or a list of steps in
 * playing order, for the caller to run on a node. Hit nudges scale with the visible width, while
 * the effect lists use fixed times in frames of 0.033 s. The colour helpers share one index order,
 * blue, green, red, yellow, violet. The booster checks read stock and gold from the player data
 * without spending either, and only GetBubbleNum writes there.
 */
#include <algorithm>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/effects/ParticleSystem.h"

using namespace engine;

namespace {

// Nudge directions by index, not all of the same length. Entry 12 repeats entry 0.
const Vec2 kThirteen[13] = {{0.33f, 0.66f}, {0, 1},           {-0.33f, 0.66f}, {-0.66f, 0.33f}, {-1, 0},
                            {-0.33f, -0.66f}, {-0.66f, -0.33f}, {0, -1},         {0.33f, -0.66f}, {0.66f, -0.33f},
                            {1, 0},           {0.66f, 0.33f},   {0.33f, 0.66f}};
const Vec2 kSix[6] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {-1, 0}, {-0.5f, -0.5f}, {0, -1}, {1, 0}};

float visibleWidth() { return Director::getInstance()->getVisibleSize().width; }

// Moves out and back by the same offset, 0.055 s each way, so the node ends where it started. The
// easing covers the whole 0.11 s, not each half.
ActionInterval* bump(const Vec2& dir, float c) {
    const Vec2 d = dir * c;
    return EaseSineIn::create(Sequence::create(MoveBy::create(0.055f, d), MoveBy::create(0.055f, -d)));
}

// An index outside the table gives the diagonal (1, 1) instead of reading past the array, so a
// wrong index still shows a nudge.
Vec2 direction13(int i) { return (i >= 0 && i < 13) ? kThirteen[i] : Vec2(1, 1); }
Vec2 direction6(int i) { return (i >= 0 && i < 6) ? kSix[i] : Vec2(1, 1); }

}  // namespace

// At a visible width of 720 the factors for the three nudges come to about 4.75, 7.2 and 14.4,
// each multiplied by the table's direction.
ActionInterval* Algorithm::Animal_Hit(int i) { return bump(direction13(i), visibleWidth() / 150 * 1.5f * 0.66f); }
ActionInterval* Algorithm::se_beHit(int i) { return bump(direction13(i), visibleWidth() / 150 * 1.5f); }
ActionInterval* Algorithm::beHit(int i) { return bump(direction6(i), visibleWidth() / 150 * 2 * 1.5f); }

// Tells how much of its distance from the centre a bubble keeps when it is pulled in. In ring 1 a
// distance of 34 gives 0.4, which is under the floor and becomes 0.4 / 10 + 0.75 = 0.79, while a
// distance of 80 gives about 0.94 and is kept. The result never exceeds 1, and a ring other than 1
// to 3 gives 1, which means no pull.
float Algorithm::xi_fraction(int ring, float d) {
    float f, floor, base;
    switch (ring) {
        case 1: f = std::min(d * 0.8f / 68, 1.0f); floor = 0.8f; base = 0.75f; break;
        case 2: f = std::min(d * 0.9f / 135, 1.0f); floor = 0.9f; base = 0.85f; break;
        case 3: f = std::min(d * 0.998f / 202, 1.0f); floor = 0.998f; base = 0.898f; break;
        default: return 1.0f;
    }
    if (f < floor) f = f / 10 + base;
    return f;
}

// Pulls the bubble towards the centre for 0.36 s and lets it back in 0.18 s. Both moves are
// absolute, so the bubble ends exactly at p even if it started elsewhere. In ring 1 at distance 34
// it comes about 7 pixels closer.
ActionInterval* Algorithm::xi_beHit(int ring, const Vec2& p, const Vec2& centre) {
    const float f = xi_fraction(ring, centre.distance(p));
    const Vec2 target = centre + (p - centre) * f;
    return EaseSineIn::create(Sequence::create(MoveTo::create(0.36f, target), MoveTo::create(0.18f, p)));
}

// A pop-up that fades in, wobbles in width while it rises, then swells and fades out. After the
// delay it lasts 0.693 s (0.099 + 14 frames + 0.132) and climbs 55 units in total. The node ends
// transparent but still in place, so removing it is up to the caller.
std::vector<FiniteTimeAction*> Algorithm::Add_moveAction(float a, float delay) {
    const float frame = 0.033f;
    std::vector<FiniteTimeAction*> out;
    out.push_back(DelayTime::create(delay));
    out.push_back(Spawn::create(MoveBy::create(0.099f, Vec2(0, 0)), ScaleTo::create(0.099f, a * 0.3f),
                                FadeIn::create(0.099f)));
    const int frames[5] = {2, 2, 2, 5, 3};
    const float sx[5] = {1.0f, 1.2f, 0.9f, 0.86f, 1.06f};
    const float dy[5] = {0, 7, 9, 16, 9};
    for (int i = 0; i < 5; ++i)
        out.push_back(Spawn::create(ScaleTo::create(frames[i] * frame, sx[i] * a, a),
                                    MoveBy::create(frames[i] * frame, Vec2(0, dy[i]))));
    out.push_back(Spawn::create(MoveBy::create(0.132f, Vec2(0, 14)), ScaleTo::create(0.132f, a * 1.3f),
                                FadeOut::create(0.132f)));
    return out;
}

std::vector<FiniteTimeAction*> Algorithm::comb_lizi_effect() {
    return {ScaleTo::create(8 * 0.033f, 0.4f), ScaleTo::create(4 * 0.033f, 1.0f)};
}

// The last two scales are equal, so the final 12 frames only hold the size at 2.0. The whole list
// takes 24 frames, about 0.79 s.
std::vector<FiniteTimeAction*> Algorithm::comb_effect() {
    const float scales[7] = {0.4f, 1.8f, 2.4f, 2.1f, 1.8f, 2.0f, 2.0f};
    const int frames[7] = {1, 4, 2, 1, 2, 2, 12};
    std::vector<FiniteTimeAction*> out;
    for (int i = 0; i < 7; ++i) out.push_back(ScaleTo::create(frames[i] * 0.033f, scales[i]));
    return out;
}

ActionInterval* Algorithm::GetBezier(float t, const Vec2& end, const Vec2& c1, const Vec2& c2) {
    BezierConfig config;
    config.endPosition = end;
    config.controlPoint_1 = c1;
    // A second control point of (0, 0) means "none given" and the first is used twice, so the
    // origin cannot serve as a real second point.
    config.controlPoint_2 = (c2.x == 0 && c2.y == 0) ? c1 : c2;
    return BezierTo::create(t, config);
}

// Each round grows to twice s while fading for 2 s, then the two zero-length steps reset size and
// opacity. It never finishes, so it ends only when the action is stopped.
ActionInterval* Algorithm::Rainbow_bg_effect(float s) {
    return RepeatForever::create(Sequence::create(Spawn::create(ScaleTo::create(2, 2 * s), FadeOut::create(2)),
                                                  ScaleTo::create(0, 0), FadeIn::create(0)));
}

void Algorithm::SetColorByTag(Node* node, int colour) {
    static const Color3B kColours[5] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {128, 0, 255}};
    if (!node || colour < 0 || colour > 4) return;
    node->setColor(kColours[colour]);
}

// Sets only the start colour; the end colour stays as the particle system has it. An index outside
// 0 to 4 changes nothing.
void Algorithm::SetLiziColorByTag(ParticleSystem* particles, int colour) {
    static const Color4F kColours[5] = {{0, 40, 220, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 124, 0, 0}, {255, 0, 255, 0}};
    if (!particles || colour < 0 || colour > 4) return;
    particles->setStartColor(kColours[colour]);
}

// Red is the default, so the red bubble, the fireball and any unlisted kind share it. The rainbow
// returns before the particles are touched, so they keep their earlier colours. With null
// particles the picture name is still returned.
std::string Algorithm::fasheqi_lizi_color(ParticleSystem* particles, int kind) {
    Color4F colour(255, 0, 0, 255);
    std::string picture = "aim_fx_halo_red.png";
    switch (kind) {
        case BubbleKind::Blue: colour = {35, 159, 255, 255}; picture = "aim_fx_halo_blue.png"; break;
        case BubbleKind::Green: colour = {0, 255, 0, 255}; picture = "aim_fx_halo_green.png"; break;
        case BubbleKind::Red: break;
        case BubbleKind::Yellow: colour = {255, 255, 0, 255}; picture = "aim_fx_halo_yellow.png"; break;
        case BubbleKind::Violet: colour = {255, 0, 255, 255}; picture = "aim_fx_halo_purple.png"; break;
        case BubbleKind::Lava: colour = {255, 0, 255, 255}; picture = "aim_fx_halo_magic.png"; break;
        case BubbleKind::Rainbow: return "rainbow.png";
        case BubbleKind::Fireball: break;
        case BubbleKind::Magic: colour = {255, 255, 255, 255}; picture = "aim_fx_halo_magic.png"; break;
        default: break;
    }
    if (particles) {
        particles->setStartColor(colour);
        particles->setEndColor(colour);
    }
    return picture;
}

// Reorders the counts from colour index order into the named fields. With add set it also credits
// red, yellow and blue to the player data if isLockMagic() is true; green and violet are never
// credited. Each call with add credits again, so call it once per result.
BubbleNum Algorithm::GetBubbleNum(const int counts[5], bool add) {
    BubbleNum n;
    n.red = counts[2];
    n.yellow = counts[3];
    n.blue = counts[0];
    n.green = counts[1];
    n.violet = counts[4];
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (add && data->isLockMagic()) {
        data->setRedNum(data->getRedNum() + static_cast<unsigned>(counts[2]));
        data->setYellowNum(data->getYellowNum() + static_cast<unsigned>(counts[3]));
        data->setBlueNum(data->getBlueNum() + static_cast<unsigned>(counts[0]));
    }
    return n;
}

// True if at least one booster is in stock or the gold covers its price; exactly 3000 gold is
// enough for a rainbow. Other kinds always pass.
bool Algorithm::check_noMoneyUseItem(int kind) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (kind) {
        case BubbleKind::Rainbow: return data->getRainBowBallNum() > 0 || data->getGold() >= 3000;
        case BubbleKind::Fireball: return data->getFireBallNum() > 0 || data->getGold() >= 5000;
        case BubbleKind::Magic: return data->getMagicBallNum() > 0 || data->getGold() >= 5000;
        default: return true;
    }
}

// Item tags 0 to 2 are tested as bubble kinds 6 to 8, so tags and kind numbers must stay in step.
// The list can be empty, so check that before picking from it.
std::vector<int> Algorithm::ChooseYD_item_rand_vt() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    std::vector<int> out;
    for (int i = 0; i < 3; ++i)
        if (data->getItemIsLockByTag(i) && check_noMoneyUseItem(6 + i)) out.push_back(i);
    return out;
}

std::vector<int> Algorithm::ChooseYD_item_rand_lock_vt() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    std::vector<int> out;
    for (int i = 0; i < 3; ++i)
        if (data->getItemIsLockByTag(i)) out.push_back(i);
    return out;
}
