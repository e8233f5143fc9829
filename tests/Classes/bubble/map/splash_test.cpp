// The splash picture of one build variant, picked by the package name the Java side reports.
#include <gtest/gtest.h>

#include "Classes/bubble/map/StartLayer.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace {

engine::Node* splashOf(engine::Node* screen) {
    for (engine::Node* child : screen->getChildren())
        if (child->getLocalZOrder() == 100) return child;
    return nullptr;
}

// The package name is read once, when the kit's identity is first built.
class Splash : public maptest::Map {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        device.start();   // the JVM first, so the package is set before the identity is read
        gbtest::setBehaviour("Utils.get_package_name",
                             name.find("M7162") != std::string::npos ? "com.fennix.m7162.bubble" : "com.fennix.glowpoparcade");
        Map::SetUp();
    }
    void startScreen() {
        own.write("splash.png", gbtest::pngHeader(360, 640));
        own.write("gameEffect.csv", "effects\nconfig,plist,image\n");
        engine::Scene* scene = StartLayer::scene();
        gbtest::enterScene(scene);
        screen = scene->getChildByName("StartLayer");
        ASSERT_NE(screen, nullptr);
    }
    engine::Node* screen = nullptr;
};

TEST_F(Splash, TheM7162VariantShowsItStretchedForTwoSeconds) {
    startScreen();
    engine::Node* splash = splashOf(screen);
    ASSERT_NE(splash, nullptr);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(splash->getScaleX(), visible.width / 360);
    EXPECT_FLOAT_EQ(splash->getScaleY(), visible.height / 640);
    EXPECT_FLOAT_EQ(splash->getPositionX(), visible.width / 2);
    gbtest::seconds(1.9);
    EXPECT_NE(splashOf(screen), nullptr);
    gbtest::seconds(0.2);
    EXPECT_EQ(splashOf(screen), nullptr);
}

TEST_F(Splash, OtherPackagesShowNone) {
    startScreen();
    EXPECT_EQ(splashOf(screen), nullptr);
}

}  // namespace
