// The life of an 8x8 puzzle game: a new game and its save, the deal, a level-up with its bonus
// clear and offer, failure, the host's revive, resuming in a fresh process, and saved records
// that cannot be resumed.
#include <algorithm>

#include "Classes/minigame/GameScene.h"
#include "Classes/plim/block/BlockBoard.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/block/block_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

using blocktest::Block;
using blocktest::Board;
using blocktest::Piece;
using blocktest::rows;

// Offsets within the record, as the tests below read them: hasSave in byte 0, the 64 cells from 4
// on at 4 bytes each, then level at 260 (4 + 64 * 4), score at 264, target at 268, three shapes
// from 272 and three rotations from 284.
constexpr std::size_t kRecord = 620;   // _onezerodata in the file

// Filled where (col + row) is odd, plus the diagonal: 40 cells, no full line, no 2x2 square free.
Board checkerAndDiagonal() {
    // The odd squares give 32 cells and the diagonal adds 8 even ones. The 24 free cells touch
    // only at corners, so a single still fits but nothing wider does. Kinds stay within 1 to 7,
    // because 0 means a free cell.
    Board b{};
    for (int i = 0; i < block::kCells; ++i) b[i] = ((i / 8 + i % 8) % 2 || i / 8 == i % 8) ? 1 + i % 7 : 0;
    return b;
}

// Counts what is on screen, not what the game holds: a cell's sprite is tagged with its index, 0
// to 63, and hidden ones are left out. It can differ from occupiedCells() while a clear is still
// being shown.
int cellSpriteCount(GameManage* g) {
    int n = 0;
    for (engine::Node* child : g->board()->getChildren())
        if (child->getTag() >= 0 && child->getTag() < block::kCells && child->isVisible()) ++n;
    return n;
}

// Fixture for the first puzzle's rounds. The ad layer is started only by the tests that check the
// level-up offer.
class Rounds : public Block {
protected:
    // The ad layer with the level-win interstitial from level 2 on, loaded.
    void startLevelWinAd() {
        static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // ad statistics; lives for the process
        // Each request gets an empty reply, so the statistics calls have somewhere local to go.
        server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
        std::string base = server->url("/");
        // url("/") ends in a slash, and the setting is stored without it. It is set before init(),
        // so the ad layer finds the local address when it starts.
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
        device.assets.write(
            "ConfigAD.xml",
            "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
            "<placement type=\"plaque\" code=\"c-plaque\" priority=\"0\"/></adsource></adsources><adpositions>"
            "<adposition name=\"level_win\" type=\"plaque\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" "
            "rate=\"100\"><extraparam startLevel=\"2\" intervalLevel=\"1\"/></adposition>"
            "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>");
        zelto::ad::ADManager::init();
        // Loading takes some frames. Without this wait a test could find no offer merely because
        // the ad was not ready yet.
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("level_win", "plaque"); },
                                      std::chrono::seconds(5), [] { gbtest::frames(1); }));
    }
    // "level_win" is the only position configured: any open is its.
    static bool levelWinOpened() { return !gbtest::journalOf("com/libAD/ADManagerNative", "openAd").empty(); }
};

TEST_F(Rounds, ANewGameStartsAtLevelOneAndIsSavedAtOnceButNotUnderTheGuide) {
    struct Case {
        bool guide;
        int hasSave;
    };
    // hasSave is reset on each pass, so the second one neither resumes nor inherits the game the
    // first has saved.
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.guide ? "guide" : "no guide");
        GameData::getInstance()->onezeroData.guideDone = c.guide ? 0 : 1;
        GameData::getInstance()->onezeroData.hasSave = 0;
        ASSERT_NE(enterBlock(), nullptr);
        EXPECT_EQ(game->mLevel, 1);
        EXPECT_EQ(game->mScore, 0);
        EXPECT_EQ(game->mTarget, 300);
        for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(game->slotFull(slot));
        const std::string file = savedFile();
        ASSERT_EQ(file.size(), GameData::kBlockSize);
        EXPECT_EQ(static_cast<unsigned char>(file[kRecord]), c.hasSave);
        // Under the guide no game is stored, so there are no level, target or pieces to compare.
        if (!c.hasSave) continue;
        EXPECT_EQ(intAt(file, kRecord + 260), 1);
        EXPECT_EQ(intAt(file, kRecord + 268), 300);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(intAt(file, kRecord + 272 + 4 * slot), game->slotPiece(slot)->getShape());
            EXPECT_EQ(intAt(file, kRecord + 284 + 4 * slot), game->slotPiece(slot)->getAngle());
        }
    }
}

TEST_F(Rounds, TheDealDrawsShapeThenRotationAndClosesUpToTheLeft) {
    // Shapes 2 and 8 draw no rotation, 5 and 9 one of two, the rest one of four.
    platform::testing::scriptRandom({2, 15, 3, 7, 6});
    ASSERT_NE(enterBlock(), nullptr);
    // Five values make three pieces: 2 is shape 2 without a rotation; 15 becomes shape 5 and the 3
    // after it rotation 1 (3 % 2); 7 is shape 7 and the 6 rotation 2 (6 % 4). A rotation drawn for
    // shape 2 would shift all that follows.
    EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0);
    const Piece expected[3] = {{2, 0}, {5, 1}, {7, 2}};
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(game->slotPiece(slot)->getShape(), expected[slot].shape) << slot;
        EXPECT_EQ(game->slotPiece(slot)->getAngle(), expected[slot].rotation) << slot;
    }
    // Placing slot 0 moves the others left and deals one at the right-hand end.
    platform::testing::scriptRandom({8});
    drop(game, 0, {3, 3});
    gbtest::seconds(0.5);
    // Here a used slot is refilled at once: shapes 5 and 7 move from slots 1 and 2 to 0 and 1, and
    // the scripted 8 becomes the new piece in slot 2.
    EXPECT_EQ(game->slotPiece(0)->getShape(), 5);
    EXPECT_EQ(game->slotPiece(1)->getShape(), 7);
    EXPECT_EQ(game->slotPiece(2)->getShape(), 8);
    for (int slot = 0; slot < 3; ++slot) {
        const engine::Vec2 at = game->slotPiece(slot)->getPosition();
        // The resting place depends on the piece as well as the slot, so it is computed from the
        // piece now in the slot. A piece that changed its index but not its position would fail
        // here.
        const engine::Vec2 rest = game->slotPiece(slot)->getCenterAnPointX(game->slotPoint(slot));
        EXPECT_NEAR(at.x, rest.x, 0.01) << slot;
        EXPECT_NEAR(at.y, rest.y, 0.01) << slot;
    }
}

TEST_F(Rounds, ReachingTheTargetRaisesTheLevelAndClearsFourCellsOneByOne) {
    startLevelWinAd();
    // Drops the calls recorded while the ad was loading, so that an openAd found later belongs to
    // the level-up.
    gbtest::clearJournal();
    Board b{};
    for (int col = 0; col < 5; ++col) b[block::cellIndex(col, 5)] = 3;   // five cells, no line
    // The score starts 10 short of the target, so the single's 10 points land exactly on 300:
    // reaching the target is enough, it need not be passed.
    save(b, {Piece{8, 0}, Piece{8, 0}, Piece{8, 0}}, 1, 290, 300);
    GameData::getInstance()->skipLevelAd = false;
    ASSERT_NE(enterBlock(), nullptr);
    clearSounds();
    drop(game, 0, {0, 0});   // +10: 300
    int waited = 0;
    while (game->mLevel == 1 && waited++ < 60) gbtest::frames(1);
    ASSERT_EQ(game->mLevel, 2);
    // The target rises by 1000 with the level, from 300 to 1300.
    EXPECT_EQ(game->mTarget, 1300);
    EXPECT_TRUE(played("video/levelup.mp3"));
    EXPECT_EQ(game->getTouchState(), TOUCH_BLOCKED);
    clearSounds();
    // The bonus starts 1.0 s later: all four cells are free at once, their sprites go 0.25 s apart.
    waited = 0;
    while (blocktest::filledCount(game->occupiedCells()) == 6 && waited++ < 90) gbtest::frames(1);
    // Five saved cells and the placed one make 6; the bonus takes four of them in a single step,
    // which leaves 2.
    EXPECT_EQ(blocktest::filledCount(game->occupiedCells()), 2);
    EXPECT_NEAR(waited * gbtest::kFrame, 1.0, 3 * gbtest::kFrame);
    std::vector<int> sprites;
    std::vector<std::size_t> soundCounts;
    // The first 0.1 s puts the samples between the removals: they fall at about 0.1, 0.35, 0.6 and
    // 0.85 s, while sprites go at 0, 0.25, 0.5 and 0.75 s. Each sample therefore sees one sprite
    // fewer and one sound more.
    for (double t : {0.1, 0.25, 0.25, 0.25}) {
        gbtest::seconds(t);
        sprites.push_back(cellSpriteCount(game));
        soundCounts.push_back(sounds().size());
    }
    EXPECT_EQ(sprites, (std::vector<int>{5, 4, 3, 2}));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"video/levelupbegin0.mp3", "video/levelupbegin1.mp3",
                                                  "video/levelupbegin2.mp3", "video/levelupend.mp3"}));
    EXPECT_EQ(soundCounts, (std::vector<std::size_t>{1, 2, 3, 4}));
    EXPECT_EQ(game->getTouchState(), TOUCH_BLOCKED);
    // The samples took 0.85 s, so this brings the time to 1.65 s, just past the 1.5 s for which
    // touches stay blocked.
    gbtest::seconds(0.8);   // 1.5 s after the bonus started
    EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    ASSERT_TRUE(gbtest::waitUntil([] { return levelWinOpened(); }, std::chrono::seconds(5), [] { gbtest::frames(1); }));
    EXPECT_FALSE(GameData::getInstance()->skipLevelAd);
    // The settled level is kept.
    EXPECT_EQ(intAt(savedFile(), kRecord + 260), 2);
    EXPECT_EQ(intAt(savedFile(), kRecord + 268), 1300);
}

TEST_F(Rounds, ALevelUpOpensNoOfferWhileTheOfferIsSkipped) {
    startLevelWinAd();
    gbtest::clearJournal();
    Board b{};
    // Fewer cells than the bonus wants to clear: it has to stop at the two there are and still
    // hand control back.
    b[block::cellIndex(5, 5)] = 2;   // with the placed single: two cells, both go
    save(b, {Piece{8, 0}, Piece{8, 0}, Piece{8, 0}}, 1, 290, 300);
    ASSERT_NE(enterBlock(), nullptr);
    GameData::getInstance()->skipLevelAd = true;
    drop(game, 0, {0, 0});
    // Long enough for the 1.0 s before the bonus and the 1.5 s it lasts.
    gbtest::seconds(3.0);
    EXPECT_EQ(game->mLevel, 2);
    EXPECT_EQ(game->occupiedCells(), 0u);
    EXPECT_EQ(cellSpriteCount(game), 0);
    EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    // An offer would open some frames after the bonus, so its absence is only checked after a
    // further wait.
    gbtest::frames(30);
    EXPECT_FALSE(levelWinOpened());
    EXPECT_FALSE(GameData::getInstance()->skipLevelAd) << "cleared after the check";
}

TEST_F(Rounds, AMoveAfterWhichNothingFitsFailsAndForgetsTheSaveAtOnce) {
    Board b{};
    // A chessboard of 32 filled cells with {0, 0} free. Any 2x2 square covers two filled cells, so
    // once the single is placed neither the remaining squares nor the refill can go anywhere.
    for (int i = 0; i < block::kCells; ++i) b[i] = (i / 8 + i % 8) % 2 ? 1 : 0;
    save(b, {Piece{8, 0}, Piece{2, 0}, Piece{2, 0}});
    ASSERT_NE(enterBlock(), nullptr);
    platform::testing::scriptRandom({2});   // the refill is a square too
    drop(game, 0, {0, 0});
    // Reads the file after each frame to catch the moment the verdict is saved; the times below
    // count from there.
    int waited = 0;
    while (static_cast<unsigned char>(savedFile()[kRecord]) != 0 && waited++ < 60) gbtest::frames(1);
    ASSERT_EQ(static_cast<unsigned char>(savedFile()[kRecord]), 0) << "hasSave cleared with the verdict";
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    // The two checks bracket the change: the game still runs 0.4 s after the save was cleared and
    // has failed by 0.5 s.
    gbtest::seconds(0.2 + 0.2);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING) << "not before 0.24 s into the failure";
    gbtest::seconds(0.1);
    EXPECT_EQ(game->gameState, BaseManage::FAILED);
    // The failure covers every filled cell.
    int covers = 0;
    for (int i = 0; i < block::kCells; ++i) covers += game->board()->getChildByTag(GameManage::kOverlayTag + i) != nullptr;
    // The 32 cells of the chessboard and the single just placed.
    EXPECT_EQ(covers, 33);
}

TEST_F(Rounds, AResumedGameWithNothingToPlaceFailsAndTheHostsReviveClearsSixCells) {
    // No 2x2 square is free on this board, so the game fails on resuming, without a move being
    // made.
    save(checkerAndDiagonal(), {Piece{2, 0}, Piece{2, 0}, Piece{2, 0}}, 3, 700, 2300);
    recordsetup::setDiamonds(GameData::getInstance(), 10);
    ASSERT_NE(enterBlock(), nullptr);
    gbtest::seconds(1.0);
    ASSERT_EQ(game->gameState, BaseManage::FAILED);
    EXPECT_EQ(static_cast<unsigned char>(savedFile()[kRecord]), 0);
    ASSERT_NE(page("faildlayer"), nullptr);
    // Continue for 10 diamonds.
    platform::testing::scriptRandom({0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(tapButton(page("faildlayer"), "Button_jxtg"));
    EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    // Six of the 40 cells are freed as soon as the button is tapped, although touches stay blocked
    // for about another 1.5 s.
    EXPECT_EQ(blocktest::filledCount(game->occupiedCells()), 34);
    EXPECT_EQ(game->slotPiece(1)->getShape(), 8);
    for (int i = 0; i < block::kCells; ++i)
        EXPECT_EQ(game->board()->getChildByTag(GameManage::kOverlayTag + i), nullptr) << i;
    // The revived game is on disk at once, with the diamonds spent.
    const std::string file = savedFile();
    EXPECT_EQ(static_cast<unsigned char>(file[kRecord]), 1);
    EXPECT_EQ(intAt(file, 3336), 0);
    int free = 0;
    // A stored 0 is a free cell: 64 cells less the 34 still filled leaves 30.
    for (int i = 0; i < block::kCells; ++i) free += intAt(file, kRecord + 4 + 4 * i) == 0;
    EXPECT_EQ(free, 30);
    gbtest::seconds(1.4);
    EXPECT_EQ(game->getTouchState(), TOUCH_BLOCKED);
    gbtest::seconds(0.2);
    EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    EXPECT_EQ(cellSpriteCount(game), 34);
}

TEST_F(Rounds, AFreshProcessResumesBoardPiecesLevelAndScore) {
    // The test runs in two processes. The first takes the path below this block, saves a game and
    // starts the second, which enters here, loads the file and checks what came back.
    if (gbtest::Device::isRerun()) {
        GameData::getInstance()->dataLoad();
        ASSERT_NE(enterBlock(), nullptr);
        EXPECT_EQ(game->mLevel, 4);
        EXPECT_EQ(game->mScore, 3210 + 10);
        EXPECT_EQ(game->mTarget, 3300);
        EXPECT_EQ(game->kindAt(6, 1), 3);
        EXPECT_EQ(game->kindAt(2, 6), 10);
        EXPECT_EQ(game->kindAt(0, 0), 9);   // the placed single, shape 8
        EXPECT_EQ(blocktest::filledCount(game->occupiedCells()), 3);
        // The first process used the single in slot 0, so the other two pieces have moved left and
        // the piece dealt after the move, {5, 1}, is last.
        const Piece expected[3] = {{4, 3}, {7, 1}, {5, 1}};
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(game->slotPiece(slot)->getShape(), expected[slot].shape) << slot;
            EXPECT_EQ(game->slotPiece(slot)->getAngle(), expected[slot].rotation) << slot;
        }
        return;
    }
    Board b{};
    b[block::cellIndex(6, 1)] = 3;
    b[block::cellIndex(2, 6)] = 10;
    save(b, {Piece{8, 0}, Piece{4, 3}, Piece{7, 1}}, 4, 3210, 3300);
    ASSERT_NE(enterBlock(), nullptr);
    platform::testing::scriptRandom({5, 1});
    drop(game, 0, {0, 0});
    gbtest::seconds(0.5);
    // Open touches mean the move has settled, so the file read next holds its result.
    ASSERT_EQ(game->getTouchState(), TOUCH_OPEN);
    const std::string file = savedFile();
    EXPECT_EQ(static_cast<unsigned char>(file[kRecord]), 1);
    EXPECT_EQ(intAt(file, kRecord + 4 + 4 * block::cellIndex(6, 1)), 3);
    EXPECT_EQ(intAt(file, kRecord + 264), 3220);
    // Slot 2 of both lists: the shape at 272 + 4 * 2 = 280 and the rotation at 284 + 4 * 2 = 292.
    EXPECT_EQ(intAt(file, kRecord + 280), 5);
    EXPECT_EQ(intAt(file, kRecord + 292), 1);
    // Has to come last, since the second process resumes from the file this one has written by
    // now.
    EXPECT_TRUE(device.rerun("Rounds.AFreshProcessResumesBoardPiecesLevelAndScore"));
}

TEST_F(Rounds, ASavedGameOutOfRangeStartsANewGame) {
    struct Case {
        const char* what;
        void (*spoil)(_onezerodata&);
    };
    // Each value lies just outside what a record may hold: kinds end at 10, shapes at 17,
    // rotations at 3, and levels start at 1. An empty slot counts as out of range too, because
    // this game refills a slot at once.
    const Case cases[] = {
        {"an empty slot", [](_onezerodata& s) { s.savedSlotShapes[1] = s.savedSlotRotations[1] = -1; }},
        {"a kind of 11", [](_onezerodata& s) { s.savedChess[9] = 11; }},
        {"a negative kind", [](_onezerodata& s) { s.savedChess[9] = -2; }},
        {"a shape past the table", [](_onezerodata& s) { s.savedSlotShapes[0] = 18; }},
        {"a rotation of 4", [](_onezerodata& s) { s.savedSlotRotations[2] = 4; }},
        {"level 0", [](_onezerodata& s) { s.savedLevel = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b{};
        b[block::cellIndex(4, 4)] = 2;
        // The record is valid until one field is spoiled, so that field alone explains the
        // refusal. Level 5, score 4000 and the filled cell all differ from a new game, so anything
        // carried over would show.
        save(b, {Piece{8, 0}, Piece{8, 0}, Piece{8, 0}}, 5, 4000, 4300);
        c.spoil(GameData::getInstance()->onezeroData);
        gbtest::LogCapture log;
        ASSERT_NE(enterBlock(), nullptr);
        EXPECT_EQ(game->mLevel, 1);
        EXPECT_EQ(game->mScore, 0);
        EXPECT_EQ(game->occupiedCells(), 0u);
        EXPECT_TRUE(log.contains("out of range"));
    }
}

}  // namespace
