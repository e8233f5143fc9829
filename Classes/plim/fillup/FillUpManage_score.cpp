// The timed tap game's score, bar and multiplier: the points of a group, the score popup, the
// three-stage bar drawn as a ring around the prop icon, the stage calls and their ambient effect,
// and the drain of a miss or an idle spell.
#include <algorithm>
#include <cstdio>

#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"

namespace {

// Indexed by colour minus 1 in scoreColourName. Pink and red appear once, the other four names
// twice, so colours 2 and 7 both give yellow.
const char* const kScoreNames[10] = {"pink", "yellow", "purple", "green", "blue",
                                     "red",  "yellow", "purple", "green", "blue"};
// Indexed by stage number minus 1 in showFenwei, where one name serves as both the file name and
// the animation name.
const char* const kFenweiNames[3] = {"one", "two", "three"};
constexpr int kDrainTag = 0x4d21;   // the running drain, so a new one replaces it
const engine::Vec2 kCallPoint(320, 568);

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

}  // namespace

std::string FillUpManage::scoreColourName(int colour) {
    // Colours past the table's ten reuse its names in turn.
    if (colour < 1) colour = 1;
    return kScoreNames[(colour - 1) % 10];
}

// A group outside 2 to kScoreSizeMax cells returns before any score, sound or bar step. The rest
// score base times multiplier times factor, cut to a whole number, then times the rate and cut
// again: base 50 at multiplier 2 and factor 1.5 gives 150 before the rate.
void FillUpManage::addScore(const CellList& group, float factor) {
    const int n = static_cast<int>(group.size());
    if (n < 2 || n > kScoreSizeMax) return;
    const int base = pointsFor(n);
    // After the time or a continue, no multiplier or factor raises a score.
    const bool bare = ended || resurrected;
    const int applied = bare ? 1 : scoreMultiplier;
    const int a = bare ? base : static_cast<int>(static_cast<float>(base * scoreMultiplier) * factor);
    const double rate = boostScoreRate && !resurrected ? kScoreRate : 1.0;
    const int points = static_cast<int>(a * rate);
    BaseManage::addScore(points);
    // The popup takes its colour and place from the group's first cell. If that cell holds no
    // colour, the popup moves to the screen centre and takes the second cell's colour; the size
    // check above guarantees there is a second cell.
    const int first = valueAt(group[0]);
    if (first >= 1) {
        scoreMotion(points, posToposition(group[0]), first, applied);
    } else {
        const engine::Size v = visibleSize();
        scoreMotion(points, engine::Vec2(v.width / 2, v.height / 2), valueAt(group[1]), applied);
    }
    if (scoreMultiplier >= 2 && scoreMultiplier <= 4) {
        char sound[48];
        std::snprintf(sound, sizeof sound, "video/FillUp/jiabei_%d.mp3", scoreMultiplier);
        ktMusic::playEffect(sound, false);
    }
    char sound[48];
    // Groups of 2 or 3 cells play sound 1, 4 to 6 play sound 2 and larger ones sound 3.
    std::snprintf(sound, sizeof sound, "video/FillUp/xiaochu_%d.mp3", n > 6 ? 3 : n > 3 ? 2 : 1);
    ktMusic::playEffect(sound, false);
    // A group is one bar step whatever its size. Once the bar is full no further steps count, so
    // barCount stays at the last stage's clears.
    if (!barFull) {
        ++barCount;
        barHandle();
    }
    char line[96];
    std::snprintf(line, sizeof line, "eliminate %d cells: %d points, factor %.2f\n", n, points, factor);
    kt::LogShow(timeNumber, line);
}

void FillUpManage::scoreMotion(int points, const engine::Vec2& position, int colour, int multiplier) {
    if (points < 1) return;
    // Re-arms the miss call: showText plays the sound and word art for the next miss, then disarms
    // itself until another score is shown.
    missMarkArmed = true;
    if (multiplier < 1) multiplier = 1;
    const std::string name = scoreColourName(colour);
    const std::string digits = "ziti/fillup/score_" + name + ".png";
    // The number shown is the score before the multiplier, which is drawn beside it: 150 points at
    // multiplier 2 read as 75, the sign and 2.
    engine::Label* label = ktAtlasLabel::createWithInt(points / multiplier, digits);
    if (!label) return;
    label->setName("scorePopup");
    label->setCascadeOpacityEnabled(true);
    label->setPosition(position);
    addChild(label, 15);
    if (multiplier >= 2) {
        if (engine::Sprite* sign = engine::Sprite::create("ziti/fillup/cha/x_" + name + ".png")) {
            sign->setName("sign");
            sign->setScale(0.6f);
            sign->setAnchorPoint(engine::Vec2(0.5f, 0));
            sign->setPosition(label->getContentSize().width + sign->getContentSize().width * 0.6f - 3, 0);
            label->addChild(sign);
            if (engine::Label* times = ktAtlasLabel::createWithInt(multiplier, digits)) {
                times->setName("multiplier");
                times->setScale(0.6f);
                times->setAnchorPoint(engine::Vec2(0.5f, 0));
                // Both pictures are anchored at mid-width and scaled by 0.6, so half of each
                // scaled width separates their centres: widths 20 and 30 give 15, and the edges
                // meet.
                times->setPosition(sign->getPositionX() +
                                       (sign->getContentSize().width + times->getContentSize().width) * 0.5f * 0.6f,
                                   sign->getPositionY() + 2);
                label->addChild(times);
            }
        }
    }
    label->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.5f), engine::ScaleTo::create(0.2f, 0.9f),
                                              engine::ScaleTo::create(0.1f, 1.0f), engine::DelayTime::create(0.3f),
                                              engine::MoveBy::create(0.5f, engine::Vec2(0, cellSize * 0.6f)),
                                              engine::RemoveSelf::create()));
    // Runs beside the sequence above. Its 0.9 s wait equals 0.3 + 0.2 + 0.1 + 0.3, so the fade
    // covers the 0.5 s rise and ends as the label is removed. The sign and multiplier fade too,
    // because the label cascades its opacity.
    label->runAction(engine::Sequence::create(engine::DelayTime::create(0.9f), engine::FadeOut::create(0.5f)));
}

namespace {
// Each stage is a third of the ring: stage 1 with 3 of 6 clears is 1.5 thirds, or 50. clears must
// not be 0, because the cast to int comes before the clamp.
int percentOf(int stage, int count, int clears) {
    const int p = static_cast<int>((stage + static_cast<float>(count) / clears) * (1.0f / 3) * 100);
    return std::min(std::max(p, 0), 100);
}
}  // namespace

void FillUpManage::barHandle() {
    const StageRow& row = stageRows[barStage];
    const int p = percentOf(barStage, barCount, row.stageClears);
    if (barRing) barRing->setPercentage(static_cast<float>(p));
    if (ringCarrier) ringCarrier->setRotation(-p * 360.0f / 100);
    // The ring needs no redraw when a stage is passed, as a full stage 0 and an empty stage 1 both
    // give 33 percent.
    if (barCount < row.stageClears || barFull) return;
    const int s = barStage;
    if (s < 2) {
        barCount = 0;
        stageFilled = true;
        // row was bound before barStage moves on, so the multiplier and its seconds are those of
        // the stage just finished.
        scoreMultiplier = row.stageMultiplier;
        multiplierSeconds = row.stageMultiplierSeconds;
        barStage = s + 1;
        reShowProp(barStage);
        showFenwei(s + 1);
        return;
    }
    showFenwei(3);
    barFull = true;
    stageFilled = true;
    barCount = row.stageClears;
    scoreMultiplier = row.stageMultiplier;
    multiplierSeconds = row.stageMultiplierSeconds;
}

int FillUpManage::ValueOfBar(int count) {
    const int c = count == -1 ? barCount : count;
    return percentOf(barStage, c, stageRows[barStage].stageClears);
}

// Turns a count of clears since the empty bar into a percentage by taking off each full stage.
// With stages of 3, 4 and 5 clears, 5 steps leave 2 of 4 in stage 1, or 50. The last stage is not
// taken off, so any surplus is clamped to 100.
int FillUpManage::barPercentOfSteps(int steps) const {
    int s = 0;
    while (s < kStages - 1 && steps >= stageRows[s].stageClears) {
        steps -= stageRows[s].stageClears;
        ++s;
    }
    return percentOf(s, steps, stageRows[s].stageClears);
}

// Empties the bar at once, without the run-down of touchFaild, and leaves scoreMultiplier and
// multiplierSeconds as they are.
void FillUpManage::barRestart() {
    barStage = 0;
    barCount = 0;
    barFull = false;
    if (barRing) barRing->setPercentage(0);
    if (ringCarrier) ringCarrier->setRotation(0);
    reShowProp(0);
}

void FillUpManage::showFenwei(int n) {
    if (n < 1 || n > 3) return;
    showText(static_cast<TEXT>(kGameOver + n), kCallPoint);
    removeChildByName("fenwei");
    const std::string w = kFenweiNames[n - 1];
    const std::string base = "animation/spine/FillUpSpine/fenwei/" + w;
    if (engine::SkeletonNode* fx = engine::SkeletonNode::createWithJsonFile(base + ".json", base + ".atlas")) {
        const engine::Size v = visibleSize();
        fx->setPosition(v.width / 2, v.height / 2);
        addChild(fx, 10, "fenwei");
        fx->setAnimation(0, w, true);
    }
}

void FillUpManage::hideFenwei() { removeChildByName("fenwei"); }

// The counters and multiplier are reset at once; only the picture runs down afterwards. total has
// to be summed before the reset: stages of 4 and 5 clears plus 3 in the current one make 12 steps,
// about 0.2 s.
void FillUpManage::touchFaild() {
    scoreMultiplier = 1;
    multiplierSeconds = 0;
    hideFenwei();
    int total = barCount;
    for (int s = 0; s < barStage; ++s) total += stageRows[s].stageClears;
    barCount = 0;
    barStage = 0;
    reShowProp(0);
    // The ring runs down one step a frame, each step showing the bar as it stood at that count.
    std::vector<engine::FiniteTimeAction*> steps;
    for (int k = 1; k <= total; ++k) {
        const int p = barPercentOfSteps(total - k);
        steps.push_back(engine::CallFunc::create([this, p] {
            if (barRing) barRing->setPercentage(static_cast<float>(p));
            if (ringCarrier) ringCarrier->setRotation(-p * 360.0f / 100);
        }));
        steps.push_back(engine::DelayTime::create(1.0f / 60));
    }
    // This step is added even when total is 0. Until it runs, a bar that was full keeps barFull
    // set, so addScore adds no clears to it during the drain.
    steps.push_back(engine::CallFunc::create([this] {
        barFull = false;
        stageDraw = drawOf(barStage);
    }));
    stopActionByTag(kDrainTag);
    engine::Action* drain = engine::Sequence::create(steps);
    drain->setTag(kDrainTag);
    runAction(drain);
}
