// The second 8x8 puzzle: the deal table and its weighted draw, deals of three that always hold a
// piece fitting the board the move leaves, line scores, the revive's kinds and saved empty slots.
#include <algorithm>
#include <numeric>
#include <sstream>

#include "Classes/CSVParser.h"
#include "tests/Classes/plim/block/block_fixture.h"
#include "tests/support/harness.h"

namespace {

using blocktest::Block;
using blocktest::Board;
using blocktest::Piece;
using blocktest::rows;

// A deal table as the file holds it: a byte-order mark, quoted packed lists, CR LF.
std::string table(const std::vector<std::pair<int, std::vector<int>>>& bands) {
    // Each band becomes two rows, so the ids advance by two: {500, weights} gives 1,"0,500" and
    // then 2 with the weights joined by commas. The quotes keep the commas of a packed list inside
    // one field.
    std::ostringstream out;
    out << "\xEF\xBB\xBF";
    int id = 1;
    for (const auto& band : bands) {
        out << id << ",\"0," << band.first << "\"\r\n";
        out << id + 1 << ",\"";
        id += 2;
        for (std::size_t k = 0; k < band.second.size(); ++k) out << (k ? "," : "") << band.second[k];
        out << "\"\r\n";
    }
    return out.str();
}

// 26 weights, all zero but the given kinds.
std::vector<int> only(std::initializer_list<std::pair<int, int>> kinds) {
    // A kind indexes the vector unchecked, so it must lie in 0 to kKinds - 1; a kind given twice
    // keeps its last weight.
    std::vector<int> w(OneZeroConfig::kKinds, 0);
    for (const auto& k : kinds) w[k.first] = k.second;
    return w;
}

// The config is a singleton, so it is emptied before each test; otherwise a table loaded by one
// test would still be in force in the next. useTable() only writes the asset: the loading happens
// in initConfig(), called by the test or on entering the game.
class OneZero : public Block {
protected:
    void SetUp() override {
        Block::SetUp();
        OneZeroConfig::getInstance()->clear();
    }
    void useTable(const std::string& text) { device.assets.write(OneZeroConfig::kPath, text); }
    // A script of 160 values with 10 left means 150 draws. The count refers to the script set last
    // and cannot exceed its length.
    static int drawsUsed(int scripted) { return scripted - platform::testing::scriptedRandomLeft(); }
    static Piece pieceIn(OneZeroManager* g, int slot) {
        // A slot without a piece reads as -1 / -1, the same pair a saved record holds for an empty
        // slot.
        BoxNode* p = g->slotPiece(slot);
        return p ? Piece{p->getShape(), p->getAngle()} : Piece{-1, -1};
    }
};

TEST_F(OneZero, TheScoreFindsItsBandAndZeroWeightKindsNeverCome) {
    useTable(table({{500, only({{3, 1}})}, {2000, only({{5, 1}})}}));
    OneZeroConfig* config = OneZeroConfig::getInstance();
    config->initConfig();
    ASSERT_EQ(config->limits(), (std::vector<int>{500, 2000}));
    struct Case {
        int score, kind;
    };
    // A limit belongs to its own band: 500 still draws from the first, 501 from the second. Scores
    // past the last limit, such as 2001, stay in the last band. With one weight of 1 per band the
    // drawn 7 cannot influence the kind.
    for (const Case& c : {Case{0, 3}, Case{500, 3}, Case{501, 5}, Case{2000, 5}, Case{2001, 5}, Case{99999, 5}}) {
        platform::testing::scriptRandom({7});
        EXPECT_EQ(config->getIndexByScore(c.score), c.kind) << c.score;
    }
    // Weights 0, 0, 5: every draw is kind 2, r = 0 included.
    ASSERT_TRUE(config->initData({"0,100", "0,0,5"}));
    // The draws run past the total weight of 5, so values that need reducing are covered too. r =
    // 0 is the edge: a search that accepted a running sum of 0 would return kind 0, which has no
    // weight.
    for (int r = 0; r < 10; ++r) {
        platform::testing::scriptRandom({r});
        EXPECT_EQ(config->getIndexByScore(50), 2) << r;
    }
    // A band without weight, and no table at all: kind 0 without a draw.
    for (const std::vector<std::string>& packed : {std::vector<std::string>{"0,100", "0,0,0"}, std::vector<std::string>{}}) {
        ASSERT_TRUE(config->initData(packed));
        platform::testing::scriptRandom({1});
        EXPECT_EQ(config->getIndexByScore(50), 0);
        // The scripted value is still there, so the answer came without a draw. It is then
        // cleared, or it would feed the next draw made.
        EXPECT_EQ(platform::testing::scriptedRandomLeft(), 1);
        platform::testing::clearRandomScript();
    }
}

TEST_F(OneZero, AMalformedTableIsRefusedWhole) {
    std::string tooMany;
    // The loop includes kKinds itself, which gives one weight more than there are kinds.
    for (int k = 0; k <= OneZeroConfig::kKinds; ++k) tooMany += k ? ",1" : "1";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a row of one field", "1,\"0,500\"\n2\n"},
        {"a limit list of one number", "1,\"500\"\n2,\"1,2,3\"\n"},
        {"more weights than kinds", "1,\"0,500\"\n2,\"" + tooMany + "\"\n"},
        {"a negative weight", "1,\"0,500\"\n2,\"1,-4,3\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useTable(c.text);
        // A valid one-band table is loaded first, so an empty config afterwards shows that a
        // refused file also removes the table it was meant to replace.
        OneZeroConfig::getInstance()->initData({"0,1", "1"});   // something in force before
        gbtest::LogCapture log;
        OneZeroConfig::getInstance()->initConfig();
        EXPECT_TRUE(OneZeroConfig::getInstance()->empty());
        EXPECT_TRUE(log.contains("not used"));
    }
}

TEST_F(OneZero, TheSampleTableGivesEveryBandAWeightPerKind) {
    CSVParser sample(gbtest::sourceDir() + "/assets/plim/" + OneZeroConfig::kPath);
    std::vector<std::string> packed;
    // The parser returns null past the last row, which ends the loop. Column 0 is the row's id and
    // column 1 the packed list, so the lists alternate between limits and weights as initData()
    // takes them.
    for (int row = 0; sample[row]; ++row) packed.push_back(sample[row]->at(1));
    OneZeroConfig* config = OneZeroConfig::getInstance();
    ASSERT_TRUE(config->initData(packed));
    ASSERT_FALSE(config->limits().empty());
    ASSERT_EQ(config->limits().size(), config->weights().size());
    // Scores are matched to bands by upper limit, so the limits have to ascend.
    EXPECT_TRUE(std::is_sorted(config->limits().begin(), config->limits().end()));
    for (const auto& w : config->weights()) {
        EXPECT_EQ(w.size(), static_cast<std::size_t>(OneZeroConfig::kKinds));
        // A band whose weights add up to 0 would deal nothing but kind 0.
        EXPECT_GT(std::accumulate(w.begin(), w.end(), 0), 0);
    }
}

TEST_F(OneZero, ThreeNewPiecesComeOnlyAfterTheThirdDrop) {
    useTable(table({{1000000, only({{0, 1}})}}));   // singles only
    ASSERT_NE(enterOneZero(), nullptr);
    // SetUp() emptied the config and this test never calls initConfig(), so a filled config can
    // only come from entering the game.
    EXPECT_FALSE(OneZeroConfig::getInstance()->empty()) << "the manager loads the table it needs";
    for (int slot = 0; slot < 3; ++slot) ASSERT_EQ(pieceIn(zero, slot).shape, 8);
    EXPECT_EQ(zero->getmTarget(), 100000);
    drop(zero, 0, {0, 0});
    gbtest::seconds(0.5);
    // A used slot stays empty and the other pieces keep their places; nothing is dealt until all
    // three are gone.
    EXPECT_FALSE(zero->slotFull(0));
    EXPECT_TRUE(zero->slotFull(1));
    // This point lies over slot 0: the same touch picks up that slot's piece further down, once it
    // has been dealt again.
    gbtest::touchDown({118, 150});
    EXPECT_EQ(zero->heldSlot(), 0) << "an empty slot";
    gbtest::touchUp({118, 150});
    drop(zero, 1, {1, 0});
    gbtest::seconds(0.5);
    EXPECT_FALSE(zero->slotFull(1));
    EXPECT_TRUE(zero->slotFull(2));
    drop(zero, 2, {2, 0});
    gbtest::seconds(0.5);
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(zero->slotFull(slot)) << slot;
    // Three singles at 10 points each. They lie side by side in row 0 and complete no line, so no
    // line score is mixed in.
    EXPECT_EQ(zero->getmScore(), 30);
    // The preview of a held piece is one translucent cell sprite per covered cell.
    gbtest::touchDown({118, 150});
    gbtest::touchMove(fingerFor(zero, 0, zero->positionByPos({4, 4})));
    ASSERT_EQ(zero->preview().size(), 1u);
    EXPECT_EQ(zero->preview()[0]->getOpacity(), 120);
    gbtest::touchUp(fingerFor(zero, 0, zero->positionByPos({4, 4})));
    EXPECT_TRUE(zero->preview().empty());
}

TEST_F(OneZero, LinesScoreByHowManyClearAtOnce) {
    // The index is the number of lines cleared at once. Only 1 to 8 score; 0, 9 and negative
    // counts give 0.
    const int expected[] = {0, 100, 300, 800, 1500, 2500, 4000, 6000, 10000, 0};
    for (int n = 0; n <= 9; ++n) EXPECT_EQ(OneZeroManager::getScoreByRow(n), expected[n]) << n;
    EXPECT_EQ(OneZeroManager::getScoreByRow(-1), 0);
    useTable(table({{1000000, only({{0, 1}})}}));
    // The strings run from the top row down, so the last one is row 0. Its only gap is column 7,
    // which the single dropped at {7, 0} fills.
    save(rows({"........", "........", "........", "........", "........", "........", "........", "1111111."}),
         {Piece{8, 0}, Piece{-1, -1}, Piece{-1, -1}}, 1, 0, 100000);
    ASSERT_NE(enterOneZero(), nullptr);
    drop(zero, 0, {7, 0});
    gbtest::seconds(1.0);
    EXPECT_EQ(zero->getmScore(), 10 + 100);
    EXPECT_EQ(zero->occupiedCells(), 0u);
}

// One move and the deal that follows it. The single in slot 0 is the last piece left, so dropping
// it triggers a deal of three, one draw per slot; a deal in which nothing fits is drawn again.
struct DealCase {
    const char* what;
    std::vector<std::string> board;
    block::Cell drop;
    std::vector<int> script;   // values of the draws, in order
    Piece dealt;               // in every slot
    int draws;
};

TEST_F(OneZero, EveryDealHoldsAPieceThatFitsTheBoardTheMoveLeaves) {
    // Kind 8 is a vertical four, kind 9 a horizontal one: an even draw gives 8, an odd one 9.
    const DealCase cases[] = {
        {"the drawn rotation is tested",
         {"11111.1.", ".11.111.", "1.11111.", "1111111.", "111111.1", "1111.111", "11.11111", ".11.1111"},
         {0, 0}, {1, 1, 1, 0, 0, 0}, Piece{5, 1}, 6},
        {"the dropped piece's cells count",
         {"1111111.", "1111111.", "111.111.", "1111111.", "111111.1", "1111.111", "11111.11", "....1111"},
         {7, 5}, {0, 0, 0, 1, 1, 1}, Piece{5, 0}, 6},
        {"the lines it clears count",
         {"111111.1", "11111.11", "1111.111", "111.1111", "11.11111", "1.111111", ".1111111", "1111111."},
         {7, 0}, {0, 0, 0}, Piece{5, 1}, 3},
        {"nothing can fit: the deal ends after 50 draws",
         {"11111.1.", ".11.111.", "1.111111", "1111111.", "111111.1", "1111.111", "11.11111", ".11.1111"},
         {0, 0}, std::vector<int>(160, 0), Piece{5, 1}, 150},
    };
    // In the first case column 7 is free in rows 4 to 7, so three horizontals are rejected and
    // three verticals accepted: 6 draws. In the second the drop at {7, 5} splits that column,
    // leaving only the four free cells of row 0. In the third the drop completes row 0 and column
    // 7, and the first deal fits once they are cleared. In the last, 50 deals of three use 150 of
    // 160 values.
    for (const DealCase& c : cases) {
        SCOPED_TRACE(c.what);
        OneZeroConfig::getInstance()->clear();
        useTable(table({{1000000, only({{8, 1}, {9, 1}})}}));
        save(rows(c.board), {Piece{8, 0}, Piece{-1, -1}, Piece{-1, -1}}, 1, 0, 100000);
        ASSERT_NE(enterOneZero(), nullptr);
        // The script is set after entering, so that only draws made from the move onwards are
        // counted.
        platform::testing::scriptRandom(c.script);
        drop(zero, 0, c.drop);
        gbtest::seconds(0.3);
        EXPECT_EQ(drawsUsed(static_cast<int>(c.script.size())), c.draws);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(pieceIn(zero, slot).shape, c.dealt.shape) << slot;
            EXPECT_EQ(pieceIn(zero, slot).rotation, c.dealt.rotation) << slot;
        }
        platform::testing::clearRandomScript();
        gbtest::seconds(1.0);
        // Checked against the board as it stands after the move, with completed lines gone. All
        // three slots hold the same piece, so one test decides for the whole deal.
        const bool fits = block::fitsAnywhere(BoxNode::getBoxFillByData(c.dealt.shape, c.dealt.rotation),
                                              zero->occupiedCells());
        EXPECT_EQ(fits, c.draws < 150);
        EXPECT_EQ(zero->getGameState(), fits ? GAME_RUNNING : GAME_FAILED);
    }
}

TEST_F(OneZero, AReviveKeepsTheBoardAndDealsTheEasyKinds) {
    useTable(table({{1000000, only({{3, 1}})}}));
    // No horizontal four fits anywhere: the resumed game has nothing to place and fails.
    const Board b = rows({"11111.1.", ".11.111.", "1.111111", "1111111.", "111111.1", "1111.111", "11.11111", ".11.1111"});
    save(b, {Piece{5, 0}, Piece{5, 0}, Piece{-1, -1}}, 1, 420, 100000);
    ASSERT_NE(enterOneZero(), nullptr);
    gbtest::seconds(0.6);
    ASSERT_EQ(zero->getGameState(), GAME_FAILED);
    // The whole mask is compared after the revive: this puzzle frees no cells, it only replaces
    // the pieces.
    const block::Mask before = zero->occupiedCells();
    platform::testing::scriptRandom({1, 0});   // slot 1: kind 1 + 1 % 2 = 2
    zero->Resurrection();
    EXPECT_EQ(zero->getGameState(), GAME_RUNNING);
    EXPECT_EQ(zero->occupiedCells(), before);
    // The first scripted value goes to slot 1, so the single in slot 0 is dealt without a draw.
    // The table in force allows only kind 3, yet slots 0 and 1 get other kinds: the revive does
    // not go by the weights there.
    EXPECT_EQ(pieceIn(zero, 0).shape, 8);
    EXPECT_EQ(pieceIn(zero, 1).shape, 13);
    EXPECT_EQ(pieceIn(zero, 1).rotation, 0);
    EXPECT_EQ(pieceIn(zero, 2).shape, 3);
    EXPECT_EQ(static_cast<unsigned char>(savedFile()[620]), 1) << "the revived game is kept";
    EXPECT_EQ(zero->getTouchState(), TOUCH_BLOCKED);
    gbtest::seconds(0.2);
    EXPECT_EQ(zero->getTouchState(), TOUCH_OPEN);
    // The covers laid by the failure are tagged kOverlayTag plus the cell's index; none may remain
    // on the revived board.
    for (int i = 0; i < block::kCells; ++i)
        EXPECT_EQ(zero->board()->getChildByTag(OneZeroManager::kOverlayTag + i), nullptr) << i;
}

TEST_F(OneZero, ASavedEmptySlotResumesEmptyAndTheNextDealWaitsForTheOthers) {
    useTable(table({{1000000, only({{0, 1}})}}));
    Board b{};
    b[block::cellIndex(5, 5)] = 4;
    save(b, {Piece{8, 0}, Piece{-1, -1}, Piece{3, 1}}, 2, 1234, 100000);
    ASSERT_NE(enterOneZero(), nullptr);
    EXPECT_EQ(zero->getmScore(), 1234);
    EXPECT_EQ(zero->getmLevel(), 2);
    EXPECT_TRUE(zero->slotFull(0));
    EXPECT_FALSE(zero->slotFull(1));
    EXPECT_EQ(pieceIn(zero, 2).shape, 3);
    EXPECT_EQ(pieceIn(zero, 2).rotation, 1);
    drop(zero, 0, {0, 0});
    gbtest::seconds(0.5);
    EXPECT_FALSE(zero->slotFull(0));
    // Saved after the move: the used slot and the empty one as -1 / -1.
    const std::string file = savedFile();
    // Shapes start at 272 and rotations at 284 within the record, 4 bytes per slot. So 272 and 276
    // are the shapes of slots 0 and 1, 288 is the rotation of slot 1 and 280 the shape of slot 2.
    EXPECT_EQ(intAt(file, 620 + 272), -1);
    EXPECT_EQ(intAt(file, 620 + 276), -1);
    EXPECT_EQ(intAt(file, 620 + 288), -1);
    EXPECT_EQ(intAt(file, 620 + 280), 3);
    drop(zero, 2, {3, 3});
    gbtest::seconds(0.5);
    // Slot 1 was empty from the start, so two drops were enough to empty all three slots and bring
    // the next deal.
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(pieceIn(zero, slot).shape, 8) << slot;
    // A record with no piece at all is no game to resume.
    save(b, {Piece{-1, -1}, Piece{-1, -1}, Piece{-1, -1}}, 2, 1234, 100000);
    ASSERT_NE(enterOneZero(), nullptr);
    EXPECT_EQ(zero->getmScore(), 0);
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(zero->slotFull(slot)) << slot;
}

}  // namespace
