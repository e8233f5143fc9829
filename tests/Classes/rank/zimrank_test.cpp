// The ranking table layer on small layout fixtures: a mode filled once from its board, padded and
// sorted, the header, the own node and the cells.
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/rank/ZimRank.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"
#include "tests/Classes/rank/rank_fixture.h"

namespace ranktest {
namespace {

// Each test starts with its layout files written and a scene running, because open() builds the
// layer from the former and adds it to the latter. The rankN nodes repeat the child names "name"
// and "score", so a lookup has to start at the rankN node, not at the root.
class Table : public Rank {
protected:
    void SetUp() override {
        Rank::SetUp();
        device.assets.write("animation/RankPage_zim.csb",
                            layoutOf("zim", {"B:cha", "Button_model", "B:Button_model/Button_jd", "B:Button_model/Button_td",
                                             "B:Button_model/Button_fk", "rank1", "T:rank1/name", "T:rank1/score", "rank2",
                                             "T:rank2/name", "T:rank2/score", "rank3", "T:rank3/name", "T:rank3/score"}));
        device.assets.write("animation/rankcell1.csb", layoutOf("cell", {"T:rank", "T:Text_3", "T:AtlasLabel_1"}));
        device.assets.write("animation/rankcell2.csb", layoutOf("self", {"norank", "T:score", "T:rank"}));
        gbtest::enterScene(engine::Scene::create());
    }
    // Makes one own row the whole board, with its score left at the InfoData default; tests set
    // the best score separately. Types 101, 102 and 103 turn up below as modes 0, 1 and 2.
    static void ownBoard(int type) {
        InfoData own;
        own.isSelf = true;
        own.name = "me";
        RankScene::getInstance()->replaceBoard(type, {own});
    }
    ZimRank* open() {
        ZimRank* layer = ZimRank::create();
        engine::Director::getInstance()->getRunningScene()->addChild(layer, 100);
        gbtest::frames(1);
        return layer;
    }
    // The cast yields null both for a missing widget and for one that is not a text, so either
    // case reads "(none)" and fails the comparison instead of crashing.
    static std::string text(engine::Node* root, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(root, name));
        return t ? t->getString() : "(none)";
    }
};

TEST_F(Table, AnOwnRowWithTheBestScoreTopsTheModeAndHidesTheOwnNode) {
    ownBoard(101);
    GameData::getInstance()->tetrisModelData.bestScore = 9000;
    ZimRank* layer = open();
    const std::vector<InfoData>& rows = layer->rows(0);
    // One own row plus 50 generated ones; a board of two rows comes to 52 further down.
    ASSERT_EQ(rows.size(), 51u);
    EXPECT_TRUE(rows.back().isSelf);
    EXPECT_EQ(rows.back().score, 9000);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].score, rows[i].score);
    EXPECT_EQ(text(layer->root()->getChildByName("rank1"), "name"), "me");
    EXPECT_EQ(text(layer->root()->getChildByName("rank1"), "score"), "9000");
    EXPECT_FALSE(layer->self()->isVisible());
    EXPECT_EQ(layer->getSelfRank(0), 1);
    // 47 cells for a filled mode, none for one whose board never came; cell 0 is rank 50.
    EXPECT_EQ(layer->numberOfCellsInTableView(layer->table(0)), 47);
    EXPECT_EQ(layer->numberOfCellsInTableView(layer->table(1)), 0);
    engine::ext::TableViewCell* cell = layer->tableCellAtIndex(layer->table(0), 0);
    EXPECT_EQ(text(cell->getChildByName("cell"), "rank"), "50");
    // Rows ascend by score, so rank r sits at index size - r: rank 50 of 51 rows is index 1. Ranks
    // 50 to 4 make the 47 cells, and the header nodes take the top three.
    EXPECT_EQ(text(cell->getChildByName("cell"), "Text_3"), rows[1].name);
}

TEST_F(Table, ABestOfZeroIsBelowEveryGeneratedRow) {
    ownBoard(101);
    ZimRank* layer = open();
    // Index 0 of 51 rows would be rank 51, beyond the 50 ranks shown, hence the -1 and the visible
    // "norank" node.
    EXPECT_TRUE(layer->rows(0).front().isSelf);
    EXPECT_EQ(layer->getSelfRank(0), -1);
    EXPECT_TRUE(layer->self()->isVisible());
    EXPECT_TRUE(layer->self()->getChildByName("norank")->isVisible());
    EXPECT_EQ(text(layer->self(), "score"), "0");
}

TEST_F(Table, AServerRowNamedLikeThePlayerIsRenamed) {
    const std::string own = ktTTFLabel::getStringByKey("ziji");
    ownBoard(102);
    InfoData twin;
    twin.name = own;
    twin.score = 5;
    RankScene::getInstance()->addUser(twin, 102);
    ZimRank* layer = open();
    ASSERT_EQ(layer->rows(1).size(), 52u);
    for (const InfoData& row : layer->rows(1)) {
        // The own row is skipped because only the other rows are barred from carrying the player's
        // name.
        if (row.isSelf) continue;
        EXPECT_NE(row.name, own);
    }
}

TEST_F(Table, AModeIsFilledOnceWhenItsBoardArrives) {
    ZimRank* layer = open();
    EXPECT_TRUE(layer->rows(2).empty());
    Logic::getInstance()->setTetrisHighScore(600);
    ownBoard(103);
    // The layer was opened before its board existed, so it needs running time to notice the
    // arrival.
    gbtest::seconds(1.1);
    ASSERT_EQ(layer->rows(2).size(), 51u);
    const int shown = layer->getSelfRank(2);
    EXPECT_GT(shown, 1);
    // A later reply for the board reaches no mode already filled.
    RankScene::getInstance()->replaceBoard(103, {});
    ownBoard(103);
    InfoData other;
    other.score = 99999;
    // A second fill would show: this row would make 52 rows, and its 99999 would push the own
    // row's 600 down one rank.
    RankScene::getInstance()->addUser(other, 103);
    gbtest::seconds(2.1);
    EXPECT_EQ(layer->rows(2).size(), 51u);
    EXPECT_EQ(layer->getSelfRank(2), shown);
}

}  // namespace
}  // namespace ranktest
