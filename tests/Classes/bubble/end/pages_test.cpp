// The win and loss pages on their own: booking, stars and flowers, the count-up, the buttons back to
// the level map, the ranking pager and its switch, the colour panel, ads and analytics.
#include "Classes/bubble/play/GameOver.h"
#include "Classes/bubble/play/GameWin.h"
#include "platform/engine/ui/ScrollView.h"
#include "tests/Classes/bubble/end/end_fixture.h"

namespace {

using endtest::End;

// Five different values, so a count shown under the wrong colour is caught; they include a zero
// and a two-digit number.
BubbleNum someCounts() {
    BubbleNum n;
    n.red = 4;
    n.yellow = 7;
    n.blue = 1;
    n.green = 0;
    n.violet = 12;
    return n;
}

// Booking happens inside createWin, so the page is never put in a scene. Score and stars keep the
// better result: 1000 points with one star against a saved 5000 with three leaves 5000 and three.
// The unlock moves only when the played level equals the lock, 12 to 13, and stops at 250.
TEST_F(End, WinBooksTheResultAtCreation) {
    struct Case {
        const char* what;
        int level, lock, score, stars;
        int savedScore, savedStars;
        int lives;
        int expScore, expStars, expLock, expLives;
        // Whether the life timestamp is set to the current time. In the three-star rows, 4 lives
        // become 5 and 5 stay 5, both with a new stamp, while 2 become 3 and keep the old one.
        bool restamped;
    };
    const Case cases[] = {
        {"first win at the frontier", 12, 12, 3000, 2, 0, 0, 3, 3000, 2, 13, 3, false},
        {"a lower replay", 12, 20, 1000, 1, 5000, 3, 3, 5000, 3, 20, 3, false},
        {"below the frontier", 5, 20, 3000, 2, 0, 0, 3, 3000, 2, 20, 3, false},
        {"the last level", 250, 250, 3000, 1, 0, 0, 3, 3000, 1, 250, 3, false},
        {"three stars at the maximum", 12, 20, 3000, 3, 0, 0, 5, 3000, 3, 20, 5, true},
        {"three stars one below", 12, 20, 3000, 3, 0, 0, 4, 3000, 3, 20, 5, true},
        {"three stars well below", 12, 20, 3000, 3, 0, 0, 2, 3000, 3, 20, 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        data()->setLevelLock(k.lock);
        BubbleDataManager::deleteInstance();   // the unlock counts on from the highest level read at start
        data()->setShowMapLevel(1);
        data()->setLevelScore(k.level, k.savedScore);
        data()->setLevelStar(k.level, k.savedStars);
        data()->setLife(k.lives);
        // An old value that the manual clock cannot produce, so an untouched stamp is told apart
        // from one set to kNow.
        data()->setLastTime(100);
        data()->setCurrLevel(k.level);
        GameWin* page = GameWin::createWin(k.score, k.stars, someCounts());
        ASSERT_NE(page, nullptr);
        // The page has no parent to hold it, so the guard keeps it alive through the checks.
        engine::RefGuard keep(page);
        EXPECT_EQ(data()->getLevelScore(k.level), k.expScore);
        EXPECT_EQ(data()->getLevelStar(k.level), k.expStars);
        EXPECT_EQ(data()->getLevelLock(), k.expLock);
        // The map's shown level follows the win only at the frontier: level 12 with lock 12 gives
        // 12, while level 12 with lock 20 leaves the 1 set above.
        EXPECT_EQ(data()->getShowMapLevel(), k.level == k.lock ? k.level : 1);
        EXPECT_EQ(data()->getLife(), k.expLives);
        EXPECT_EQ(data()->getLastLifeTime(), k.restamped ? static_cast<long>(endtest::kNow) : 100);
    }
}

// The step is a fifteenth of the score in whole numbers, but at least 1. 3000 gives 200 and 15
// steps; 3007 also gives 200, and the remaining 7 points take a sixteenth step; 10 gives 1 and ten
// steps; 0 never changes the label.
TEST_F(End, WinCountsTheScoreUpFromOneAndAHalfSeconds) {
    struct Case {
        int score, step, steps;
    };
    // A score below 15 still counts up, one point a step.
    for (const Case& k : {Case{3000, 200, 15}, Case{3007, 200, 16}, Case{10, 1, 10}, Case{0, 1, 0}}) {
        SCOPED_TRACE(k.score);
        data()->setCurrLevel(3);
        GameWin* page = host(GameWin::createWin(k.score, 1, someCounts()));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->scoreStep(), k.step);
        auto* label = widget<engine::ui::TextBMFont>(page->layout(), "Label_Score");
        ASSERT_NE(label, nullptr);
        gbtest::seconds(1.45);
        EXPECT_FALSE(page->counting());
        EXPECT_EQ(label->getString(), "0");
        // 1.45 s plus 0.06 s is 1.51 s, just past the start of the count.
        gbtest::seconds(0.06);
        ASSERT_TRUE(page->counting());
        int shown = 0;
        int changes = 0;
        // Forty intervals are far more than the longest case's 16 steps, so a count that ran past
        // the score would show up in the checks below.
        for (int i = 0; i < 40; ++i) {
            gbtest::seconds(GameWin::kCountInterval);
            if (page->shownScore() != shown) ++changes;
            shown = page->shownScore();
        }
        EXPECT_EQ(changes, k.steps);
        EXPECT_EQ(shown, k.score);
        EXPECT_EQ(label->getString(), std::to_string(k.score));
    }
}

TEST_F(End, WinShowsTheEarnedStarsWithAFlowerEach) {
    for (int stars = 0; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        data()->setCurrLevel(3);
        // Sound calls pile up over the four passes, so each pass compares against its own starting
        // count.
        const int flowersBefore = soundCalls(57);
        GameWin* page = host(GameWin::createWin(100, stars, someCounts()));
        ASSERT_NE(page, nullptr);
        for (int i = 1; i <= 3; ++i) {
            auto* star = widget(page->layout(), "star" + std::to_string(i));
            ASSERT_NE(star, nullptr);
            EXPECT_EQ(star->isVisible(), i <= stars) << i;
        }
        gbtest::seconds(2.5);
        EXPECT_EQ(soundCalls(57) - flowersBefore, stars);
        EXPECT_EQ(page->getChildByName("UI_XJ_Effect"), nullptr) << "finished flowers are gone";
    }
}

TEST_F(End, ResultPagesFillTheColourPanelAndTheLevel) {
    data()->setCurrLevel(17);
    GameWin* win = host(GameWin::createWin(100, 1, someCounts()));
    GameOver* over = GameOver::createOver(someCounts(), 1);
    ASSERT_TRUE(win && over);
    // Both pages share one parent, so one wait lets both opening animations finish.
    win->getParent()->addChild(over, 120);
    for (engine::Node* layout : {win->layout(), over->layout()}) {
        ASSERT_NE(layout, nullptr);
        const std::pair<const char*, const char*> labels[] = {
            {"red_num", "4"}, {"yellow_num", "7"}, {"blue_num", "1"}, {"green_num", "0"}, {"violet_num", "12"}};
        for (const auto& l : labels) {
            auto* label = widget<engine::ui::TextBMFont>(layout, l.first);
            ASSERT_NE(label, nullptr) << l.first;
            EXPECT_EQ(label->getString(), l.second) << l.first;
        }
        EXPECT_EQ(widget<engine::ui::TextBMFont>(widget(layout, "title"), "level_num")->getString(), "17");
    }
    gbtest::seconds(1);   // the opening animation ends at the page's own scale
    // Pages scale by screen height against 1280, so a height of 640 would give 0.5.
    EXPECT_FLOAT_EQ(win->getScale(), H() / 1280);
    EXPECT_FLOAT_EQ(over->getScale(), H() / 1280);
}

TEST_F(End, WinNextOpensTheFollowingLevelOnTheMap) {
    // Tapping the button builds the level map at once, so its tables have to be loaded beforehand.
    mapTables();
    // 12 leads on to 13; 250 has no following level and stays 250. The win counter goes from 0 to
    // 1 in both passes.
    for (int level : {12, 250}) {
        SCOPED_TRACE(level);
        data()->setLevelLock(250);
        data()->setCurrLevel(level);
        data()->setShowStart(false);
        data()->setWinWond(0);
        GameWin* page = host(GameWin::createWin(100, 1, someCounts()));
        ASSERT_NE(page, nullptr);
        gbtest::seconds(1);
        ASSERT_TRUE(tapOn(widget(page->layout(), "Button_start")));
        gbtest::frames(2);
        EXPECT_TRUE(runningMap());
        EXPECT_EQ(data()->getCurrLevel(), level == 250 ? 250 : level + 1);
        EXPECT_EQ(data()->getWinWond(), 1);
        gbtest::seconds(1);
        // Either result is accepted, because the request flag may still be waiting or the dialog
        // may already be open.
        EXPECT_TRUE(gbtest::findNode("StartLevel") != nullptr || data()->getShowStart())
            << "the map is asked to open the next level's dialog";
    }
}

TEST_F(End, RankingPagerTurnsThreePagesAndTheSwitchHidesIt) {
    data()->setIsShowWard(true);
    data()->setCurrLevel(3);
    GameWin* page = host(GameWin::createWin(100, 1, someCounts()));
    ASSERT_NE(page, nullptr);
    const RankingPager& pager = page->pager();
    ASSERT_TRUE(pager.pages && pager.left && pager.right);
    EXPECT_FALSE(pager.left->isVisible());
    EXPECT_TRUE(pager.right->isVisible());
    gbtest::seconds(1);
    struct Step {
        engine::ui::Button* arrow;
        long page;
        bool left, right;
    };
    // The arrows' visibility follows the page: no left arrow on page 0, no right arrow on page 2.
    // The third step presses right again on the last page and must stay there.
    const Step steps[] = {{pager.right, 1, true, true}, {pager.right, 2, true, false}, {pager.right, 2, true, false},
                          {pager.left, 1, true, true}, {pager.left, 0, false, true}};
    for (const Step& s : steps) {
        if (s.arrow->isVisible()) {
            gbtest::touchDown(centreOf(s.arrow));
            gbtest::touchUp(centreOf(s.arrow));
        } else {
            // The arrow is hidden here, so the handler is called directly to check that the page
            // limit holds without relying on visibility.
            page->Pageview_right(s.arrow, engine::ui::TouchEventType::BEGAN);   // a hidden arrow's press
        }
        gbtest::seconds(0.5);
        EXPECT_EQ(pager.pages->getCurrentPageIndex(), s.page);
        EXPECT_EQ(pager.left->isVisible(), s.left);
        EXPECT_EQ(pager.right->isVisible(), s.right);
    }

    // The switch is changed before new pages are created, since the page built above was made with
    // the ranking on.
    data()->setIsShowWard(false);
    for (bool lose : {false, true}) {
        SCOPED_TRACE(lose ? "loss page" : "win page");
        // The cast gives both branches the common type Node*; the pager is then read by casting
        // back to the page type that `lose` selects.
        engine::Node* p = lose ? static_cast<engine::Node*>(host(GameOver::createOver(someCounts(), 1)))
                               : host(GameWin::createWin(100, 1, someCounts()));
        const RankingPager& off = lose ? static_cast<GameOver*>(p)->pager() : static_cast<GameWin*>(p)->pager();
        ASSERT_TRUE(off.panel && off.pages);
        EXPECT_FALSE(off.panel->isVisible());
        EXPECT_FALSE(off.pages->isTouchEnabled());
        EXPECT_FALSE(off.left->isTouchEnabled());
        EXPECT_FALSE(off.right->isTouchEnabled());
        engine::Node* standIn = gbtest::findNode("Panel_ranking_off", p);
        ASSERT_NE(standIn, nullptr);
        EXPECT_TRUE(standIn->isVisible());
    }
}

TEST_F(End, LossPageOpensItsAdsAndClosesTheNativeAdByEitherButton) {
    // Ads must be ready before the page is created, as the page opens them itself, and the map
    // tables must be there for the tap that leaves it.
    startAds();
    mapTables();
    for (const char* button : {"Button_exit", "Button_start"}) {
        for (int abandoned : {0, 1}) {
            SCOPED_TRACE(std::string(button) + (abandoned ? " after giving up" : " after a loss"));
            // The journal would otherwise carry over the previous pass's calls, and each pass
            // expects exactly one event and one native ad.
            gbtest::clearJournal();
            data()->setCurrLevel(9);
            data()->setShowStart(false);
            GameOver* page = host(GameOver::createOver(someCounts(), abandoned));
            ASSERT_NE(page, nullptr);
            host::settleDevice();
            EXPECT_EQ(javaCalls("com/libTJ/DataTJManagerNative", "eventMap"),
                      (std::vector<std::string>{"com/libTJ/DataTJManagerNative.eventMap(GameFail, {level=9})"}));
            // Interstitials keep their own interval: only the first loss can show one here.
            if (abandoned || std::string(button) == "Button_exit") {
                EXPECT_EQ(opened("c-plaque").size(), abandoned ? 0u : 1u) << "the loss interstitial";
            }
            const auto natives = opened("c-video");
            ASSERT_EQ(natives.size(), 1u) << "the native ad in its frame";
            EXPECT_NE(endtest::fieldOf(natives[0], "width"), "-1");

            gbtest::seconds(1.5);
            // The capture begins just before the tap, so a closeAd line found afterwards comes
            // from leaving the page.
            gbtest::LogCapture log;
            EXPECT_FALSE(log.contains("closeAd yuans"));
            ASSERT_TRUE(tapOn(widget(page->layout(), button)));
            gbtest::frames(2);
            host::settleDevice();
            EXPECT_TRUE(runningMap());
            EXPECT_TRUE(log.contains("closeAd yuans"));
            EXPECT_EQ(data()->getCurrLevel(), 9) << "retry keeps the level";
            // Gives the map time to open the dialog. Only the start button may lead to it; after
            // exit both the dialog and the flag must be absent.
            gbtest::seconds(1);
            // The map re-opens the level's dialog for a retry (the dialog takes the flag back).
            EXPECT_EQ(gbtest::findNode("StartLevel") != nullptr || data()->getShowStart(),
                      std::string(button) == "Button_start");
        }
    }
}

TEST_F(End, WinReportsAndOpensItsInterstitial) {
    startAds();
    // Cleared after the ads have loaded and before the page exists, so the counts below cover the
    // win page alone.
    gbtest::clearJournal();
    data()->setCurrLevel(14);
    GameWin* page = host(GameWin::createWin(100, 1, someCounts()));
    ASSERT_NE(page, nullptr);
    // The Java calls are read from the journal only after the device has settled, so that pending
    // ones are included.
    host::settleDevice();
    EXPECT_EQ(javaCalls("com/libTJ/DataTJManagerNative", "eventMap"),
              (std::vector<std::string>{"com/libTJ/DataTJManagerNative.eventMap(GameWin, {level=14})"}));
    EXPECT_EQ(opened("c-plaque").size(), 1u);
}

}  // namespace
