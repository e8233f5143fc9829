// The receiver and life-dialog tests: the bubble shooter's device with the life layouts and their
// pictures from the game's sample folder, a manual wall clock, and the Java side's message entry.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Classes/bubble/app/RecieveFromJava.h"
#include "platform/clock.h"
#include "platform/engine/Director.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace javatest {

constexpr long kNow = 1767261600;   // 2026-01-01 10:00 UTC

inline std::string sample(const std::string& rel) {
    std::ifstream in(gbtest::sourceDir() + "/assets/bubo/" + rel, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Java : public bubbletest::Bubble {
protected:
    void SetUp() override {
        platform::testing::useManualClock(kNow);
        Bubble::SetUp();
        for (const char* rel :
             {"UI_Layout/AddLife_1.json", "UI_Layout/DoubleLife.json", "UI_Layout/UI/life/addlife_bg.png",
              "UI_Layout/UI/life/doublelife_bg.png", "UI_Layout/UI/life/heart.png", "UI_Layout/UI/life/heart_ten.png",
              "UI_Layout/UI/life/exit.png", "UI_Layout/UI/life/video_button.png", "UI_Layout/UI/life/video_text.png",
              "UI_Layout/UI/life/free_price.png", "UI_Layout/UI/life/double_light.png", "UI_Layout/UI/life/gold.png",
              "UI_Layout/UI/dialog/First_chargeBuy_Gold_buy_gold.png", "UI_Layout/UI/EightYuan.png"})
            device.assets.write(rel, sample(rel));
    }
    void TearDown() override {
        host::settleDevice();
        gbtest::frames(2);
        Bubble::TearDown();
    }

    // What the app's Java side does with a message: the static native Tomtit.SendToGame, called
    // on the device's own thread (the call returns once it ran there).
    static void fromJava(const std::string& message) {
        std::string error;
        ASSERT_TRUE(host::invokeJava("com/fennix/glowpoparcade/Tomtit", "SendToGame", {message}, nullptr, &error))
            << error;
    }

    BubbleDataManager* data() { return BubbleDataManager::getInstance(); }
};

}  // namespace javatest
