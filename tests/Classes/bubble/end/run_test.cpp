// The win run of a level played to its target: the remaining shots fired into the pots, the wait
// for the falls, the witch's celebration, the win cut-scene and page; then back to the map with
// nothing of the level left alive.
#include "Classes/bubble/play/GameWin.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/Ref.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Skeleton.h"
#include "tests/Classes/bubble/end/end_fixture.h"

namespace {

using endtest::End;

TEST_F(End, WinRunFiresTheShotsLeftAndEndsOnTheWinPage) {
    mapTables();
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->shotQueue().size(), 12u);
    layer->setScore(2500);

    // The top row goes: the target is reached.
    layer->dropOneFloor(0);
    layer->Check_m_erasr_vt();
    layer->check_target();
    ASSERT_TRUE(layer->won());
    EXPECT_NE(layer->getChildByName("shoot_light"), nullptr);

    for (int fired = 1; fired <= 12; ++fired) {
        gbtest::seconds(0.2);
        EXPECT_EQ(layer->shotQueue().size(), static_cast<std::size_t>(12 - fired)) << "0.2 s apart";
    }
    gbtest::frames(2);
    EXPECT_EQ(layer->getChildByName("shoot_light"), nullptr);
    EXPECT_EQ(layer->shooterDisplay()->AtlasLabel_ball_number->getString(), "0");
    EXPECT_TRUE(layer->shotAllBalls());

    // The falls are waited for: play ends only when nothing falls any more.
    int frames = 0;
    while (layer->playing() && frames < 60 * 20) {
        if (!layer->physics()->falling().empty()) {
            EXPECT_TRUE(layer->playing());
        }
        gbtest::frames(1);
        ++frames;
    }
    ASSERT_FALSE(layer->playing());
    EXPECT_TRUE(layer->physics()->falling().empty());
    EXPECT_FALSE(layer->winEnded());

    // "shengli" ends its loop, "chongci" follows, and its end opens the win cut-scene.
    frames = 0;
    while (!layer->winEnded() && frames < 60 * 5) {
        gbtest::frames(1);
        ++frames;
    }
    ASSERT_TRUE(layer->winEnded());
    EXPECT_TRUE(layer->cutscenePlaying());
    gbtest::seconds(2.1);
    GameWin* page = nullptr;
    for (engine::Node* child : layer->getChildren())
        if (auto* w = dynamic_cast<GameWin*>(child)) page = w;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getLocalZOrder(), 120);
    EXPECT_EQ(data()->getLevelScore(30), layer->score());
    EXPECT_GE(layer->score(), 2500);

    // Back to the map: nothing of the level stays alive.
    ASSERT_TRUE(tapOn(widget(page->layout(), "Button_exit")));
    gbtest::frames(3);
    EXPECT_TRUE(runningMap());
    EXPECT_EQ(engine::ledger::count<GameLayer>(), 0u);
    EXPECT_EQ(engine::ledger::count<::Bubble>(), 0u);
    EXPECT_EQ(engine::ledger::count<GameWin>(), 0u);
}

TEST_F(End, FlashesGoOnceFaded) {
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    const std::size_t before = layer->getChildrenCount();
    layer->All_white();
    layer->LightIngAll_white(nullptr);
    EXPECT_EQ(layer->getChildrenCount(), before + 2);
    gbtest::seconds(0.5);
    EXPECT_EQ(layer->getChildrenCount(), before) << "no invisible full-screen picture stays";

    layer->All_white(nullptr);
    EXPECT_NE(layer->getChildByName("blue_bg"), nullptr);
    EXPECT_NE(layer->getChildByName("kbms_2_1_01"), nullptr);
    layer->pat_shake(false);
    gbtest::frames(2);
    EXPECT_EQ(layer->getChildByName("blue_bg"), nullptr);
}

TEST_F(End, StartCutSceneShowsTheModesPictures) {
    struct Case {
        const char* file;
        const char* skeleton;
    };
    for (const Case& k : {Case{"short.csv", "QozSpine/qoz1.json"}, Case{"hit.csv", "QozSpine/huli.json"}}) {
        SCOPED_TRACE(k.file);
        GameLayer* layer = openPlaying(k.file);
        ASSERT_NE(layer, nullptr);
        layer->StartCutscenes();
        EXPECT_TRUE(layer->cutscenePlaying());
        EXPECT_EQ(layer->blackTopCount(), 1);
        bool found = false;
        for (engine::Node* child : layer->getChildren()) {
            for (engine::Node* scene : child->getChildren())
                for (engine::Node* n : scene->getChildren())
                    if (auto* s = dynamic_cast<engine::SkeletonNode*>(n)) found = found || s->getJsonFile() == k.skeleton;
        }
        EXPECT_TRUE(found);
        gbtest::seconds(2.1);
        EXPECT_FALSE(layer->cutscenePlaying());
        EXPECT_EQ(layer->blackTopCount(), 0);
    }
}

}  // namespace

namespace {

using endtest::End;

// The whole level through the touch dispatch: the opening, one shot that clears the board, the
// twelve shots left fired into the pots, and the win page.
TEST_F(End, LevelPlayedByTouchEndsOnTheWinPage) {
    installLevel(30, endtest::levelFile("one-colour.csv"));
    data()->setCurrLevel(30);
    GameLayer* layer = open(30);
    ASSERT_NE(layer, nullptr);
    int frames = 0;
    while (!(layer->playing() && layer->touchEnabled()) && frames < 60 * 10) {
        gbtest::frames(1);
        ++frames;
    }
    ASSERT_TRUE(layer->playing()) << "the opening hands over to play";
    ASSERT_EQ(layer->shotQueue().size(), 13u);

    gbtest::touchDown(engine::Vec2(W() / 2, H() * 0.7f));
    gbtest::frames(1);
    gbtest::touchUp(engine::Vec2(W() / 2, H() * 0.7f));
    frames = 0;
    while (!layer->won() && frames < 60 * 5) {
        gbtest::frames(1);
        ++frames;
    }
    ASSERT_TRUE(layer->won()) << "one shot clears the one-colour board; left " << layer->shotQueue().size() << " shots, " << layer->board().size() << " cells, touch " << layer->touchEnabled() << " progress " << layer->targetProgress();
    const std::size_t left = layer->shotQueue().size();
    EXPECT_EQ(left, 12u);
    for (std::size_t fired = 1; fired <= left; ++fired) {
        gbtest::seconds(0.2);
        EXPECT_LE(layer->shotQueue().size(), left - fired + 1);
    }
    gbtest::frames(2);
    EXPECT_TRUE(layer->shotQueue().empty());

    GameWin* page = nullptr;
    frames = 0;
    while (!page && frames < 60 * 30) {
        gbtest::frames(1);
        ++frames;
        for (engine::Node* child : layer->getChildren())
            if (auto* w = dynamic_cast<GameWin*>(child)) page = w;
    }
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(layer->winEnded());
    EXPECT_EQ(data()->getLevelScore(30), layer->score());
}

}  // namespace
