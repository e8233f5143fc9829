// The ranking page on small layout fixtures: countdown, tabs, lists built five rows a frame, row
// nodes, the claim, the start button and what a closed page leaves.
#include <fstream>
#include <iterator>
#include <limits>

#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/ktMenu.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/ext/TableView.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/rank/rank_fixture.h"

namespace ranktest {
namespace {

// Fixture for the page tests: it supplies the layout and pictures and enters an empty scene to
// hold the page. The helpers look nodes up by name on each call and allow for a missing page, so
// they also work before it opens and after it closes.
class Page : public Rank {
protected:
    void SetUp() override {
        // Comes first, because the device and game state used below are prepared by the base
        // fixture.
        Rank::SetUp();
        const std::string layout = layoutOf("page", {"node", "node/jingdian", "B:node/jingdian/lv", "node/jingdian/huang",
                                                     "node/xinxin", "B:node/xinxin/lv", "node/xinxin/huang", "word2_2",
                                                     "B:Button_Start@150,150", "B:Button_Cha@600,1000"});
        // Both file names get the same layout, so the tests do not depend on which one the page
        // loads.
        device.assets.write("animation/RankPage_Y.csb", layout);
        device.assets.write("animation/RankPage_Z.csb", layout);
        for (const char* name : {"animation/Rank/weidenglu.png", "animation/Rank/1.png", "animation/Rank/2.png",
                                 "animation/Rank/huafei1.png", "animation/Rank/huafei2.png", "animation/Rank/liqu.png",
                                 "animation/Rank/ui_phb_02.png", "animation/Rank/line.png"})
            device.assets.write(name, gbtest::pngHeader(40, 40));
        gbtest::enterScene(engine::Scene::create());
    }
    static engine::Node* page() { return gbtest::findNode("ranklay"); }
    // Index 0 is layer1, the tab of board 101, and any other index is layer2, the tab of 102. Null
    // when no page is open.
    static engine::Node* tab(int i) { return page() ? page()->getChildByName(i == 0 ? "layer1" : "layer2") : nullptr; }
    // Null while a tab has no list yet, as when its board is still loading.
    static engine::ext::ScrollView* list(int i) {
        return tab(i) ? dynamic_cast<engine::ext::ScrollView*>(tab(i)->getChildByName("sview")) : nullptr;
    }
    static std::string countdown() {
        auto* label = page() ? dynamic_cast<engine::Label*>(page()->getChildByName("countdown")) : nullptr;
        // "(none)" keeps a missing page or label apart from a label with empty text.
        return label ? label->getString() : "(none)";
    }
    // Puts n rows on a board with scores falling from 999 and no rank set. The player's row is
    // added last whatever its score, and an ownRank of 0 leaves it out.
    static void fill(int type, int n, int ownRank = 0, int ownScore = 0) {
        std::vector<InfoData> rows;
        for (int i = 1; i <= n; ++i) {
            InfoData r;
            r.name = "p" + std::to_string(i);
            r.score = 1000 - i;
            rows.push_back(r);
        }
        if (ownRank) {
            InfoData own;
            own.isSelf = true;
            own.name = "me";
            own.rank = ownRank;
            own.score = ownScore;
            rows.push_back(own);
        }
        RankScene::getInstance()->replaceBoard(type, rows);
    }
    // The texts and pictures of a row node.
    static std::vector<std::string> partsOf(engine::Node* row) {
        std::vector<std::string> parts;
        // The parts follow the order of the children, so a comparison also fixes the order in
        // which a row is put together. Children that are neither label nor sprite are skipped.
        for (engine::Node* child : row->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) parts.push_back("text " + label->getString());
            else if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
                // Keeps the file name only. Without a slash rfind gives npos, and npos + 1 is 0,
                // so the whole path remains.
                const std::string path = sprite->getTexture() ? sprite->getTexture()->getSourceFile() : "";
                parts.push_back("picture " + path.substr(path.rfind('/') + 1));
            }
        }
        return parts;
    }
};

constexpr std::int64_t kUtc8Midnight = minitest::kDay * 86400 + 16 * 3600;   // 00:00 UTC+8

TEST_F(Page, TheCountdownReadsTheClockAndShowsZero) {
    platform::testing::setWallSeconds(kUtc8Midnight - 1);
    RankScene::getInstance()->rankMainPage(101);
    // One second before midnight. The last figure starts at 99 when the page opens.
    EXPECT_EQ(countdown(), "00:00:01:99");
    gbtest::frames(1);
    platform::testing::setWallSeconds(kUtc8Midnight);
    gbtest::frames(2);
    // Only the first nine characters are compared, as the two digits after them change from frame
    // to frame.
    EXPECT_EQ(countdown().substr(0, 9), "00:00:00:");
    platform::testing::setWallSeconds(kUtc8Midnight + 1);
    gbtest::frames(2);
    // One second into the new day leaves 86400 - 1 = 86399 s, which is 23:59:59.
    EXPECT_EQ(countdown().substr(0, 9), "23:59:59:");
    // Ten real minutes later the figure agrees with the clock, not with a count of ticks.
    platform::testing::setWallSeconds(kUtc8Midnight + 601);
    gbtest::frames(2);
    // 86400 - 601 = 85799 s, which is 23:49:59, although only two frames have run since the last
    // check.
    EXPECT_EQ(countdown().substr(0, 9), "23:49:59:");
    page()->removeFromParent();
    platform::testing::setWallSeconds(kUtc8Midnight);
    RankScene::getInstance()->rankMainPage(101);
    // Opened exactly at midnight the page shows a full day, whereas the page that ran into
    // midnight showed zero at the same second.
    EXPECT_EQ(countdown(), "24:00:00:99");
}

TEST_F(Page, ListsFiftyRowsFiveAFrame) {
    // Ten rows more than the list shows, so that the limit of 50 comes into play.
    fill(101, 60);
    RankScene::getInstance()->rankMainPage(101);
    engine::ext::ScrollView* view = list(0);
    ASSERT_NE(view, nullptr);
    // 50 rows of 103 make 5150, and 13 more give 5163. With the offset of -4773 the content's top
    // edge sits at 390, so the list opens at its first row.
    EXPECT_FLOAT_EQ(view->getContentSize().height, 5163);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -4773);
    gbtest::frames(1);
    // At most two batches of five: one may be added on opening and one in the frame that has just
    // run.
    EXPECT_LE(view->getContainer()->getChildrenCount(), 10u);
    // Twelve frames of five rows are enough for all 50.
    gbtest::frames(12);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 50u);
    engine::Node* first = view->getContainer()->getChildByTag(1);
    ASSERT_NE(first, nullptr);
    // Row 1 is at the top, and y grows upwards: 49.5 * 103 + 3 = 5101.5 is its centre, with 49
    // rows below it.
    EXPECT_FLOAT_EQ(first->getPositionY(), 49.5f * 103 + 3);
    EXPECT_TRUE(tab(0)->isVisible());
    EXPECT_FALSE(tab(1)->isVisible());   // board 102 is still loading
    EXPECT_NE(tab(1)->getChildByName("tip"), nullptr);
    // Filling the board is all it takes. The open page notices the rows by itself, removes the tip
    // and builds the list.
    fill(102, 2);
    gbtest::seconds(0.3);
    EXPECT_EQ(tab(1)->getChildByName("tip"), nullptr);
    ASSERT_NE(list(1), nullptr);
}

// An avatar texture made in memory, as the download makes one; the caller holds it.
engine::Texture* memoryTexture(unsigned size) {
    auto* image = new engine::Image();
    const std::string png = gbtest::pngHeader(size, size);
    image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size());
    auto* texture = new engine::Texture();
    texture->initWithImage(image);
    // The texture has been made by now, so this function gives up its image. The texture goes out
    // with the reference from new, which the caller must release.
    image->release();
    return texture;
}

// Follows the names "touxiang" and "pic" down from a row. Any missing step gives null, and so does
// a row that does not exist.
engine::Texture* avatarOf(engine::Node* row) {
    engine::Node* face = row ? row->getChildByName("touxiang") : nullptr;
    auto* pic = face ? dynamic_cast<engine::Sprite*>(face->getChildByName("pic")) : nullptr;
    return pic ? pic->getTexture() : nullptr;
}

TEST_F(Page, LateAvatarsLandInTheirRowsAlsoAfterTheListIsBuiltAgain) {
    fill(101, 60, 57, 10);
    RankScene* rank = RankScene::getInstance();
    rank->rankMainPage(101);
    gbtest::frames(12);
    engine::Texture* late = memoryTexture(9);
    // Places count from 1 here, as the row tags do, while listMark counts from 0: place 2 is tag 2
    // and mark 1.
    rank->getUserData(2, 101)->setIcon(late);
    rank->getUserData(101)->setIcon(late);   // the player's row, ranked beyond the list
    // The rows were built without pictures, so the page needs time to notice the new avatars and
    // add them.
    gbtest::seconds(1.1);
    EXPECT_EQ(avatarOf(list(0)->getContainer()->getChildByTag(2)), late);
    EXPECT_EQ(avatarOf(tab(0)->getChildByName("ziji")), late);
    // Row 1 was given no avatar, so the picture must not have spread to its neighbour.
    EXPECT_NE(avatarOf(list(0)->getContainer()->getChildByTag(1)), late);
    // Opened again on a refilled board: the marks start over, so a late avatar is shown again.
    page()->removeFromParent();
    fill(101, 60, 57, 10);
    rank->rankMainPage(101);
    gbtest::frames(12);
    // The first opening had set this mark. If it survived the reopening, the row would count as
    // done and its new avatar would not be shown.
    EXPECT_FALSE(rank->listMark(101, 1));
    rank->getUserData(2, 101)->setIcon(late);
    gbtest::seconds(1.1);
    EXPECT_TRUE(rank->listMark(101, 1));
    EXPECT_EQ(avatarOf(list(0)->getContainer()->getChildByTag(2)), late);
    // Released last, because the comparisons above need the pointer to stay valid.
    late->release();
}

TEST_F(Page, RowNodesShowBadgesPrizesAndCutNames) {
    RankScene* rank = RankScene::getInstance();
    InfoData row;
    row.rank = 2;
    row.score = 0;
    row.total = "T";
    row.name = "abcdefghijkl";
    // With score 0 the row shows the weidenglu picture and the prize text T. With score 5, below,
    // both give way to pictures numbered by the rank.
    EXPECT_EQ(partsOf(rank->rankBanner(row, RankScene::kListRow, 101)),
              (std::vector<std::string>{"picture ui_phb_02.png", "picture weidenglu.png", "text abcdefghij", "text 0",
                                        "text T"}));
    row.score = 5;
    EXPECT_EQ(partsOf(rank->rankBanner(row, RankScene::kListRow, 101)),
              (std::vector<std::string>{"picture ui_phb_02.png", "picture 2.png", "text abcdefghij", "text 5",
                                        "picture huafei2.png"}));
    // Names are cut to 10 bytes, never inside a UTF-8 character: five of two bytes fit exactly,
    // three of three bytes make 9, and after nine letters a three-byte character no longer fits
    // and is dropped whole.
    const struct {
        std::string name, shown;
    } names[] = {{"abcdefghijkl", "abcdefghij"},
                 {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
                 {"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"},
                 {"abcdefghi\xE4\xB8\xAD", "abcdefghi"}, {"short", "short"}};
    for (const auto& n : names) EXPECT_EQ(RankScene::shownName(n.name), n.shown);
}

// The badge a row node shows: its number label, else the picture's file.
std::string badgeOf(engine::Node* row) {
    if (!row) return "(no row)";
    if (auto* label = dynamic_cast<engine::Label*>(row->getChildByName("rank"))) return label->getString();
    // Means just that there is no number label; it does not prove that a picture is present.
    return "picture";
}

TEST_F(Page, EveryRowShowsItsPlaceThePlayersRowToo) {
    // Six others and the player, whom the server ranks 57th, fifth on this board.
    std::vector<InfoData> rows;
    for (int score : {90, 80, 70, 60, 40, 30}) {
        InfoData r;
        r.name = "p" + std::to_string(score);
        // The ranks are 10, 20, 30, 40, 60 and 70, so none equals the row's place and a badge
        // taken from the rank would show.
        r.rank = 100 - score;
        r.score = score;
        rows.push_back(r);
    }
    InfoData me;
    me.isSelf = true;
    me.name = "me";
    me.rank = 57;
    // Between 60 and 40, so the player belongs in fifth place although the row is added last: the
    // board has to sort.
    me.score = 50;
    rows.push_back(me);
    RankScene::getInstance()->replaceBoard(101, rows);
    RankScene::getInstance()->rankMainPage(101);
    gbtest::frames(3);
    std::vector<std::string> badges;
    // Starts at tag 4, the first place whose badge is compared as a number.
    for (int tag = 4; tag <= 7; ++tag) badges.push_back(badgeOf(list(0)->getContainer()->getChildByTag(tag)));
    EXPECT_EQ(badges, (std::vector<std::string>{"4", "5", "6", "7"}));
    // The player's separate row shows the place on this board, 5, and not the server's 57.
    EXPECT_EQ(badgeOf(tab(0)->getChildByName("ziji")), "5");
}

TEST_F(Page, AClaimPaysTheFirstTierWhateverTheRankOnceAndSavesThePeriod) {
    NetWork* net = NetWork::getInstance();
    GameData* data = GameData::getInstance();
    recordsetup::setDiamonds(data, 100);
    // Rank 14 lies in neither "3" nor "10": the server sent the tiers, so the first one is paid.
    ASSERT_EQ(net->parseRankData(boardReply({{"14", "50", "me", kImei}}, listRows(3),
                                            "\"award\":\"3,10\",\"awardCount\":\"30,10\",\"topDt\":\"20261228\""),
                                 101),
              1);
    // Without a pending reward there would be no claim button to look for below.
    ASSERT_TRUE(net->reward(101)._reward);
    RankScene::getInstance()->rankMainPage(101);
    engine::Node* own = tab(0)->getChildByName("ziji");
    ASSERT_NE(own, nullptr);
    auto* claim = dynamic_cast<ktMenu*>(own->getChildByName("liqu"));
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(tapOn(claim->item()));
    gbtest::frames(1);
    // 100 + 30: the count paired with the first tier, 3, is paid, not the 10 of the second.
    EXPECT_EQ(data->diamonds(), 130);
    // The button goes with the claim, so a second tap has nothing to hit.
    EXPECT_EQ(own->getChildByName("liqu"), nullptr);
    EXPECT_FALSE(net->reward(101)._reward);
    // Read back from the written file, which shows that the claim saved the period at once. The
    // size check keeps the four bytes at 3424 within range.
    const std::string bytes = device.writable.read("savadata.dat");
    ASSERT_EQ(bytes.size(), GameData::kBlockSize);
    EXPECT_EQ(bytes.substr(3424, 4), std::string("\x6C\x29\x35\x01", 4));   // 20261228, little-endian
    // The same period again: nothing pending, nothing paid.
    net->parseRankData(boardReply({{"3", "50", "me", kImei}}, {}, "\"award\":\"9\",\"awardCount\":\"30\",\"topDt\":\"20261228\""), 101);
    // The saved period equals the reply's topDt, so its tier of 30 does not become pending again.
    EXPECT_FALSE(net->reward(101)._reward);
}

TEST_F(Page, AClaimCreditStopsAtTheLargestBalance) {
    GameData* data = GameData::getInstance();
    // There is room for 10 more, and the claim is worth 500.
    recordsetup::setDiamonds(data, std::numeric_limits<int>::max() - 10);
    NetWork::getInstance()->parseRankData(
        boardReply({{"1", "50", "me", kImei}}, {}, "\"award\":\"1\",\"awardCount\":\"500\",\"topDt\":\"4\""), 101);
    RankScene::getInstance()->rankMainPage(101);
    auto* claim = dynamic_cast<ktMenu*>(tab(0)->getChildByName("ziji")->getChildByName("liqu"));
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(tapOn(claim->item()));
    // The sum would overflow an int; the balance stops at the maximum and the rest of the 500 is
    // lost.
    EXPECT_EQ(data->diamonds(), std::numeric_limits<int>::max());
}

TEST_F(Page, AFirstTierClaimPaysItsCount) {
    GameData* data = GameData::getInstance();
    recordsetup::setDiamonds(data, 1);
    NetWork::getInstance()->parseRankData(
        boardReply({{"4", "50", "me", kImei}}, {}, "\"award\":\"9\",\"awardCount\":\"30\",\"topDt\":\"3\""), 101);
    RankScene::getInstance()->rankMainPage(101);
    auto* claim = dynamic_cast<ktMenu*>(tab(0)->getChildByName("ziji")->getChildByName("liqu"));
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(tapOn(claim->item()));
    // 1 + 30. Rank 4 is not the tier's number, 9, and the count is paid all the same.
    EXPECT_EQ(data->diamonds(), 31);
    // The period of the reply is now the claimed one for board 101, which is what blocks a repeat.
    EXPECT_EQ(data->rankRewardTopDt[0], 3);
}

TEST_F(Page, StartLaunchesTheSelectedTabsGame) {
    int hosts = 0, tetris = 0;
    // The two games start through different registrations: kStart through a factory for its host,
    // kTetris through one that makes the scene itself. Each counts its launches.
    GameScene::registerFactory(GameData::kStart, [&hosts] {
        ++hosts;
        return minitest::ScriptedManage::create();
    });
    GameScene::registerSceneFactory(GameData::kTetris, [&tetris] {
        ++tetris;
        return engine::Scene::create();
    });
    RankScene* rank = RankScene::getInstance();
    platform::testing::setWallSeconds(minitest::kNoon + 5);
    // 103 selects neither tab. Start then notes the time but launches nothing, and the page stays
    // open.
    rank->rankMainPage(103);
    EXPECT_FALSE(tab(0)->isVisible());
    EXPECT_FALSE(tab(1)->isVisible());
    ASSERT_TRUE(tapOn(gbtest::findNode("Button_Start")));
    gbtest::frames(2);
    EXPECT_EQ(GameData::getInstance()->gameStartTime, minitest::kNoon + 5);
    EXPECT_EQ(hosts + tetris, 0);
    ASSERT_NE(page(), nullptr);
    // The tab buttons select; start from 102 runs the host, from 101 the 10x20 scene.
    ASSERT_TRUE(tapOn(gbtest::findNode("xinxin")->getChildByName("lv")));
    EXPECT_EQ(rank->currentTab(), 102);
    EXPECT_TRUE(tab(1)->isVisible());
    ASSERT_TRUE(tapOn(gbtest::findNode("Button_Start")));
    gbtest::frames(3);
    EXPECT_EQ(GameData::getInstance()->gameType, GameData::kStart);
    EXPECT_EQ(hosts, 1);
    // The launch has changed the running scene, so the page needs a fresh one for the second
    // round.
    gbtest::enterScene(engine::Scene::create());
    rank->rankMainPage(101);
    ASSERT_TRUE(tapOn(gbtest::findNode("Button_Start")));
    gbtest::frames(3);
    // Opening on 101 is enough to select its game; no tab has to be tapped.
    EXPECT_EQ(GameData::getInstance()->gameType, GameData::kTetris);
    EXPECT_EQ(tetris, 1);
}

TEST_F(Page, AClosedPageLeavesNoRowsAndAvatarsLiveWithTheirRows) {
    fill(101, 3, 57, 10);
    engine::Texture* texture = memoryTexture(8);
    RankScene::getInstance()->getUserData(1, 101)->setIcon(texture);
    texture->release();   // the row holds it now
    // One reference, the row's, is the figure to return to once the page has closed.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    RankScene::getInstance()->rankMainPage(101);
    gbtest::frames(3);
    EXPECT_GT(texture->getReferenceCount(), 1u);   // the row node's sprite shows it
    // The avatar was there before the page opened, so the row is marked as soon as it is built.
    // Mark 0 belongs to place 1.
    EXPECT_TRUE(RankScene::getInstance()->listMark(101, 0));
    gbtest::seconds(1.2);   // the close button comes after 1 s
    ASSERT_TRUE(tapOn(gbtest::findNode("Button_Cha")));
    gbtest::frames(2);
    EXPECT_EQ(page(), nullptr);
    // No list is left alive anywhere, neither in the scene nor held by the page's owner.
    EXPECT_EQ(engine::ledger::count<engine::ext::ScrollView>(), 0u);
    // The sprite's reference has gone with the page, while the row keeps its own: avatars outlive
    // the page but not the board.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    const std::size_t textures = engine::ledger::count<engine::Texture>();
    RankScene::getInstance()->cleanInfoData(101);
    // Cleaning the board drops the last reference, so the pointer may no longer be used. The count
    // of live textures shows the release instead.
    EXPECT_EQ(engine::ledger::count<engine::Texture>(), textures - 1);
}

}  // namespace
}  // namespace ranktest
