// The tutorial guide over a host named like the play layer with its board node: the hole's touch
// rule (inside releases and passes the tap on, outside is swallowed while a hole waits), steps
// without a hole released by any tap, the hole's size, the first lesson's paging; and the notice
// bar scrolling its placeholders out.
#include <gtest/gtest.h>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/ui/LeadLayer.h"
#include "Classes/bubble/map/Notice.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "tests/Classes/bubble/shop/shop_fixture.h"

namespace {

using namespace engine;
using shoptest::Shop;

// A tap is judged by two signs: reached counts the ones that got past the guide, and
// live("LeadLayer") tells whether the guide is still there.
class Guide : public Shop {
protected:
    // A host with a board node and a listener below the guide that counts what reaches it.
    LeadLayer* show(LeadType step, const std::string& hostName = "GameLayer") {
        host = enterHost(hostName);
        board = Node::create();
        board->setName("m_bubble_parent");
        board->setPosition(Vec2(0, 1100));
        host->addChild(board);
        auto* below = TouchListener::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            ++reached;
            return true;
        };
        // The listener hangs on the host and the guide lies above it at kZOrder, so the guide sees
        // a touch first and decides whether this one gets it.
        host->getEventDispatcher()->addListener(below, host);
        LeadLayer* guide = LeadLayer::create();
        host->addChild(guide, LeadLayer::kZOrder);
        // The step is set after the guide has its parent, since whether a hole is cut, and where,
        // depends on that host and its board.
        guide->setLeadType(step);
        gbtest::frames(1);
        return guide;
    }
    Layer* host = nullptr;
    Node* board = nullptr;
    int reached = 0;
};

// The hole is a square around board cell (6, 4) with a side of one and a half bubbles, where
// eleven bubbles fill the visible width. For a width of 720 that is 720 / 11 * 1.5, about 98.2.
TEST_F(Guide, FirstLessonWaitsForATapInsideTheHole) {
    LeadLayer* guide = show(LEAD_FIRST);
    const Vec2 cell = Algorithm::Enter_pos_Back_pos_with_this(Vec2(6, 4), board);
    const Rect hole = guide->getClippingLayer()->hole();
    const float side = Director::getInstance()->getVisibleSize().width / 11 * 1.5f;
    EXPECT_FLOAT_EQ(hole.size.width, side);
    EXPECT_FLOAT_EQ(hole.getMidX(), cell.x);
    EXPECT_FLOAT_EQ(hole.getMidY(), cell.y);

    // A whole side away from the centre, while the hole's edge is only half a side away.
    gbtest::tap(Vec2(cell.x + side, cell.y));   // outside: swallowed, the guide stays
    gbtest::frames(1);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(live("LeadLayer"), 1u);

    gbtest::tap(Vec2(hole.getMaxX() - 1, hole.getMinY() + 1));   // a corner of the square counts
    gbtest::frames(1);
    EXPECT_EQ(reached, 1);
    // The two helper layers must go together with the guide; one left behind would keep covering
    // the host.
    EXPECT_EQ(live("LeadLayer"), 0u);
    EXPECT_EQ(live("ClippingLayer"), 0u);
    EXPECT_EQ(live("LeadUiLayer"), 0u);
}

// Repeats the first lesson on a real play layer, where the board node comes from the layer itself
// and not from the fixture.
TEST_F(Guide, OnThePlayLayerTheTapInsideTheHoleGoesOnToTheLayer) {
    GameLayer* play = enterPlay();
    ASSERT_NE(play, nullptr) << "the play layer cannot build the fixture level";
    Node* boardNode = play->getChildByName("m_bubble_parent");
    ASSERT_NE(boardNode, nullptr);
    // An observer just under the guide that claims nothing: what it sees goes on to the layer.
    Node* observer = Node::create();
    play->addChild(observer, LeadLayer::kZOrder - 1);
    auto* below = TouchListener::create();
    below->onTouchBegan = [this](Touch*, Event*) {
        ++reached;
        return false;
    };
    // Bound to the observer node, so the listener takes that node's place in the order: below the
    // guide and above the layer.
    play->getEventDispatcher()->addListener(below, observer);
    LeadLayer* guide = LeadLayer::create();
    play->addChild(guide, LeadLayer::kZOrder);
    guide->setLeadType(LEAD_FIRST);
    gbtest::frames(1);
    const Vec2 cell = Algorithm::Enter_pos_Back_pos_with_this(Vec2(6, 4), boardNode);
    ASSERT_TRUE(guide->getClippingLayer()->hasHole());
    EXPECT_FLOAT_EQ(guide->getClippingLayer()->hole().getMidX(), cell.x);

    // 200 units above the centre is well outside, since half the hole's side is about 49 at a
    // width of 720.
    gbtest::tap(Vec2(cell.x, cell.y + 200));
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(live("LeadLayer"), 1u);
    // The cell is in the play layer's coordinates but a tap takes world coordinates, so it is
    // converted first.
    gbtest::tap(play->convertToWorldSpace(cell));
    gbtest::frames(1);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(live("LeadLayer"), 0u);
}

// With no hole there is no right place to tap, so a tap near the corner must both end the guide
// and still reach the host. The last two rows use steps that aim at a cell, on a host that is not
// the play layer.
TEST_F(Guide, StepsWithoutAHoleAreReleasedByAnyTap) {
    const struct {
        LeadType step;
        const char* host;
    } cases[] = {{LEAD_GHOST, "GameLayer"}, {LEAD_BOSS, "GameLayer"}, {static_cast<LeadType>(7), "GameLayer"},
                 {LEAD_FIRST, "Host"},     // no play layer: no hole to aim at
                 {LEAD_MAGIC, "Host"}};
    for (const auto& c : cases) {
        // The counter belongs to the fixture and would otherwise carry over from the previous row.
        reached = 0;
        LeadLayer* guide = show(c.step, c.host);
        EXPECT_FALSE(guide->getClippingLayer()->hasHole()) << c.step << c.host;
        gbtest::tap(Vec2(50, 50));
        gbtest::frames(1);
        EXPECT_EQ(reached, 1) << c.step << c.host;
        EXPECT_EQ(live("LeadLayer"), 0u) << c.step << c.host;
    }
}

// A position of (0, 0) counts as having no target. Cutting a hole there would make the guide wait
// for a tap in the corner and swallow all others, so it has to fall back to release by any tap.
TEST_F(Guide, AHoleCellAtTheOriginCutsNoHole) {
    Layer* play = enterHost("GameLayer");   // no board node: the cell's position is (0, 0)
    LeadLayer* guide = LeadLayer::create();
    play->addChild(guide, LeadLayer::kZOrder);
    guide->setLeadType(LEAD_RAINBOW);
    EXPECT_FALSE(guide->getClippingLayer()->hasHole());
    gbtest::tap(Vec2(300, 300));
    gbtest::frames(1);
    EXPECT_EQ(live("LeadLayer"), 0u);
}

// At a width of 640 the side is 640 / 11 * 1.5 = 87.27, against about 98.18 at 720, so a side
// fixed for one screen would fail here.
TEST_F(Guide, HoleSideFollowsTheVisibleWidth) {
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(640, 1136);
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::EXACT_FIT);
    LeadLayer* guide = show(LEAD_FIRE);
    EXPECT_NEAR(guide->getClippingLayer()->hole().size.width, 87.27, 0.01);
    EXPECT_NEAR(guide->getClippingLayer()->hole().size.height, 87.27, 0.01);
    // The view belongs to the shared director, so its size is put back for the tests that follow.
    view->setFrameSize(720, 1280);
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::EXACT_FIT);
}

// The first lesson has three pictures. Setting the step shows number 0, and three page turns give
// 1, 2 and 2 again: turning past the end stays on the last picture.
TEST_F(Guide, SpeechPicturesAndTheFirstLessonsPages) {
    LeadLayer* guide = show(LEAD_SAVE);
    EXPECT_EQ(guide->getLeadUiLayer()->speech()->getFile(), "UI_Layout/UI/Lead/lead_save.png");
    LeadUiLayer* ui = guide->getLeadUiLayer();
    ui->setLeadType(LEAD_FIRST);
    EXPECT_EQ(ui->speech()->getFile(), "UI_Layout/UI/Lead/lead_first_0.png");
    std::vector<std::string> pages;
    for (int i = 0; i < 3; ++i) {
        ui->changeImage();
        pages.push_back(ui->speech()->getFile());
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"UI_Layout/UI/Lead/lead_first_1.png", "UI_Layout/UI/Lead/lead_first_2.png",
                                               "UI_Layout/UI/Lead/lead_first_2.png"}));
    ui->setLeadType(static_cast<LeadType>(9));   // above 6: only the step changes
    EXPECT_EQ(ui->speech()->getFile(), "UI_Layout/UI/Lead/lead_first_2.png");
    EXPECT_EQ(ui->leadType(), 9);
}

// ---------------------------------------------------------------- notice bar

TEST_F(Shop, NoticeScrollsItsTenPlaceholdersThenHides) {
    Layer* host = enterHost();
    Notice* notice = Notice::create();
    ASSERT_NE(notice, nullptr);
    // The speed must be positive, as the time per message below is divided by it.
    EXPECT_GT(notice->speed(), 0);
    host->addChild(notice);
    gbtest::frames(1);
    ASSERT_NE(notice->bar(), nullptr);
    ASSERT_NE(notice->label(), nullptr);
    EXPECT_TRUE(notice->bar()->isVisible());
    EXPECT_EQ(notice->label()->getString(), "EEEEEEEEEEEEEEEEEEEEEEEEEEE");
    const float width = notice->label()->getContentSize().width;
    // A message takes the time to scroll its own width at the bar's speed, plus the pause after
    // it.
    const double perMessage = width / notice->speed() + Notice::kPause;

    gbtest::seconds(perMessage);
    EXPECT_EQ(notice->queue().size(), 9u);
    EXPECT_TRUE(notice->bar()->isVisible());
    // One message is gone and nine are left, so nine more periods empty the queue and hide the
    // bar.
    gbtest::seconds(perMessage * 9);
    EXPECT_TRUE(notice->queue().empty());
    EXPECT_FALSE(notice->bar()->isVisible());
    // The label has come to rest one full width left of the origin, so nothing of the last message
    // is left in view.
    EXPECT_NEAR(notice->label()->getPositionX(), -width, 0.01);
    gbtest::seconds(10);   // nothing starts again
    EXPECT_FALSE(notice->bar()->isVisible());
}

}  // namespace
