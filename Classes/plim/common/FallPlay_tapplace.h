// The tap-to-place move of the falling-block games (declared in FallPlay.h): an open hint is
// reached by a slide, a turn and an eased drop; a tucked hint by moving to the open end of its
// path and walking the path a place per frame. The game is busy (state 1) throughout, so its drop
// tick leaves the piece alone; the landing step hands the board back.
#pragma once
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/common/FallPlay.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"

namespace fall {

namespace tapplace {
constexpr float kStepSeconds = 0.02f;
constexpr float kEaseRate = 5.f;
constexpr float kLastStepSeconds = 1.0f / 60.0f;
constexpr float kBeforeLanding = 0.2f;
const char* const kLandingSound = "video/drop-Vidavaz.mp3";
const char* const kWalkKey = "PointMove";
}  // namespace tapplace

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::moveBoxToId(int id) {
    using namespace tapplace;
    Game& g = game();
    BoxNode* node = g.fallingNode();
    if (!node || id < 0 || id >= static_cast<int>(tips.size())) {
        engine::log("FallPlay: moveBoxToId(%d) with %d hints and %s piece", id, static_cast<int>(tips.size()), node ? "a" : "no");
        return;
    }
    const _POINT_TIP hint = tips[static_cast<std::size_t>(id)];
    int tops[Columns];
    readTops(tops);
    bool open = true;
    for (const Cell& c : getBoxFill(hint))
        if (c.first >= 0 && c.first < Columns && c.second < tops[c.first]) open = false;
    auto path = tipPaths.find(id);
    if (!open && (path == tipPaths.end() || path->second.empty())) {
        engine::log("FallPlay: tucked hint %d has no path", id);
        return;
    }
    gameState = BUSY;
    const float cell = static_cast<float>(CellPx);
    if (open) {
        node->runAction(engine::Sequence::create(
            engine::MoveBy::create(kStepSeconds, engine::Vec2((hint.x - g.boxX) * cell, 0)),
            engine::CallFunc::create([node, hint] { node->setRotate(hint.angle); }),
            engine::EaseIn::create(engine::MoveBy::create(kStepSeconds, engine::Vec2(0, (hint.y - g.boxY) * cell)), kEaseRate),
            engine::CallFunc::create([] { ktMusic::playEffect(kLandingSound, false); }),
            engine::DelayTime::create(kBeforeLanding), engine::CallFunc::create([this, hint] {
                Game& on = game();
                on.boxX = hint.x;
                on.boxY = hint.y;
                landStep();
            })));
        return;
    }
    movePath = path->second;
    movePathStep = 0;
    const _POINT_TIP sky = movePath.back();
    node->runAction(engine::Sequence::create(
        engine::MoveBy::create(kStepSeconds, engine::Vec2((sky.x - g.boxX) * cell, 0)),
        engine::CallFunc::create([node, sky] { node->setRotate(sky.angle); }),
        engine::MoveBy::create(kStepSeconds, engine::Vec2(0, (sky.y - g.boxY) * cell)),
        engine::CallFunc::create([this] { schedule([this](float dt) { PointMove(dt); }, kWalkKey); })));
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::PointMove(float) {
    using namespace tapplace;
    Game& g = game();
    BoxNode* node = g.fallingNode();
    const int size = static_cast<int>(movePath.size());
    if (!node || movePathStep >= size) {
        // The piece went away under the walk (the layer is being replaced): stop quietly.
        unschedule(kWalkKey);
        return;
    }
    const _POINT_TIP place = movePath[static_cast<std::size_t>(size - 1 - movePathStep)];
    node->setRotate(place.angle);
    movePathStep += 1;
    if (movePathStep < size) {
        node->setPosition(g.chessPos(place.x, place.y));
        return;
    }
    ktMusic::playEffect(kLandingSound, false);
    node->runAction(engine::EaseIn::create(engine::MoveTo::create(kLastStepSeconds, g.chessPos(place.x, place.y)), kEaseRate));
    g.boxX = place.x;
    g.boxY = place.y;
    unschedule(kWalkKey);
    runAction(engine::Sequence::create(engine::DelayTime::create(kBeforeLanding), engine::CallFunc::create([this] { landStep(); })));
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::landStep() {
    if (gameState == BUSY) gameState = RUNNING;
    Game& g = game();
    if (g.boxSure()) g.checkChess();
    else g.gameFiled();
}

}  // namespace fall
