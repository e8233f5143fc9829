// The start of a level: the lava prop, the fire rain and its target search, the ten-more-balls
// prop after the strikes, the hand-over of touch, the shots flown in, the butterfly elf's
// choices and the spawning around three-eye monsters.
#include "Classes/bubble/play/Shoot_ui.h"

#include <algorithm>
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/fall/fall_fixture.h"

namespace {

using engine::Vec2;
using falltest::Fall;

// Reads the row from the y of the board position and keeps the order of the list, so a comparison
// with {4, 25} checks the order of the strikes as well as the rows.
std::vector<int> rowsOf(const std::vector<::Bubble*>& list) {
    std::vector<int> rows;
    for (const ::Bubble* b : list) rows.push_back(static_cast<int>(b->get_m_pos().y));
    return rows;
}

// With 25 shots both settings turn three of them: 0, 10, 20 or 1, 11, 21, as the next index would
// be 30 or 31, past the end. The level is opened again for each setting because use_lave rewrites
// the types in the queue.
TEST_F(Fall, TheLavaPropTurnsEveryTenthShotStartingOneLaterWhenShifted) {
    for (const bool shifted : {false, true}) {
        installLevel(2, falltest::levelFile("shots-25.csv"));
        GameLayer* layer = open(2, 0, false, true, false);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->shotQueue().size(), 25u);
        // Has to come before use_lave, which picks its first index by this flag.
        layer->setLavaShifted(shifted);
        layer->use_lave();
        std::vector<int> lava;
        for (std::size_t i = 0; i < layer->shotQueue().size(); ++i)
            if (layer->shotQueue()[i]->type() == 5) lava.push_back(static_cast<int>(i));
        EXPECT_EQ(lava, shifted ? (std::vector<int>{1, 11, 21}) : (std::vector<int>{0, 10, 20}));
        EXPECT_EQ(layer->lavaCycle(), -1);
    }
}

TEST_F(Fall, FireRainStrikesRowFourThenSearchesFromRowTwentyFiveAndStops) {
    GameLayer* layer = openPlaying("fire-rain.csv");
    ASSERT_NE(layer, nullptr);
    // Fixes the random draws before the search runs; without this the exact rows could not be
    // compared.
    platform::testing::scriptRandom({0, 0, 0});
    layer->check_FireRain_ball();
    // Row 4 is the first eligible one at or above row 6; the next search starts 21 rows below
    // it, at 25 (rows 24 and 26 are eligible too, so a search one row off would hit them);
    // nothing lies below row 47, so no third search.
    EXPECT_EQ(rowsOf(layer->fireRainTargets()), (std::vector<int>{4, 25}));
}

// The other end of the search: when it runs out of rows at the top it must come back with an empty
// target list instead of picking something below its start row.
TEST_F(Fall, FireRainWithNothingEligibleAtOrAboveItsStartRowStopsAtTheTop) {
    GameLayer* layer = openPlaying("fire-rain-low.csv");
    ASSERT_NE(layer, nullptr);
    layer->check_FireRain_ball();
    EXPECT_TRUE(layer->fireRainTargets().empty());
}

TEST_F(Fall, PotionTwoWithTenMoreBallsStrikesThenFliesFiveShotsWithoutTheBannerAndHandsOver) {
    installLevel(2, falltest::levelFile("fire-rain.csv"));
    // Scripted before the level opens, since the strikes come out of the opening sequence and not
    // out of a call made here.
    platform::testing::scriptRandom(std::vector<int>(40, 0));
    GameLayer* layer = open(2, 2, true, false, false);
    ASSERT_NE(layer, nullptr);
    ::Bubble* row4 = layer->board().at(BubbleKey(0, 4));
    ::Bubble* row25 = layer->board().at(BubbleKey(0, 25));
    // Both bubbles are struck during the opening, yet their life is read after it. The extra
    // reference keeps the objects valid even if the board lets go of them; the releases at the end
    // pair with it.
    row4->retain();
    row25->retain();

    // The opening runs by itself: scroll, cut-scene, the ready sequence.
    bool touchedEarly = false, earlyShots = false, bombs = false;
    // The starting values lie outside the counter's range of 4 down to -1, so the first frame
    // replaces both.
    int maxLeft = -100, minLeft = 100, frames = 0;
    // Runs frame by frame because what is checked happens on the way and may be gone by the end.
    // The limit of 1200 frames, 20 seconds at 60 a second, turns an opening that hangs into a
    // failed assertion instead of an endless loop.
    while (!layer->playing() && frames++ < 60 * 20) {
        gbtest::frames(1);
        // Sampled after the frame has run, so touch and play may come on within the same frame;
        // touch on its own counts as too early.
        touchedEarly = touchedEarly || (layer->touchEnabled() && !layer->playing());
        for (engine::Node* child : layer->getChildren())
            if (auto* a = dynamic_cast<engine::Armature*>(child)) bombs = bombs || a->getArmatureName() == "TY_SJ_Effect";
        // fireRainIndex reaches 2 once both strikes are done, so a shot being added below that
        // value has overtaken the rain.
        earlyShots = earlyShots || (layer->addingShots() && layer->fireRainIndex() < 2);
        maxLeft = std::max(maxLeft, layer->shotsStillToAdd());
        minLeft = std::min(minLeft, layer->shotsStillToAdd());
    }
    ASSERT_TRUE(layer->playing());
    EXPECT_FALSE(touchedEarly);
    EXPECT_TRUE(layer->touchEnabled());   // handed over
    EXPECT_EQ(layer->fireRainIndex(), 2);
    EXPECT_EQ(row4->life(), 0);
    EXPECT_EQ(row25->life(), 0);
    EXPECT_FALSE(earlyShots);             // the shots come only after both strikes
    EXPECT_FALSE(bombs);                  // and without the banner's burst
    // The counter starts one below the number of shots and drops by one per arrival: 4, 3, 2, 1,
    // 0, -1 for five shots.
    EXPECT_EQ(maxLeft, 4);                // five shots
    EXPECT_EQ(minLeft, -1);               // all five arrived
    EXPECT_FALSE(layer->addingShots());
    EXPECT_EQ(layer->blackBottomCount(), 0);
    row4->release();
    row25->release();
}

// Without the potion the same prop takes the other path: the burst must appear at some frame,
// while touch still has to wait for play.
TEST_F(Fall, TheTenMoreBallsPropAloneShowsItsBannerAndAddsFiveShots) {
    installLevel(2, falltest::levelFile("plain.csv"));
    GameLayer* layer = open(2, 0, true, false, false);
    ASSERT_NE(layer, nullptr);
    bool burst = false, touchedEarly = false;
    int maxLeft = -100, frames = 0;
    while (!layer->playing() && frames++ < 60 * 20) {
        gbtest::frames(1);
        for (engine::Node* child : layer->getChildren())
            if (auto* a = dynamic_cast<engine::Armature*>(child)) burst = burst || a->getArmatureName() == "TY_SJ_Effect";
        touchedEarly = touchedEarly || (layer->touchEnabled() && !layer->playing());
        maxLeft = std::max(maxLeft, layer->shotsStillToAdd());
    }
    ASSERT_TRUE(layer->playing());
    EXPECT_TRUE(burst);   // the banner's burst
    EXPECT_FALSE(touchedEarly);
    EXPECT_EQ(maxLeft, 4);
    EXPECT_EQ(layer->shotsStillToAdd(), -1);
    EXPECT_FALSE(layer->addingShots());
}

// For three shots the counter starts at 2. It reads 1 after 1.15 s, 0 after 1.25 s and -1 after
// 1.35 s, so the adding flag falls while the third shot is still on its way.
TEST_F(Fall, AddingThreeShotsEndsAtTheSecondArrival) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    layer->add_ball(3, Vec2(200, 500));
    EXPECT_TRUE(layer->addingShots());
    EXPECT_EQ(layer->addBallOrigin(), Vec2(200, 500));
    gbtest::seconds(1.15);
    EXPECT_TRUE(layer->addingShots());
    EXPECT_EQ(layer->shotsStillToAdd(), 1);
    gbtest::seconds(0.1);
    EXPECT_FALSE(layer->addingShots());
    // Zero means one shot has yet to arrive; code that needs the last one in place has to wait for
    // -1, not for the adding flag.
    EXPECT_EQ(layer->shotsStillToAdd(), 0);
    gbtest::seconds(0.1);
    EXPECT_EQ(layer->shotsStillToAdd(), -1);

    // From (0, 0) the shots start at the screen centre; a revive's run gives play back.
    layer->setPlaying(false);
    layer->setTouch(false);
    // Together with play and touch switched off this sets up the state that the end of the run has
    // to undo; all three are checked again below.
    layer->setRecolorPending(true);
    layer->add_ball(5, Vec2(0, 0));
    EXPECT_EQ(layer->addBallOrigin(), Vec2(W() / 2, H() / 2));
    gbtest::seconds(1.5);
    EXPECT_FALSE(layer->recolorPending());
    EXPECT_TRUE(layer->playing());
    EXPECT_TRUE(layer->touchEnabled());
    EXPECT_TRUE(layer->canSwapShot());
}

// The lowest row is 30, so rows 26 to 30 count. The first scripted number picks the candidate, the
// second its new kind: {0, 0} turns (1, 26) into 61, and {1, 2} turns (1, 30) into 52.
TEST_F(Fall, TheElfConsidersTheFiveLowestRows) {
    GameLayer* layer = openPlaying("elf.csv");
    ASSERT_NE(layer, nullptr);
    // Candidates in board order: (1, 26) and (1, 30); (1, 25) is one row too high.
    platform::testing::scriptRandom({0, 0});
    layer->Find_one_ButterflyElf();
    // The lowest row of the board is remembered here, not row 26 where the changed bubble sits.
    // The elf's return is measured from it.
    EXPECT_EQ(layer->elfRow(), 30);
    EXPECT_EQ(layer->board().at(BubbleKey(1, 25))->type(), 0);
    EXPECT_EQ(layer->board().at(BubbleKey(1, 26))->type(), 61);
    EXPECT_NE(layer->getChildByName("XJL_CF_Effect"), nullptr);

    platform::testing::scriptRandom({1, 2});
    layer->Find_one_ButterflyElf();
    EXPECT_EQ(layer->board().at(BubbleKey(1, 30))->type(), 52);
}

// The second number decides the kind: 0 gives 61 and 1 gives 58.
TEST_F(Fall, OnTheRotatingBoardTheElfMakesOnlyBombsOrAddThrees) {
    for (const int second : {0, 1}) {
        installLevel(2, playtest::withMode(falltest::levelFile("elf.csv"), 2));
        GameLayer* layer = open(2);
        ASSERT_NE(layer, nullptr);
        platform::testing::scriptRandom({0, second});
        layer->Find_ButterflyElf();
        int changed = 0;
        // Goes through the whole board instead of looking at one cell, so a second changed bubble
        // would be noticed too.
        for (const auto& entry : layer->board()) {
            const int kind = entry.second->type();
            if (kind == 58 || kind == 61) {
                ++changed;
                EXPECT_EQ(kind, second == 1 ? 58 : 61);
            }
        }
        EXPECT_EQ(changed, 1);
    }
}

TEST_F(Fall, TheElfVisitTurnsTouchOffAndBackOn) {
    GameLayer* layer = openPlaying("elf.csv");
    ASSERT_NE(layer, nullptr);
    // Switched on beforehand, so that finding it off after the start proves the visit did it.
    layer->setTouch(true);
    platform::testing::scriptRandom({0, 1});
    layer->Start_ButterflyElf(nullptr);
    EXPECT_FALSE(layer->touchEnabled());
    // At 1.6 s the bubble has changed but touch is still off. By 1.9 s touch is back while the
    // effect is still on the layer, and by 3.2 s the effect is gone.
    gbtest::seconds(1.0 + 0.4 + 0.2);
    EXPECT_EQ(layer->board().at(BubbleKey(1, 26))->type(), 58);   // changed mid-visit
    EXPECT_FALSE(layer->touchEnabled());
    gbtest::seconds(0.3);
    EXPECT_TRUE(layer->touchEnabled());
    EXPECT_NE(layer->getChildByName("XJL_FX_Effect"), nullptr);
    gbtest::seconds(1.3);
    EXPECT_EQ(layer->getChildByName("XJL_FX_Effect"), nullptr);
}

// Three spawns are allowed but there is room for one. The first wave fills the free cell, the next
// finds no place, and the spawning has to stop with 3 - 1 = 2 left over.
TEST_F(Fall, ThreeEyeSpawningEndsWhenAWaveAddsNothing) {
    GameLayer* layer = openPlaying("elf.csv");
    ASSERT_NE(layer, nullptr);
    // Walled in: every cell around (3, 12) but one is taken.
    const Vec2 centre(3, 12);
    const std::vector<Vec2> around = Algorithm::GetRoundPosVt(centre);
    // Starts at 1 to leave neighbour 0 as the free cell. Cells already taken are skipped, so that
    // no bubble of the level is replaced in the map.
    for (std::size_t i = 1; i < around.size(); ++i) {
        const BubbleKey key(static_cast<int>(around[i].x), static_cast<int>(around[i].y));
        if (!layer->board().count(key))
            layer->board()[key] = boardBubble(layer, 55, key.first, key.second);
    }
    // Also the free cell's other neighbours, so nothing lies beyond it.
    const BubbleKey freeKey(static_cast<int>(around[0].x), static_cast<int>(around[0].y));
    // Leaves out the free cell itself and the centre, which gets its own bubble of type 57 below.
    for (const Vec2& next : Algorithm::GetRoundPosVt(around[0])) {
        const BubbleKey key(static_cast<int>(next.x), static_cast<int>(next.y));
        if (key != freeKey && !layer->board().count(key) && !(next.x == centre.x && next.y == centre.y))
            layer->board()[key] = boardBubble(layer, 55, key.first, key.second);
    }
    if (!layer->board().count(BubbleKey(3, 12))) layer->board()[BubbleKey(3, 12)] = boardBubble(layer, 57, 3, 12);
    // Counted after the walls are up, so the difference is the spawned bubble alone.
    const std::size_t before = layer->board().size();
    layer->setThreeEyeSpawnsLeft(3);
    layer->Add_Game_ball({centre});
    EXPECT_EQ(layer->board().size(), before + 1);
    EXPECT_EQ(layer->threeEyeSpawnsLeft(), 2);
    ASSERT_TRUE(layer->board().count(freeKey));
    ::Bubble* added = layer->board().at(freeKey);
    // The new bubble is on the board at once but hidden; it becomes visible within the next 0.7 s.
    // Code that walks the board can therefore meet bubbles the player does not see yet.
    EXPECT_FALSE(added->isVisible());
    gbtest::seconds(0.7);
    EXPECT_TRUE(added->isVisible());
}

// The opposite case, with room enough around (6, 10): all three spawns are used within the one
// call and the count ends at 0.
TEST_F(Fall, ThreeEyeSpawningStopsAtItsCount) {
    GameLayer* layer = openPlaying("elf.csv");
    ASSERT_NE(layer, nullptr);
    const std::size_t before = layer->board().size();
    layer->setThreeEyeSpawnsLeft(3);
    layer->Add_Game_ball({Vec2(6, 10)});
    EXPECT_EQ(layer->board().size(), before + 3);
    EXPECT_EQ(layer->threeEyeSpawnsLeft(), 0);
}

// The elf's first visit remembers row 30. With row 14 as the lowest the rise is 30 - 14 = 16 and
// it returns; with row 15 it is 15 and nothing happens.
TEST_F(Fall, TheElfComesBackOnceTheLowestRowHasRisenSixteenRows) {
    for (const int lowest : {15, 14}) {
        installLevel(2, falltest::levelFile("elf.csv"));
        GameLayer* layer = open(2, 0, false, false, true);
        ASSERT_NE(layer, nullptr);
        layer->setPlaying(true);
        platform::testing::scriptRandom({0, 0});
        layer->Find_one_ButterflyElf();
        ASSERT_EQ(layer->elfRow(), 30);
        // Cuts the board down to the wanted lowest row. The node is taken off its parent while the
        // entry still exists, and the iterator goes on from what erase returns, since the erased
        // one is no longer valid.
        for (auto it = layer->board().begin(); it != layer->board().end();) {
            if (it->first.second > lowest) {
                it->second->removeFromParent();
                it = layer->board().erase(it);
            } else {
                ++it;
            }
        }
        layer->markShotFlown(nullptr, -1);   // a shot has just settled
        layer->setShotInFlight(false);
        layer->Check_After_shoot();
        gbtest::frames(2);
        EXPECT_EQ(layer->getChildByName("XJL_FX_Effect") != nullptr, lowest == 14) << lowest;
        // The return stores the new lowest row, 14, from which the next rise counts; without a
        // return the old 30 stays.
        EXPECT_EQ(layer->elfRow(), lowest == 14 ? 14 : 30) << lowest;
    }
}

}  // namespace

namespace {

using engine::Vec2;
using falltest::Fall;

TEST_F(Fall, TheLauncherHaloFollowsTheKindInTheLauncher) {
    struct Case {
        int kind;
        int z;
        float scaleFactor;   // of a cell over the picture's width; 0 for the rainbow's growing ring
    };
    for (const Case c : {Case{1, 0, 1.0f}, Case{5, 0, 1.1f}, Case{8, 0, 1.1f}, Case{6, 10, 0}}) {
        GameLayer* layer = openPlaying("plain.csv");
        ASSERT_NE(layer, nullptr);
        ::Bubble* front = layer->shotQueue().front();
        // Puts the front shot where the launcher picture is, by adding the picture's position
        // within its parent to the parent's own.
        front->setPosition(Vec2(layer->shooterDisplay()->Image_ball_0->getPosition() +
                                layer->shooterDisplay()->Image_ball_0->getParent()->getPosition()));
        front->setType(c.kind);
        // A halo is left alone while the remembered kind matches, so the memory is cleared after
        // the type change to make the next call build a new one.
        layer->forgetLauncherHalo();
        layer->change_halo(nullptr);
        EXPECT_EQ(layer->launcherHaloKind(), c.kind);
        engine::Node* halo = layer->shooterDisplay()->Image_ball_0->getChildByName("halo");
        ASSERT_NE(halo, nullptr) << c.kind;
        EXPECT_EQ(halo->getLocalZOrder(), c.z) << c.kind;
        const float s = (W() / 11) / 80;   // the sample halo pictures are 80 wide
        // On a screen 880 wide a cell is 80 and s is 1, giving scales of 1 and 1.1. The ring of
        // kind 6 is read before any frame has run, hence still 0.
        EXPECT_FLOAT_EQ(halo->getScale(), c.scaleFactor * s) << c.kind;
        // The same kind again leaves the halo as it is.
        layer->change_halo(nullptr);
        // Compares the node itself, so a halo rebuilt with the same look would fail.
        EXPECT_EQ(layer->shooterDisplay()->Image_ball_0->getChildByName("halo"), halo) << c.kind;
    }
}

TEST_F(Fall, PotionsOneAndThreeShowTheirDemonstrationBeforePlay) {
    for (const int potion : {1, 3}) {
        installLevel(2, falltest::levelFile("plain.csv"));
        GameLayer* layer = open(2, potion);
        ASSERT_NE(layer, nullptr);
        bool touchedEarly = false, darkened = false, swept = false;
        int frames = 0;
        while (!layer->playing() && frames++ < 60 * 20) {
            gbtest::frames(1);
            touchedEarly = touchedEarly || (layer->touchEnabled() && !layer->playing());
            darkened = darkened || layer->blackBottomCount() > 0;
            // Remembered from any frame, because the aim may have moved on by the time play
            // begins.
            swept = swept || layer->aimDirection().x < -0.5f;
        }
        ASSERT_TRUE(layer->playing()) << potion;
        EXPECT_FALSE(touchedEarly) << potion;
        EXPECT_TRUE(darkened) << potion;
        // The darkening seen on the way must be fully undone by the time play starts.
        EXPECT_EQ(layer->blackBottomCount(), 0) << potion;
        EXPECT_TRUE(layer->touchEnabled()) << potion;
        // Checks both directions: potion 3 must swing the aim past -0.5, potion 1 must not.
        EXPECT_EQ(swept, potion == 3) << potion;   // the aim line went over to the left edge
        if (potion == 1) {
            EXPECT_TRUE(layer->shotQueue().at(2)->isVisible());
        }
    }
}

}  // namespace
