// The touch-blocking dimmer under popups, touched through the engine's real dispatch: what it
// lets through to a layer beneath, and how it is switched on and off.
#include <gtest/gtest.h>

#include "Classes/bubble/ui/CCForbidLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "tests/Classes/bubble/bubble_fixture.h"

namespace {

using engine::Vec2;

// A window-sized layer beneath the dimmer that counts every touch it is offered.
class Dimmer : public bubbletest::Bubble {
protected:
    void SetUp() override {
        Bubble::SetUp();
        scene = gbtest::enterScene(engine::Scene::create());
        beneath = engine::Layer::create();
        scene->addChild(beneath);
        auto* l = engine::TouchListener::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++reached;
            return true;
        };
        engine::Director::getInstance()->getEventDispatcher()->addListener(l, beneath);
        dimmer = CCForbidLayer::create();
        ASSERT_NE(dimmer, nullptr);
        scene->addChild(dimmer, 1);
    }
    // Taps at the corners, the middle and outside the dimmer's own area (it starts at the centre).
    int tapsThrough() {
        reached = 0;
        for (Vec2 p : {Vec2(5, 5), Vec2(360, 640), Vec2(100, 1200), Vec2(715, 1275), Vec2(700, 10)}) gbtest::tap(p);
        gbtest::frames(1);
        return reached;
    }
    std::size_t listeners() const { return engine::Director::getInstance()->getEventDispatcher()->listenerCount(); }

    engine::Scene* scene = nullptr;
    engine::Layer* beneath = nullptr;
    CCForbidLayer* dimmer = nullptr;
    int reached = 0;
};

TEST_F(Dimmer, ATapAnywhereReachesNothingBeneath) {
    EXPECT_TRUE(dimmer->isBlocking());
    EXPECT_EQ(tapsThrough(), 0);
    EXPECT_EQ(dimmer->getOpacity(), 0);   // transparent until a popup darkens it
    EXPECT_EQ(dimmer->getPosition(), Vec2(360, 640));
}

TEST_F(Dimmer, SwitchingKeepsAtMostOneListener) {
    const std::size_t blocking = listeners();
    dimmer->SetTouchEnable(true);
    dimmer->SetTouchEnable(true);
    EXPECT_EQ(listeners(), blocking);
    EXPECT_EQ(tapsThrough(), 0);

    dimmer->SetTouchEnable(false);
    EXPECT_EQ(listeners(), blocking - 1);
    EXPECT_EQ(tapsThrough(), 5);
    dimmer->SetTouchEnable(false);
    EXPECT_EQ(listeners(), blocking - 1);

    dimmer->SetTouchEnable(true);
    dimmer->SetTouchEnable(true);
    EXPECT_EQ(listeners(), blocking);
    EXPECT_EQ(tapsThrough(), 0);
}

TEST_F(Dimmer, OffTheStageItBlocksNothingUntilEnabledAgain) {
    dimmer->retain();
    dimmer->removeFromParent();
    EXPECT_FALSE(dimmer->isBlocking());
    scene->addChild(dimmer, 1);
    dimmer->release();
    EXPECT_FALSE(dimmer->isBlocking());
    EXPECT_EQ(tapsThrough(), 5);

    dimmer->SetTouchEnable(true);
    EXPECT_EQ(tapsThrough(), 0);
}

TEST_F(Dimmer, DarkeningChangesNoBlocking) {
    dimmer->set_black(102);
    EXPECT_EQ(dimmer->getOpacity(), 102);
    EXPECT_EQ(dimmer->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(dimmer->getContentSize(), engine::Director::getInstance()->getWinSize());
    EXPECT_EQ(tapsThrough(), 0);

    dimmer->SetTouchEnable(false);
    dimmer->set_black(0);
    EXPECT_FALSE(dimmer->isBlocking());
    EXPECT_EQ(tapsThrough(), 5);
    dimmer->SetTouchEnable(true);
    dimmer->set_black(0);
    EXPECT_EQ(tapsThrough(), 0);
}

// Nodes drawn above the dimmer, such as the popup's own layout inside it, still take their
// touches first.
TEST_F(Dimmer, NodesAboveItStillTakeTheirTouches) {
    auto* above = engine::Layer::create();
    dimmer->addChild(above);
    int own = 0;
    auto* l = engine::TouchListener::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++own;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addListener(l, above);
    EXPECT_EQ(tapsThrough(), 0);
    EXPECT_EQ(own, 5);
}

}  // namespace
