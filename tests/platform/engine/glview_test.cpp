// Design resolution policies on the frames 384 x 681.6 and 1080 x 1920, and touch conversion.
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "tests/support/engine_steps.h"

using namespace engine;

// Checks how a view turns a screen frame and a design size into window size, visible area, origin
// and scale, and how touches travel back through that mapping. A table row holds the inputs and
// the expected results; the parameterised test builds a view from it, hands the view to the
// director and reads the sizes back from there and the scales from the view. The remaining tests
// cover the default design size, a frame change after the policy was set, context attributes and
// touch conversion.
struct PolicyCase {
    Size frame, design;
    int policy;
    Size win, visible;
    Vec2 origin;
    float scaleX, scaleY;
};
// GoogleTest finds this by argument lookup and uses it to name a row in failure messages; without
// it the row would be printed as raw bytes.
inline void PrintTo(const PolicyCase& c, std::ostream* os) { *os << "policy " << c.policy << " frame " << c.frame.width << "x" << c.frame.height << " design " << c.design.width << "x" << c.design.height; }


class Policies : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(Policies, SizesOriginAndScale) {
    const auto& c = GetParam();
    GLView* v = GLView::createWithRect("qnm", Rect(0, 0, 640, 1136));
    // Replaces the size given at creation, so the results depend on the row alone. The frame comes
    // before the design size here; the reverse order is tested further down.
    v->setFrameSize(c.frame.width, c.frame.height);
    // For frame 384 x 681.6 and design 720 x 1040 the ratios are 0.5333 and 0.6554. Policy 0 keeps
    // both, 1 uses the larger for both axes and 2 the smaller. Policy 3 uses the height ratio and
    // derives the width, 384 / 0.6554 = 585.92, rounded up to 586; policy 4 uses the width ratio
    // and derives the height, 1278.
    v->setDesignResolutionSize(c.design.width, c.design.height, static_cast<ResolutionPolicy>(c.policy));
    Director::getInstance()->setOpenGLView(v);
    // Loose enough for float noise, yet tight enough to tell 585.92 from 586, which separates
    // policies 1 and 3.
    auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
    std::string what = "policy " + std::to_string(c.policy) + " frame " + std::to_string(c.frame.width) + "x" +
                       std::to_string(c.frame.height) + " design " + std::to_string(c.design.width);
    Size win = Director::getInstance()->getWinSize();
    EXPECT_TRUE(near(win.width, c.win.width) && near(win.height, c.win.height))
        << what << ": win " << win.width << "x" << win.height;
    // Differs from the window size only under policy 1, where part of the design falls outside the
    // screen. This width is not rounded: 585.92 stays as it is.
    Size vis = Director::getInstance()->getVisibleSize();
    EXPECT_TRUE(near(vis.width, c.visible.width) && near(vis.height, c.visible.height))
        << what << ": visible " << vis.width << "x" << vis.height;
    // Half of what is cut off: (720 - 585.92) / 2 = 67.04.
    Vec2 o = Director::getInstance()->getVisibleOrigin();
    EXPECT_TRUE(near(o.x, c.origin.x) && near(o.y, c.origin.y)) << what << ": origin " << o.x << "," << o.y;
    // The scale comes from the unrounded ratio. With the width rounded up to 586, 384 / 586 would
    // give 0.65529 and miss 0.655385 by more than the tolerance.
    EXPECT_NEAR(v->getScaleX(), c.scaleX, 1e-5) << what;
    EXPECT_NEAR(v->getScaleY(), c.scaleY, 1e-5) << what;
}

// 384 x 681.6 is not exact in float: the fixed-height width of a 640 x 1136 design is 640.00006
// in float, which must still round up to 640, not 641.
INSTANTIATE_TEST_SUITE_P(
    Frames, Policies,
    ::testing::Values(
        PolicyCase{{384, 681.6f}, {720, 1040}, 0, {720, 1040}, {720, 1040}, {0, 0}, 0.533333f, 0.655385f},
        PolicyCase{{384, 681.6f}, {720, 1040}, 1, {720, 1040}, {585.92f, 1040}, {67.04f, 0}, 0.655385f, 0.655385f},
        PolicyCase{{384, 681.6f}, {720, 1040}, 2, {720, 1040}, {720, 1040}, {0, 0}, 0.533333f, 0.533333f},
        PolicyCase{{384, 681.6f}, {720, 1040}, 3, {586, 1040}, {586, 1040}, {0, 0}, 0.655385f, 0.655385f},
        PolicyCase{{384, 681.6f}, {720, 1040}, 4, {720, 1278}, {720, 1278}, {0, 0}, 0.533333f, 0.533333f},
        PolicyCase{{384, 681.6f}, {640, 1136}, 4, {640, 1136}, {640, 1136}, {0, 0}, 0.6f, 0.6f},
        PolicyCase{{384, 681.6f}, {640, 1136}, 3, {640, 1136}, {640, 1136}, {0, 0}, 0.6f, 0.6f},
        PolicyCase{{1080, 1920}, {720, 1040}, 0, {720, 1040}, {720, 1040}, {0, 0}, 1.5f, 1.846154f},
        PolicyCase{{1080, 1920}, {720, 1040}, 1, {720, 1040}, {585, 1040}, {67.5f, 0}, 1.846154f, 1.846154f},
        PolicyCase{{1080, 1920}, {720, 1040}, 2, {720, 1040}, {720, 1040}, {0, 0}, 1.5f, 1.5f},
        PolicyCase{{1080, 1920}, {720, 1040}, 3, {585, 1040}, {585, 1040}, {0, 0}, 1.846154f, 1.846154f},
        PolicyCase{{1080, 1920}, {720, 1040}, 4, {720, 1280}, {720, 1280}, {0, 0}, 1.5f, 1.5f},
        PolicyCase{{1080, 1920}, {640, 1136}, 1, {640, 1136}, {639, 1136}, {0.5f, 0}, 1.690141f, 1.690141f},
        PolicyCase{{1080, 1920}, {640, 1136}, 4, {640, 1138}, {640, 1138}, {0, 0}, 1.6875f, 1.6875f},
        // Quotients with a small fraction still round up (1333.33 -> 1334, 721.13 -> 722).
        PolicyCase{{1080, 1920}, {750, 1334}, 4, {750, 1334}, {750, 1334}, {0, 0}, 1.44f, 1.44f},
        PolicyCase{{384, 681.6f}, {720, 1280}, 3, {722, 1280}, {722, 1280}, {0, 0}, 0.5325f, 0.5325f}));

TEST(GLViewBasics, DesignDefaultsToTheFrameAndAFrameChangeReappliesThePolicy) {
    GLView* v = GLView::createWithRect("qnm", Rect(0, 0, 640, 1136));
    EXPECT_EQ(v->getViewName(), "qnm");
    EXPECT_EQ(v->getDesignResolutionSize(), Size(640, 1136));
    EXPECT_FLOAT_EQ(v->getScaleX(), 1);
    v->setDesignResolutionSize(720, 1040, ResolutionPolicy::FIXED_WIDTH);
    // The policy is applied again from the requested width: 681.6 / (384 / 720) = 1278, and for
    // the next frame 1920 / (1080 / 720) = 1280.
    v->setFrameSize(384, 681.6f);
    EXPECT_EQ(v->getDesignResolutionSize(), Size(720, 1278));
    v->setFrameSize(1080, 1920);
    EXPECT_EQ(v->getDesignResolutionSize(), Size(720, 1280));
}

TEST(GLViewBasics, ContextAttributesApplyToLaterViews) {
    GLView* before = GLView::create("a");
    GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    GLContextAttrs custom{5, 6, 5, 0, 16, 0};
    GLView::setGLContextAttrs(custom);
    GLView* after = GLView::create("b");
    // The setting is static, but a view keeps what held when it was created: red is 5 by now and
    // the earlier view still reports 8.
    EXPECT_EQ(before->getContextAttrs().redBits, 8);
    EXPECT_EQ(after->getContextAttrs().greenBits, 6);
    EXPECT_EQ(after->getContextAttrs().depthBits, 16);
}

TEST(GLViewBasics, ScreenTouchesArriveInDesignCoordinatesWithTheVisibleOrigin) {
    GLView* v = GLView::createWithRect("qnm", Rect(0, 0, 1080, 1920));
    // The scale is 1920 / 1040 = 1.846, so 1080 pixels show 585 design units, starting at x =
    // 67.5.
    v->setDesignResolutionSize(720, 1040, ResolutionPolicy::NO_BORDER);
    Director::getInstance()->setOpenGLView(v);
    gbtest::enterScene(Scene::create());
    std::vector<Vec2> got;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        got.push_back(t->getLocation());
        // Returning true takes the touch, so that its end is delivered to this listener as well.
        return true;
    };
    l->onTouchEnded = [&](Touch* t, Event*) {
        got.push_back(t->getLocation());
        got.push_back(t->getStartLocation());
    };
    Director::getInstance()->getEventDispatcher()->addListener(l, 1);
    std::intptr_t id = 0;
    float x = 0, y = 1920;   // bottom-left pixel of the screen
    // The call takes arrays, and a single touch passes the addresses of plain variables. The end
    // has to carry the same id to be matched with this begin.
    v->handleTouchesBegin(1, &id, &x, &y);
    x = 1080;
    y = 0;   // top-right
    v->handleTouchesEnd(1, &id, &x, &y);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0].x, 67.5f, 1e-3);
    EXPECT_NEAR(got[0].y, 0, 1e-3);
    // 1080 / 1.846 + 67.5 = 652.5. Screen y grows downwards and design y upwards, so y = 0 becomes
    // 1040.
    EXPECT_NEAR(got[1].x, 652.5f, 1e-3);
    EXPECT_NEAR(got[1].y, 1040, 1e-3);
    // The start location still gives the point of the begin after the touch has moved and ended.
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(v->activeTouchCount(), 0u);
}
