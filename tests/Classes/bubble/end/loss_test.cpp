// The loss: the revive offer when a revive item and a video are at hand, the granted revive, the
// loss cut-scene and page otherwise.
#include "Classes/bubble/play/GameOver.h"
#include "Classes/bubble/popups/GameBuy.h"
#include "tests/Classes/bubble/end/end_fixture.h"

namespace {

using endtest::End;

// Trimming to zero only creates the condition for a loss. The layer's own delayed check has to
// notice it, so callers advance the clock afterwards.
void emptyQueue(GameLayer* layer) {
    layer->trimShotQueue(0);
}

TEST_F(End, ShotsRunOutWithAReviveItemAndAVideoOpensTheOffer) {
    // Both conditions of the offer are set up before the level opens: a loaded video and one
    // revive item. The next test has the item but never starts the ads, and gets the loss page
    // instead.
    startAds();
    data()->setReviveNum(1);
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    emptyQueue(layer);
    gbtest::seconds(0.4);
    EXPECT_EQ(layer->getChildByName("gameover"), nullptr) << "the check waits half a second";
    // 0.4 s plus 0.2 s makes 0.6 s, just past the half-second check.
    gbtest::seconds(0.2);
    EXPECT_FALSE(layer->playing());
    auto* offer = dynamic_cast<GameBuy*>(layer->getChildByName("gameover"));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getLocalZOrder(), 152);
    EXPECT_EQ(offer->getPosition(), engine::Vec2(-W() / 2, -H() / 2));
    EXPECT_FALSE(layer->cutscenePlaying()) << "no loss cut-scene while the offer is open";

    // The video paid out: the offer revives the level.
    offer->BuyProp();
    // Times from here add up since BuyProp: at 1.33 s play is still off, at 1.47 s it is back on,
    // and by 1.97 s all five shots are queued. The last second outlasts the half-second loss
    // check, so a second loss would show.
    EXPECT_FALSE(layer->won());
    gbtest::seconds(1.33);
    EXPECT_FALSE(layer->playing()) << "three of the five shots have landed";
    gbtest::seconds(0.14);
    EXPECT_TRUE(layer->playing()) << "play resumes when the fourth lands";
    EXPECT_TRUE(layer->touchEnabled());
    gbtest::seconds(0.5);
    EXPECT_EQ(layer->shotQueue().size(), 5u);
    EXPECT_EQ(layer->getChildByName("gameover"), nullptr);
    gbtest::seconds(1);
    EXPECT_EQ(layer->getChildByName("gameover"), nullptr) << "five shots in the queue: no loss";
}

TEST_F(End, ShotsRunOutWithoutAVideoLeadToTheLossPage) {
    data()->setReviveNum(1);
    data()->setLockMagic(true);   // the potion feature is open
    const unsigned red = data()->getRedNum(), yellow = data()->getYellowNum(), blue = data()->getBlueNum();
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    // The checks below tie index 0 to blue (3), index 2 to red (4) and index 4 to violet (5).
    layer->setFallenByColour({3, 1, 4, 1, 5});
    emptyQueue(layer);
    // The engine's call list keeps earlier sounds, so only the difference from this count belongs
    // to the loss.
    const int lossSound = soundCalls(69);
    gbtest::seconds(0.6);
    EXPECT_TRUE(layer->cutscenePlaying());
    EXPECT_EQ(soundCalls(69) - lossSound, 1);
    EXPECT_EQ(layer->getChildByName("gameover"), nullptr);
    gbtest::seconds(2.1);
    EXPECT_FALSE(layer->cutscenePlaying());
    auto* page = dynamic_cast<GameOver*>(layer->getChildByName("gameover"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->abandoned(), 0);
    EXPECT_EQ(page->counts().red, 4);
    EXPECT_EQ(page->counts().blue, 3);
    EXPECT_EQ(page->counts().violet, 5);
    EXPECT_EQ(data()->getRedNum(), red) << "no potion ingredients on a loss";
    EXPECT_EQ(data()->getYellowNum(), yellow);
    EXPECT_EQ(data()->getBlueNum(), blue);
    EXPECT_EQ(data()->getReviveNum(), 1);
}

TEST_F(End, RefusedReviveShowsTheLossCutSceneAndPage) {
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    // Puts the layer in the state an open offer leaves it in, with play stopped. The counts given
    // to cancle_revive must then reach the page unchanged, past the cut-scene.
    layer->setPlaying(false);
    BubbleNum counts;
    counts.green = 6;
    layer->cancle_revive(counts);
    EXPECT_TRUE(layer->cutscenePlaying());
    gbtest::seconds(2.1);
    auto* page = dynamic_cast<GameOver*>(layer->getChildByName("gameover"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->counts().green, 6);
}

}  // namespace
