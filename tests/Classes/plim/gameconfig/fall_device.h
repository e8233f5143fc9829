// The device set-up the tests of both falling games share: the loss overlays, the block and
// board-back pictures each game names, the hint line, the box's 640-wide design and the pieces'
// row. Each fixture adds the pictures only its game draws.
#pragma once
#include <string>

#include "Classes/minigame/GameData.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "tests/support/harness.h"

namespace falltest {

template <class Assets>
void boardDevice(Assets& assets, const std::string& block, const std::string& back) {
    static const char* const kNames[] = {"blue", "green", "pink", "purple", "yellow"};
    for (const char* name : kNames) assets.write(std::string("animation/Start/el_") + name + "21.png", gbtest::pngHeader(64, 64));
    assets.write(block, gbtest::pngHeader(66, 66));
    assets.write(back, gbtest::pngHeader(42, 42));
    assets.write("animation/line.png", gbtest::pngHeader(60, 6));
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
    GameData::getInstance()->pieceRowY = 106;
}

}  // namespace falltest
