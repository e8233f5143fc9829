// The candy level list: passed, current and locked cells, the card turn shown once per newly
// reached level, the numerals, the scroll to the current row, touches on a cell, where the close
// goes, and the entry class.
#include "Classes/HelperBase.h"
#include "Classes/minigame/Logic.h"
#include "Classes/plim/sorbHelper.h"
#include "Classes/plim/star/TgLevel.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/plim/star/star_fixture.h"

namespace {

using startest::Candy;

// Opens the candy level list for a given number of passed levels and checks its cells, its scroll
// position and where its touches lead. Two stored values decide what a cell shows: the passed
// count, and the last level whose card was turned, kept by Logic. The card of the next level turns
// when the second lags behind the first, and the list updates it while opening, so a case sets it
// before calling open. The Candy base supplies the maps and the host for cases that go on into a
// level.
class LevelList : public Candy {
protected:
    // The base runs first, since it prepares the device whose assets sample() writes to. The
    // numeral pictures are 1 to 9, 10 and 100, from which the level numbers are stacked.
    void SetUp() override {
        Candy::SetUp();
        std::vector<std::string> files = {"animation/tgLevel.csb", "animation/tgLevel/bg.jpg", "animation/tgLevel/cell.png",
                                          "animation/tongyong/cha.png", "animation/Tglevel/tt_01.png",
                                          "animation/Tglevel/tt_02.png", "animation/Tglevel/tt_04.png",
                                          "animation/Tglevel/num/10.png", "animation/Tglevel/num/100.png",
                                          "animation/spine/fanpai/fp.json", "animation/spine/fanpai/fp.atlas",
                                          "animation/spine/fanpai/fp.png"};
        for (int d = 1; d <= 9; ++d) files.push_back("animation/Tglevel/num/" + std::to_string(d) + ".png");
        sample(files);
    }
    // The list as the entry class opens it, with P levels passed.
    TgLevel* open(int passed) {
        // The earlier scene is ended first, and the passed count is stored before the list is
        // created, because the list reads it as it is built.
        gbtest::endEarlierCaseScene();
        GameData::getInstance()->setTgLevelPost(passed);
        gbtest::enterScene(TgLevel::createScene());
        return list();
    }
    // The lobby names its layer "mainlayer" too, so the cast is what tells the list from another
    // layer. Gives null when the list isn't running.
    static TgLevel* list() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running ? dynamic_cast<TgLevel*>(running->getChildByName("mainlayer")) : nullptr;
    }
    // The cell of a level (1-based) and its row.
    static engine::ui::ImageView* cell(TgLevel* l, int level) {
        // Four cells to a row, with items counted from 0 and nodes from 1: level 37 is node_1 of
        // item 9, and level 100 is node_4 of item 24. The level must be at least 1.
        engine::ui::Widget* row = l->listView()->getItem(static_cast<std::size_t>((level - 1) / 4));
        return row ? dynamic_cast<engine::ui::ImageView*>(row->getChildByName("node_" + std::to_string((level - 1) % 4 + 1)))
                   : nullptr;
    }
    // -1 means that the cell has no number at all, as on a locked one, which keeps it apart from a
    // number without pictures.
    static int numerals(engine::Node* c) {
        engine::Node* number = c ? c->getChildByName("number") : nullptr;
        return number ? static_cast<int>(number->getChildren().size()) : -1;
    }
};

TEST_F(LevelList, AFirstVisitTurnsLevelOneOverOnceAndLocksTheRest) {
    // Below the passed count of 0, so level 1 counts as newly reached and its card turns.
    Logic::getInstance()->setFanpaiLevel(-1);
    TgLevel* l = open(0);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->listView()->getItems().size(), 25u);
    engine::ui::ImageView* one = cell(l, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->isVisible()) << "under the card";
    EXPECT_NE(l->listView()->getItem(0)->getChildByName("fanpai"), nullptr);
    EXPECT_EQ(Logic::getInstance()->getFanpaiLevel(), 0) << "stored before the turn plays";
    EXPECT_TRUE(one->isTouchEnabled());
    // The first locked level, one in the middle and the last.
    for (int level : {2, 50, 100}) {
        EXPECT_FALSE(cell(l, level)->isTouchEnabled()) << level;
        EXPECT_NE(cell(l, level)->getChildByName("lock"), nullptr) << level;
        EXPECT_EQ(numerals(cell(l, level)), -1) << level;
    }
    gbtest::seconds(1.0);
    EXPECT_TRUE(one->isVisible());
    EXPECT_EQ(numerals(one), 1);
    EXPECT_EQ(l->listView()->getItem(0)->getChildByName("fanpai"), nullptr);

    // The stored level is now 0, equal to the passed count, so no card turns. Opening replaces the
    // scene, so l and its cells have to be fetched again.
    l = open(0);
    EXPECT_TRUE(cell(l, 1)->isVisible());
    EXPECT_EQ(numerals(cell(l, 1)), 1) << "a second visit shows the number at once";
    EXPECT_EQ(l->listView()->getItem(0)->getChildByName("fanpai"), nullptr);
}

TEST_F(LevelList, PassedLevelsShowTheirNumberAndTheNextOneTurns) {
    // Level 1's card has been turned already, and with one level passed it is level 2's turn.
    Logic::getInstance()->setFanpaiLevel(0);
    TgLevel* l = open(1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(numerals(cell(l, 1)), 1);
    EXPECT_TRUE(cell(l, 1)->isTouchEnabled());
    EXPECT_FALSE(cell(l, 2)->isVisible()) << "level 2 turns over";
    EXPECT_EQ(Logic::getInstance()->getFanpaiLevel(), 1);
    EXPECT_FALSE(cell(l, 3)->isTouchEnabled());
}

TEST_F(LevelList, TheListScrollsToTheCurrentRow) {
    // The position follows the row of the last passed level, (passed - 1) / 4, times 4 over 96: 9
    // passed gives row 2 and 8/96, 40 gives row 9 and 36/96. The last of the 25 rows is 100
    // percent, and 120 passed levels stay there.
    const struct {
        int passed;
        float percent;
    } cases[] = {{0, 0.f}, {1, 0.f}, {4, 0.f}, {9, 100.f * 8 / 96}, {40, 100.f * 36 / 96}, {100, 100.f}, {120, 100.f}};
    for (const auto& c : cases) {
        // Equal to the passed count, so no card turn is under way while the position is read.
        Logic::getInstance()->setFanpaiLevel(c.passed);
        TgLevel* l = open(c.passed);
        ASSERT_NE(l, nullptr);
        EXPECT_NEAR(l->listView()->getScrolledPercentVertical(), c.percent, 0.01) << c.passed;
    }
}

TEST_F(LevelList, NumbersReadAsStackedNumerals) {
    // Tens are read as a digit, a 10 and the units, with zero units left out: 25 is 2, 10, 5 and
    // 20 is 2, 10. Ten alone drops its leading 1, while 11 and 12 keep it.
    const struct {
        int level;
        std::vector<std::string> pictures;
    } cases[] = {{7, {"7"}}, {10, {"10"}}, {11, {"1", "10", "1"}}, {12, {"1", "10", "2"}},
                 {20, {"2", "10"}}, {25, {"2", "10", "5"}}, {100, {"1", "100"}}};
    for (const auto& c : cases) {
        std::vector<std::string> want;
        for (const std::string& p : c.pictures) want.push_back("animation/Tglevel/num/" + p + ".png");
        EXPECT_EQ(TgLevel::numeralsOf(c.level), want) << c.level;
    }
    // Stacked 50 apart about the cell's centre, the first on top.
    gbtest::enterScene(engine::Scene::create());
    engine::Node* c = engine::Node::create();
    // 130 wide, so the number's centre is expected at x = 65. The pictures' own heights are
    // relative to that centre: 50, 0 and -50.
    c->setContentSize(engine::Size(130, 130));
    TgLevel::showLevel(c, 25, false);
    engine::Node* number = c->getChildByName("number");
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(number->getChildren().size(), 3u);
    EXPECT_FLOAT_EQ(number->getChildren().at(0)->getPosition().y, 50);
    EXPECT_FLOAT_EQ(number->getChildren().at(2)->getPosition().y, -50);
    EXPECT_FLOAT_EQ(number->getPosition().x, 65);
}

TEST_F(LevelList, ACancelledTouchStartsNothingAndAReleaseStartsTheLevel) {
    // The release goes straight into the level, so its map has to be there before the tap.
    levelMap(37, "ids.tmx");
    // With 40 passed, level 37 is open to touches, and the equal stored level keeps cards from
    // turning.
    Logic::getInstance()->setFanpaiLevel(40);
    TgLevel* l = open(40);
    ASSERT_NE(l, nullptr);
    engine::ui::ImageView* c = cell(l, 37);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTag(), 37);
    // Scroll the row into view and press it.
    l->listView()->jumpToPercentVertical(100.f * 36 / 96);
    // The jump gets a frame to take effect before the cell's place on the screen is read, since
    // the touches go to that point.
    gbtest::frames(1);
    const engine::Vec2 at = centreOf(c);
    gbtest::touchDown(at);
    EXPECT_FLOAT_EQ(c->getScale(), 0.98f);
    gbtest::touchCancel(at);
    EXPECT_FLOAT_EQ(c->getScale(), 1.0f);
    gbtest::frames(2);
    EXPECT_EQ(list(), l) << "a cancelled touch starts nothing";
    // Both values are set to something other than what the tap should leave, so the checks below
    // prove that the release wrote them.
    GameData::getInstance()->gameType = 0;
    tgLevelManager::getInstance()->currentLevel = 1;
    gbtest::tap(at);
    EXPECT_EQ(tgLevelManager::getInstance()->currentLevel, 37);
    EXPECT_EQ(GameData::getInstance()->gameType, 7);
    // The level and the type are set during the tap itself; the change of scene needs these frames
    // before host() finds the new one.
    gbtest::frames(2);
    ASSERT_NE(host(), nullptr);
    EXPECT_NE(dynamic_cast<TgLevelScene*>(host()->manage()), nullptr);
}

TEST_F(LevelList, OverTheLobbyTheCloseGoesBackToTheLobby) {
    gbtest::endEarlierCaseScene();
    engine::Scene* lobby = engine::Scene::create();
    engine::Node* lobbyLayer = engine::Node::create();
    lobby->addChild(lobbyLayer, 1, "mainlayer");
    gbtest::enterScene(lobby);
    TgLevel* l = TgLevel::create();
    ASSERT_NE(l, nullptr);
    // Here the list is a popup in the lobby's scene, above its layer and found by its tag, where
    // open() gives it a scene of its own. Closing must then remove only the popup and leave the
    // scene and its layer in place.
    lobby->addChild(l, 100, GameScene::kPopupTag);
    ASSERT_TRUE(tapButton(l, "Button_cha"));
    gbtest::frames(2);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), lobby);
    EXPECT_EQ(lobby->getChildByTag(GameScene::kPopupTag), nullptr);
    EXPECT_EQ(lobby->getChildByName("mainlayer"), lobbyLayer);
}

TEST_F(LevelList, NothingOfTheListALevelAndItsWinPageOutlivesThem) {
    levelMap(1, "pair.tmx");
    Logic::getInstance()->setFanpaiLevel(-1);
    gbtest::enterScene(engine::Scene::create());
    gbtest::frames(2);
    // The baseline is taken on an empty scene after two frames, so objects of an earlier scene
    // aren't counted in it.
    const std::size_t before = engine::ledger::total();
    TgLevel* l = open(0);
    ASSERT_NE(l, nullptr);
    gbtest::seconds(1.0);   // the card turn
    gbtest::tap(centreOf(cell(l, 1)));
    gbtest::frames(2);
    // The level was entered by a tap instead of enterCandy, so both pointers are set by hand;
    // tapCell works through game.
    game = candy = dynamic_cast<TgLevelScene*>(host()->manage());
    ASSERT_NE(candy, nullptr);
    gbtest::seconds(2.1);
    tapCell(0, 0);
    gbtest::seconds(3.0);
    ASSERT_NE(page("winlayer"), nullptr);
    // Replacing the scene is what should free the level and its win page. From here on l, game and
    // candy must not be used.
    gbtest::enterScene(engine::Scene::create());
    gbtest::seconds(0.5);
    EXPECT_EQ(engine::ledger::count<TgLevel>(), 0u);
    EXPECT_EQ(engine::ledger::count<StartManage>(), 0u);
    EXPECT_EQ(engine::ledger::count<GameScene>(), 0u);
    EXPECT_EQ(engine::ledger::count<StartBox>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::SkeletonNode>(), 0u);
    EXPECT_LE(engine::ledger::total(), before + 16) << "objects the kit keeps for the process (textures, frames)";
}

TEST_F(LevelList, TheEntryClassOpensTheListAsItsOwnScene) {
    gbtest::endEarlierCaseScene();
    jzelto::HelperBase* helper = jzelto::HelperBase::getHelperIns("sorb");
    ASSERT_EQ(helper, sorbHelper::getInstance());
    // Opening the list must leave this value alone; it is the tap on a cell that sets the type to
    // 7.
    GameData::getInstance()->gameType = 4;
    helper->enterGame();
    gbtest::frames(2);
    EXPECT_NE(list(), nullptr);
    EXPECT_EQ(GameData::getInstance()->gameType, 4) << "the type is the list's to set";
}

}  // namespace
