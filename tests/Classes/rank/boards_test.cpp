// The boards: ordering, the score submission against a loopback game server, generated rows.
#include "platform/random.h"
#include "tests/Classes/rank/rank_fixture.h"

namespace ranktest {
namespace {

using Boards = Rank;

// Fields that are not passed keep what InfoData's constructor gives them. A rank of 0 stands for
// not yet placed, as rankSort numbers from 1.
InfoData row(const std::string& name, int score, bool self = false, int rank = 0) {
    InfoData r;
    r.name = name;
    r.score = score;
    r.isSelf = self;
    r.rank = rank;
    return r;
}

// Joins name and rank as in "B:1", so a single vector comparison checks the order and the
// numbering together.
std::vector<std::string> namesOf(int type) {
    std::vector<std::string> names;
    for (const InfoData& r : RankScene::getInstance()->board(type)) names.push_back(r.name + ":" + std::to_string(r.rank));
    return names;
}

// On board 102 the saved 300 lifts 120 but leaves 500 alone, on 101 the saved 900 lifts 120, and
// on 103 the score stays 120. Against the other row's 200, the own row is therefore second only on
// 103.
TEST_F(Boards, SortRaisesTheOwnScoreToTheSavedBestAndNumbersEveryRowByPlace) {
    RankScene* boards = RankScene::getInstance();
    GameData::getInstance()->startData.bestScore = 300;
    GameData::getInstance()->tetrisModelData.bestScore = 900;
    const struct {
        int type;
        int own;
        int sorted;
    } cases[] = {{102, 120, 300}, {102, 500, 500}, {103, 120, 120}, {101, 120, 900}};
    for (const auto& c : cases) {
        // The boards belong to a shared instance and 102 is used by two cases, so each case starts
        // by emptying its board.
        boards->cleanInfoData(c.type);
        boards->addUser(row("x", 200), c.type);
        boards->addUser(row("me", c.own, true, 57), c.type);
        boards->rankSort(c.type);
        const InfoData* own = boards->getUserData(c.type);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->score, c.sorted) << c.type << " " << c.own;
        EXPECT_EQ(own->rank, own->score > 200 ? 1 : 2);   // the server's 57 gives way to the place
        // With one argument getUserData finds the own row, with two it finds the row at a place.
        // Both must point to the same element.
        EXPECT_EQ(boards->getUserData(own->score > 200 ? 1 : 2, c.type), own);
    }
    boards->cleanInfoData(103);
    // Tied scores keep their order and get places of their own, the player's row too.
    for (const auto& r : {row("A", 3), row("B", 5), row("C", 5), row("me", 5, true, 900)}) boards->addUser(r, 103);
    boards->rankSort(103);
    EXPECT_EQ(namesOf(103), (std::vector<std::string>{"B:1", "C:2", "me:3", "A:4"}));
    // Four rows hold places 1 to 4, so 5 and 0 lie just outside at either end and give null.
    EXPECT_EQ(boards->getUserData(5, 103), nullptr);
    EXPECT_EQ(boards->getUserData(0, 103), nullptr);
}

// The rows are already in descending order, the worst case for a quicksort that takes its pivot
// from an end: it would nest about 200000 calls and could exhaust the stack. The last argument is
// an inclusive index, hence the size minus 1.
TEST_F(Boards, ASortedBoardOfThousandsSortsWithoutDeepRecursion) {
    std::vector<InfoData> board;
    for (int i = 0; i < 200000; ++i) board.push_back(row("", 200000 - i));
    RankScene::sortAlgorithm(board, 0, static_cast<int>(board.size()) - 1);
    EXPECT_EQ(board.front().score, 200000);
    EXPECT_EQ(board.back().score, 1);
}

// Only code 1 together with status 200 counts as taken. The submitted 50 is below the row's 80,
// which shows that the new score replaces the old one even when it is lower and whatever the
// server answers.
TEST_F(Boards, ASubmittedScoreIsKeptAndFetchedAgainOnlyWhenTaken) {
    RankScene* boards = RankScene::getInstance();
    ranking.route("/DerEdurTopServlet", gbtest::reply(200, ""));
    const struct {
        std::string reply;
        int status;
        bool fetched;
    } cases[] = {{"<resultCode>1</resultCode>", 200, true},
                 {"<resultCode>-1</resultCode>", 200, false},
                 {"", 200, false},
                 {"<resultCode>1</resultCode>", 503, false}};
    for (const auto& c : cases) {
        boards->cleanInfoData(101);
        boards->addUser(row("me", 80, true, 3), 101);
        game.route("/AlonePostServlet", gbtest::reply(c.status, c.reply));
        // Requests add up over the cases, so the counts are taken before submitting and compared
        // as differences.
        const std::size_t sent = game.requestCount(), asked = ranking.requestCount();
        boards->sumbitUserScore(50, 101);
        EXPECT_EQ(boards->getUserData(101)->score, 50);
        ASSERT_TRUE(game.waitForRequests(sent + 1));
        drain();
        if (c.fetched) {
            ASSERT_TRUE(ranking.waitForRequests(asked + 1));
        }
        drain();
        // The exact count matters most for the refused cases, where a fetch that should not happen
        // would add one.
        EXPECT_EQ(ranking.requestCount(), asked + (c.fetched ? 1 : 0)) << c.reply << " " << c.status;
        EXPECT_EQ(boards->getUserData(101)->score, 50);
        EXPECT_NE(valueOf(game.requests().back()).find("&topType=101&level=0&score=50&coins=0&total=0"), std::string::npos);
    }
    // No own row: the score is still sent.
    boards->cleanInfoData(102);
    const std::size_t sent = game.requestCount();
    boards->sumbitUserScore(7, 102);
    ASSERT_TRUE(game.waitForRequests(sent + 1));
}

TEST_F(Boards, VirtualPlayersAndTheGameUsersRows) {
    RankScene* boards = RankScene::getInstance();
    // The draws account for the first rows: u lies 0x14 past a, 1 to 5 are the name's digits,
    // 12345 leaves 2345 as a score below 10000, and 4999 is the first score on board 102.
    platform::testing::scriptRandom({0x14, 1, 2, 3, 4, 5, 12345, 4999});
    boards->addVirtualUser();
    ASSERT_EQ(boards->board(101).size(), 200u);
    ASSERT_EQ(boards->board(102).size(), 200u);
    EXPECT_EQ(boards->board(101)[0].name, "u_12345");
    EXPECT_EQ(boards->board(101)[0].score, 2345);
    EXPECT_EQ(boards->board(102)[0].score, 4999);
    for (int i = 0; i < 200; ++i) {
        const InfoData& r = boards->board(101)[i];
        EXPECT_EQ(r.rank, i + 1);
        EXPECT_LT(r.score, 10000);
        EXPECT_LT(boards->board(102)[i].score, 5000);
        // A letter, an underscore and five digits make seven characters. Stopping here on a
        // mismatch also keeps name[0] valid.
        ASSERT_EQ(r.name.size(), 7u);
        EXPECT_NE(std::string("aequ").find(r.name[0]), std::string::npos) << r.name;
    }
    boards->cleanInfoData(101);
    boards->cleanInfoData(102);
    // The two bests differ so that a swap between boards 101 and 102 would show.
    GameData::getInstance()->tetrisModelData.bestScore = 41;
    GameData::getInstance()->startData.bestScore = 42;
    boards->addGameUserData();
    EXPECT_EQ(boards->getUserData(101)->score, 41);
    EXPECT_EQ(boards->getUserData(102)->score, 42);
    EXPECT_EQ(boards->getUserData(102)->name, "ME");
}

}  // namespace
}  // namespace ranktest
