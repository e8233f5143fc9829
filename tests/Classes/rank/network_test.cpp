// The ranking client against a loopback ranking server: which boards are asked, the query, reply
// fixtures applied to the boards, overlapping fetches and avatars.
#include <atomic>

#include "core/Base64.h"
#include "platform/engine/Texture.h"
#include "tests/Classes/rank/rank_fixture.h"

namespace ranktest {
namespace {

using Client = Rank;

// A row marked as the player's own. That mark decides whether a board still needs fetching, and
// the rank is what the query sends as grank.
InfoData ownRow(int rank) {
    InfoData row;
    row.isSelf = true;
    row.rank = rank;
    row.score = 10;
    return row;
}

// Decodes the value of each request and reads the number after "&topType=", which is 9 characters
// long. The key must be there: npos + 9 wraps to 8, and stoi would then start in unrelated text.
std::vector<int> askedBoards(const Server& s) {
    std::vector<int> types;
    for (const auto& r : s.requests()) {
        const std::string v = zelto::base64_decode(r.param("value"));
        types.push_back(std::stoi(v.substr(v.find("&topType=") + 9)));
    }
    return types;
}

TEST_F(Client, OnlyBoardsWithoutAnOwnRowAreFetched) {
    ranking.route("/DerEdurTopServlet", gbtest::reply(200, ""));
    RankScene* boards = RankScene::getInstance();
    NetWork* net = NetWork::getInstance();
    // Both boards hold an own row, so neither of the two calls below has anything left to fetch.
    boards->addUser(ownRow(1), 101);
    boards->addUser(ownRow(1), 102);
    net->getRankData(2);
    net->getInfoByType(103);
    // The zero only means something after pending work has run, as a request still on its way
    // would otherwise be missed.
    drain();
    EXPECT_EQ(ranking.requestCount(), 0u);
    // Emptying 101 removes its own row while 102 keeps one, so the same getRankData(2) now asks
    // for 101 alone.
    boards->cleanInfoData(101);
    net->getRankData(2);
    // Fetches do not finish inside the call, so the test waits for the request to arrive before it
    // drains the reply.
    ASSERT_TRUE(ranking.waitForRequests(1));
    drain();
    EXPECT_EQ(askedBoards(ranking), (std::vector<int>{101}));
    net->getRankData(102);   // a board by name is fetched whatever it holds
    ASSERT_TRUE(ranking.waitForRequests(2));
    drain();
    EXPECT_EQ(askedBoards(ranking), (std::vector<int>{101, 102}));
}

TEST_F(Client, TheQueryCarriesTheServerRankAndEncodedValues) {
    // The own row supplies grank=57. It does not stop the fetch here, since getInfoByType(101)
    // names a single board.
    RankScene::getInstance()->addUser(ownRow(57), 101);
    // The language must be set before the request, as it becomes the "en_" in front of the
    // version.
    GameData::getInstance()->languageMode = kLanguageEnglish;
    ranking.route("/DerEdurTopServlet", gbtest::reply(200, ""));
    gbtest::LogCapture log;
    NetWork::getInstance()->getInfoByType(101);
    ASSERT_TRUE(ranking.waitForRequests(1));
    drain();
    const auto r = ranking.requests()[0];
    EXPECT_EQ(valueOf(r), "action=getTop&pid=prj%207&chlid=chl-9&lsn=lsn%2342&appid=13665&phoneModel=Phone%20X"
                          "&version=en_1.2.3&grank=57&topType=101");
    EXPECT_TRUE(log.contains("RUL:/DerEdurTopServlet"));
    // The path is logged but not the query, which would carry the device's values.
    for (const std::string& line : log.texts()) EXPECT_EQ(line.find("value="), std::string::npos) << line;
}

TEST_F(Client, RepliesFillTheBoardByTheDeviceIdRules) {
    // The first list is the player's own row and the second the board's rows. Each row gives rank,
    // score, name, device id, avatar address and prize text, and the rows below differ in just
    // what decides whether they are kept.
    const std::string reply = boardReply(
        {{"57", "300", "%E6%88%91+%41", kImei, "https://127.0.0.1:1/me.png", "%E5%A5%96"}},
        {{"1", "900", "a", "d1"},
         {"2", "800", "b", "d1"},            // the same device again
         {"3", "0", "c", "d3"},              // no score
         {"4", "0", "d", "d4"},
         {"5", "700", "e", "d4"},            // its device was seen with score 0
         {"6", "600", "f", kImei},           // the player, listed again
         {"7", "500", "g", "", "ftp://x"},   // empty device ids are all kept
         {"8", "400", "h", "", "xhttp://x"},
         {"9", "300", "i", "", "", "", false}});
    // Cuts the closing brace and adds a second list holding a bare number. The extra key must not
    // disturb the rows, and the reply has to end in "}" for this to stay valid JSON.
    serveBoard(101, reply.substr(0, reply.size() - 1) + ",\"list2\":[1]}");
    const std::vector<InfoData>& rows = RankScene::getInstance()->board(101);
    std::vector<std::string> names;
    for (const InfoData& row : rows) names.push_back(row.name);
    // Of the nine listed rows a, g, h and i remain, after the player's. In the own name the "+"
    // becomes a blank and the high bytes are decoded, but %41 keeps its escape.
    EXPECT_EQ(names, (std::vector<std::string>{"\xE6\x88\x91 %41", "a", "g", "h", "i"}));
    EXPECT_TRUE(rows[0].isSelf);
    EXPECT_EQ(rows[0].rank, 57);
    EXPECT_EQ(rows[0].iconUrl, "https://127.0.0.1:1/me.png");
    EXPECT_EQ(rows[0].total, "\xE5\xA5\x96");
    EXPECT_EQ(rows[2].iconUrl, "");   // only http and https addresses are kept
    EXPECT_EQ(rows[3].iconUrl, "");
    EXPECT_EQ(rows[1].rank, 1);
    EXPECT_EQ(rows[1].score, 900);
}

TEST_F(Client, EachReplySetsThePeriodsTiersAndThePendingReward) {
    NetWork* net = NetWork::getInstance();
    GameData* data = GameData::getInstance();
    // Period 7 counts as already claimed on board 101, whose index is 0. A reply naming another
    // period can therefore make a reward pending.
    data->rankRewardTopDt[0] = 7;
    const std::vector<Row> one{{"1", "5", "a", "d1"}};
    serveBoard(101, boardReply({}, one, "\"award\":\"10,20,30\",\"awardCount\":\"1,2\",\"topDt\":\"8\""));
    // Tiers are paired by position up to the shorter list: 10 goes with 1 and 20 with 2, while 30
    // has no count and is left out.
    EXPECT_EQ(net->reward(101)._reward_info, (std::vector<std::pair<int, int>>{{10, 1}, {20, 2}}));
    EXPECT_TRUE(net->reward(101)._reward);
    EXPECT_EQ(data->rankTopDt[0], 8);
    // The same reply again does not list the tiers twice; "1,,2" is two pieces.
    serveBoard(101, boardReply({}, one, "\"award\":\"1,,2\",\"awardCount\":\"4,5\",\"topDt\":\"8\""));
    // The tiers of the earlier reply are replaced, not added to. The empty piece in "1,,2" is
    // skipped, so 2 pairs with 5.
    EXPECT_EQ(net->reward(101)._reward_info, (std::vector<std::pair<int, int>>{{1, 4}, {2, 5}}));
    // The claimed period: nothing pending, even with tiers.
    serveBoard(101, boardReply({}, one, "\"award\":\"1\",\"awardCount\":\"4\",\"topDt\":\"7\""));
    EXPECT_FALSE(net->reward(101)._reward);
    // A new period without tiers leaves the flag as it was.
    serveBoard(101, boardReply({}, one, "\"topDt\":\"9\""));
    EXPECT_FALSE(net->reward(101)._reward);
    // The flag keeps its value without tiers, but the list does not: the tier from the reply
    // before is gone.
    EXPECT_TRUE(net->reward(101)._reward_info.empty());
}

TEST_F(Client, NumbersPastTheIntRangeStopAtItsEndsAndTheRowsStay) {
    // Too large even for 64 bits, while 2147483648 below is just one past the largest int. Both
    // must end at 2147483647 instead of failing the parse or wrapping to a negative number.
    const std::string big = "99999999999999999999";
    const std::string reply = boardReply({{big, "2147483648", "me", kImei}},
                                         {{"1", big, "a", "d1"},
                                          {"2147483648", "2147483648", "b", "d2"},
                                          {"3", "-" + big, "c", "d3"},   // below zero: no row
                                          {"4", "12", "d", "d4"}});
    // Both boards get the same reply, since the limits must hold for each of them.
    for (int type : {101, 102}) {
        serveBoard(type, reply);
        std::vector<std::string> rows;
        for (const InfoData& r : RankScene::getInstance()->board(type))
            rows.push_back(r.name + " " + std::to_string(r.rank) + " " + std::to_string(r.score));
        // Only c is missing, as its score is below zero. The clamped rows keep their names and
        // places, and the plain row d after them is still read.
        EXPECT_EQ(rows, (std::vector<std::string>{"me 2147483647 2147483647", "a 1 2147483647",
                                                  "b 2147483647 2147483647", "d 4 12"}))
            << type;
    }
}

TEST_F(Client, TierCountsOutsideZeroToFiveHundredAreRefused) {
    NetWork* net = NetWork::getInstance();
    gbtest::LogCapture log;
    net->parseRankData(boardReply({}, {}, "\"award\":\"1,2,3,4,5,6\",\"awardCount\":\"-1000,2147483647,"
                                          "99999999999999999999,501,500,0\",\"topDt\":\"5\""),
                       101);
    // A refused tier takes its award number with it, so the pairs behind it do not shift: 5 still
    // goes with 500 and 6 with 0. Both ends of the range are allowed.
    EXPECT_EQ(net->reward(101)._reward_info, (std::vector<std::pair<int, int>>{{5, 500}, {6, 0}}));
    // The third count is logged as 2147483647, so it was clamped to the int range before the range
    // check refused it.
    for (const char* refused : {"1,-1000", "2,2147483647", "3,2147483647", "4,501"})
        EXPECT_TRUE(log.contains(std::string("RankData::TYPR=101:_reward_info refused ") + refused)) << refused;
    // Only refused tiers: nothing to claim in the new period.
    net->parseRankData(boardReply({}, {}, "\"award\":\"1\",\"awardCount\":\"-1000\",\"topDt\":\"6\""), 102);
    EXPECT_TRUE(net->reward(102)._reward_info.empty());
    EXPECT_FALSE(net->reward(102)._reward);
}

TEST_F(Client, StoppingTheWorkersEndsAFetchTheServerNeverAnswers) {
    // Two rows to begin with, so that the five of the held reply would be noticed if they ever
    // arrived.
    serveBoard(101, boardReply({}, listRows(2)));
    auto never = std::make_shared<gbtest::Latch>();   // opened by nobody: the server stays silent
    ranking.route("/DerEdurTopServlet", [never](const Server::Request&) {
        Server::Reply r = gbtest::reply(200, boardReply({}, listRows(5)));
        // The reply is built but waits for the latch. The handler shares ownership of the latch,
        // so it stays alive for as long as the server may need it.
        r.heldBy = never;
        return r;
    });
    // serveBoard has already made requests, so the wait counts from here.
    const std::size_t before = ranking.requestCount();
    NetWork::getInstance()->getInfoByType(101);
    // The request must have reached the server first; otherwise the stop would not meet a transfer
    // in progress.
    ASSERT_TRUE(ranking.waitForRequests(before + 1));
    // Well inside the transfer's own 60 s time-out: the worker ends when told, as at exit.
    EXPECT_TRUE(platform::stopWorkers(std::chrono::seconds(5)));
    drain();
    // An aborted fetch changes nothing: the two earlier rows are still shown.
    EXPECT_EQ(RankScene::getInstance()->board(101).size(), 2u);
}

TEST_F(Client, ARefusedReplyLeavesTheBoardShown) {
    serveBoard(102, boardReply({}, listRows(3)));
    ASSERT_EQ(RankScene::getInstance()->board(102).size(), 3u);
    const struct {
        int status;
        std::string body;
    } refused[] = {{200, "not json"}, {200, "[1,2]"}, {500, boardReply({}, listRows(1))}, {200, std::string(200, '[')}};
    gbtest::LogCapture log;
    for (const auto& r : refused) {
        ranking.route("/DerEdurTopServlet", gbtest::reply(r.status, r.body));
        const std::size_t before = ranking.requestCount();
        NetWork::getInstance()->getInfoByType(102);
        ASSERT_TRUE(ranking.waitForRequests(before + 1));
        drain();
        // Three rows after every pass: a board is not emptied before its new reply has been
        // accepted.
        EXPECT_EQ(RankScene::getInstance()->board(102).size(), 3u) << r.body;
    }
    // The result tells whether the text parsed, not whether rows were applied: "not json" gives 0,
    // while an empty array gives 1.
    EXPECT_EQ(NetWork::getInstance()->parseRankData("not json", 102), 0);
    EXPECT_EQ(NetWork::getInstance()->parseRankData("[]", 102), 1);
    EXPECT_TRUE(log.contains("json parse error!"));
    EXPECT_TRUE(log.contains("getRankData failed:102 status 500"));
}

TEST_F(Client, RowsAreCappedAtTheSetting) {
    // The setting is stored as text and has to be in place before the reply is applied; 10 rows
    // then become 4.
    zelto::KitSettings::set(zelto::KitSettings::kRankMaxRows, "4");
    serveBoard(101, boardReply({}, listRows(10)));
    EXPECT_EQ(RankScene::getInstance()->board(101).size(), 4u);
}

TEST_F(Client, TheNewestRequestsReplyWinsOverAStaleOne) {
    // The older request is answered last: its handler holds the reply until the case opens it.
    auto first = std::make_shared<gbtest::Latch>();
    std::atomic<bool> held{false};
    ranking.route("/DerEdurTopServlet", [first, &held](const Server::Request&) {
        Server::Reply r = gbtest::reply(200, boardReply({}, listRows(1)));
        // Held back with one row, so that the board's size tells which of the two replies was
        // applied.
        r.heldBy = first;
        held = true;
        return r;
    });
    NetWork::getInstance()->getInfoByType(101);
    // The older request must have its reply before the route changes, or it could be answered with
    // the newer one's two rows.
    ASSERT_TRUE(gbtest::waitUntil([&held] { return held.load(); }));
    ranking.route("/DerEdurTopServlet", gbtest::reply(200, boardReply({}, listRows(2))));
    NetWork::getInstance()->getInfoByType(101);
    // Each poll runs a frame, so that a reply which has come in can be applied while the test
    // waits.
    ASSERT_TRUE(gbtest::waitUntil([] { return RankScene::getInstance()->board(101).size() == 2; },
                                  std::chrono::seconds(5), [] { gbtest::frames(1); }));
    // The stale reply is let go only after the newer one is on the board. Were it applied, the
    // size would fall from 2 to 1.
    first->open();
    drain();
    EXPECT_EQ(RankScene::getInstance()->board(101).size(), 2u);
}

TEST_F(Client, AvatarsReachTheirOwnRowAndNotARefilledBoard) {
    // The width of 40 sets this picture apart from the 8 by 8 one that comes late.
    ranking.route("/pic.png", gbtest::reply(200, gbtest::pngHeader(40, 30)));
    auto held = std::make_shared<gbtest::Latch>();
    ranking.route("/late.png", [held](const Server::Request&) {
        Server::Reply r = gbtest::reply(200, gbtest::pngHeader(8, 8));
        r.heldBy = held;
        return r;
    });
    const std::string pic = ranking.url("/pic.png");
    // Two rows without a device id: each gets its own avatar (or none).
    serveBoard(101, boardReply({}, {{"1", "9", "a", "", ""}, {"2", "8", "b", "", pic}, {"3", "7", "c", "", ranking.url("/late.png")}}));
    // The avatar comes after the rows, so the board is already filled when the wait begins and
    // index 1 is valid.
    ASSERT_TRUE(gbtest::waitUntil([] { return RankScene::getInstance()->board(101)[1].icon != nullptr; },
                                  std::chrono::seconds(5), [] { gbtest::frames(1); }));
    const std::vector<InfoData>& rows = RankScene::getInstance()->board(101);
    // A row without an address gets no picture, not even that of its neighbour, whose device id is
    // just as empty.
    EXPECT_EQ(rows[0].icon, nullptr);
    EXPECT_EQ(rows[1].icon->getPixelsWide(), 40);
    // The board is refilled before the late avatar comes: it is dropped. The client answers in
    // turn, so once an avatar asked after it has landed, the late one has been handled.
    serveBoard(101, boardReply({}, {{"1", "9", "a", ""}, {"2", "8", "b", ""}, {"3", "7", "c", ""}}));
    // The avatar is asked for by rowId. With empty device ids nothing else tells these rows apart,
    // and a refilled board has new rows.
    NetWork::getInstance()->getUserIcon(pic, RankScene::getInstance()->board(101)[0].rowId, 101);
    held->open();
    ASSERT_TRUE(gbtest::waitUntil([] { return RankScene::getInstance()->board(101)[0].icon != nullptr; },
                                  std::chrono::seconds(5), [] { gbtest::frames(1); }));
    EXPECT_EQ(RankScene::getInstance()->board(101)[1].icon, nullptr);
    // The late avatar belonged to the third row of the old board. Matching by place would have put
    // it here.
    EXPECT_EQ(RankScene::getInstance()->board(101)[2].icon, nullptr);
}

}  // namespace
}  // namespace ranktest
