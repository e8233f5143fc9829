// The leaderboard client against a loopback configuration service.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "core/Base64.h"
#include "services/Rank.h"
#include "tests/services/online.h"

namespace {

namespace rank = zelto::rank;

// Checks what the leaderboard client sends, how it turns replies into rows and which callback an
// answer reaches. Answers from the server are queued for the main thread, and the test thread
// plays that part: no such callback runs until the test drains the queue. The friends list is
// asked through one shared object that stores the callback apart from the request, so overlapping
// requests influence each other, and the last case fixes what happens then. Request bodies and
// queries travel as Base64 in "value" and are decoded before they are compared.
class Leaderboard : public online::Kit {
protected:
    bool drainUntil(const std::function<bool()>& pred) {
        // Draining is part of the waiting: a plain wait would run out after five seconds, since
        // the callback that makes the condition true sits in the queue.
        return gbtest::waitUntil(pred, std::chrono::seconds(5), [&] { queue.drain(); });
    }
    static std::string decode(const gbtest::LoopbackServer::Request& r) { return zelto::base64_decode(r.param("value")); }
};

// Malformed text makes read_json throw, which fails the calling case. The tree holds values as
// text, so a comparison with "7" does not tell a JSON number from a quoted one.
boost::property_tree::ptree readJson(const std::string& text) {
    boost::property_tree::ptree tree;
    std::istringstream in(text);
    boost::property_tree::read_json(in, tree);
    return tree;
}

TEST_F(Leaderboard, SubmitSendsTheScoreAndReportsTheStatus) {
    const struct {
        int status;
        int result;
    } cases[] = {{200, 1}, {500, 0}, {404, 0}};
    // The body is the same in all rows, so the status alone decides the result. The start value -1
    // is neither possible answer and shows that the callback has not run yet.
    for (const auto& c : cases) {
        gbtest::LoopbackServer::Reply r;
        r.status = c.status;
        r.body = "anything";
        server.route("/AlonePostServlet", r);
        int got = -1;
        rank::submit("lsn-x", 3, 1200, 5, 40, [&](int v) { got = v; }, "2");
        ASSERT_TRUE(drainUntil([&] { return got != -1; })) << c.status;
        EXPECT_EQ(got, c.result) << c.status;
    }
    const auto sent = requestsOf("/AlonePostServlet");
    ASSERT_EQ(sent.size(), 3u);
    const std::string query = decode(sent[0]);
    // Finding the text at position 0 makes this a test of the beginning. The part from imsi's
    // value up to the level is left open, so only head and tail are compared.
    EXPECT_EQ(query.rfind(std::string("pid=") + online::kPid + "&lsn=lsn-x&imsi=", 0), 0u) << query;
    const std::string tail = "&level=3&score=1200&coins=5&total=40&topType=2";
    EXPECT_EQ(query.substr(query.size() - tail.size()), tail) << query;

    // Without an lsn of its own, the device's.
    bool done = false;
    // This overload takes no lsn: its four numbers are level, score, coins and total.
    rank::submit(1, 2, 3, 4, [&](int) { done = true; }, "1");
    ASSERT_TRUE(drainUntil([&] { return done; }));
    EXPECT_NE(decode(requestsOf("/AlonePostServlet").back()).find(std::string("&lsn=") + online::kLsn + "&"),
              std::string::npos);
}

TEST_F(Leaderboard, FriendsRequestBodyListsTheIds) {
    const std::string body = rank::getJsonStringFromFacebookIdList("fb", {"u1", "u2"}, 7);
    EXPECT_NE(body.find('\n'), std::string::npos);   // the indented form
    const auto tree = readJson(body);
    EXPECT_EQ(tree.get<std::string>("level"), "7");
    EXPECT_EQ(tree.get<std::string>("appid"), "0");   // "app-3" has no leading digits
    EXPECT_EQ(tree.get<std::string>("type"), "fb");
    std::vector<std::string> ids;
    // The ids are not a plain list of texts: each entry is an object with a "userid" field, in the
    // order given.
    for (const auto& e : tree.get_child("userid_list")) ids.push_back(e.second.get<std::string>("userid"));
    EXPECT_EQ(ids, (std::vector<std::string>{"u1", "u2"}));
}

TEST_F(Leaderboard, FriendsRepliesGiveRows) {
    const std::string rows =
        "\"score_list\":[{\"userid\":\"u1\",\"score\":900,\"max_level\":12},{\"userid\":\"u2\",\"score\":50,"
        "\"max_level\":3},{\"userid\":\"u3\",\"score\":\"lots\",\"max_level\":1}]";
    // The result tells whether a readable reply came with status 200, not what the reply's own
    // "result" says: with "result" 0 the callback still gets 1, but no rows. The 300 brackets in
    // the second last body stand inside a text and must not count as nesting.
    const struct {
        int status;
        std::string body;
        int result;
        size_t rows;
    } cases[] = {
        {200, "{\"result\":1," + rows + "}", 1, 2},   // the row whose score is no number is left out
        {200, "{\"result\":0," + rows + "}", 1, 0},
        {200, "{\"result\":1}", 1, 0},
        {200, "not json", 0, 0},
        {200, std::string(100000, '['), 0, 0},   // nesting deeper than the reader's stack
        {200, "{\"result\":1,\"score_list\":[{\"userid\":\"" + std::string(300, '[') + "\",\"score\":1,\"max_level\":1}]}", 1, 1},
        {500, "{\"result\":1," + rows + "}", 0, 0},
    };
    for (const auto& c : cases) {
        gbtest::LoopbackServer::Reply r;
        r.status = c.status;
        r.body = c.body;
        server.route("/fbtop", r);
        int result = -1;
        std::vector<rank::UserRankInfo> got;
        // The callback runs on this thread while the queue is drained, so result and got need no
        // lock.
        rank::Rank::getInstance()->getFriendsScoreList("fb", {"u1", "u2"}, [&](int v, std::vector<rank::UserRankInfo> list) {
            result = v;
            got = list;
        }, 4);
        ASSERT_TRUE(drainUntil([&] { return result != -1; })) << c.body;
        EXPECT_EQ(result, c.result) << c.body;
        ASSERT_EQ(got.size(), c.rows) << c.body;
        // The fields are compared only for the good reply of two rows; the reply with the long id
        // also loads, but has one row.
        if (c.rows == 2) {
            EXPECT_EQ(got[0].userid, "u1");
            EXPECT_EQ(got[0].score, 900);
            EXPECT_EQ(got[0].max_level, 12);
            EXPECT_EQ(got[1].userid, "u2");
        }
    }
    const auto sent = requestsOf("/fbtop");
    ASSERT_FALSE(sent.empty());
    // The last argument of the call, 4, is sent as the level.
    EXPECT_EQ(readJson(decode(sent[0])).get<std::string>("level"), "4");
}

TEST_F(Leaderboard, AnEmptyIdListAnswersAtOnce) {
    int result = -1;
    // The start values -1 and 99 cannot be mistaken for the expected 0 and 0, so the checks also
    // prove that the callback ran.
    size_t rows = 99;
    rank::Rank::getInstance()->getFriendsScoreList("fb", {}, [&](int v, std::vector<rank::UserRankInfo> list) {
        result = v;
        rows = list.size();
    }, 1);
    // Nothing is waited for or drained here: the callback has to run before the call returns.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Leaderboard, EachAnswerReachesTheCallbackStoredWhenItArrives) {
    // The earlier request goes to a twin of the service that holds its answer until the later
    // request has been answered.
    auto answerFor = [](const std::string& id, std::shared_ptr<gbtest::Latch> hold) {
        // The latch is shared with the route, so it lives as long as either side needs it. A null
        // latch gives an answer that is not held back.
        return [id, hold](const gbtest::LoopbackServer::Request&) {
            gbtest::LoopbackServer::Reply r;
            r.body = "{\"result\":1,\"score_list\":[{\"userid\":\"" + id + "\",\"score\":1,\"max_level\":1}]}";
            r.heldBy = hold;
            return r;
        };
    };
    const auto hold = std::make_shared<gbtest::Latch>();
    gbtest::LoopbackServer slow;
    slow.route("/fbtop", answerFor("first", hold));
    server.route("/fbtop", answerFor("second", nullptr));
    std::string base = slow.url("/");
    // The address ends in "/" and the request paths begin with one, so the base is stored without
    // it.
    base.pop_back();
    zelto::KitSettings::set(zelto::KitSettings::kConfigService, base);
    std::vector<std::string> toFirst, toSecond;
    auto* board = rank::Rank::getInstance();
    board->getFriendsScoreList("fb", {"first"}, [&](int, std::vector<rank::UserRankInfo> l) {
        for (auto& u : l) toFirst.push_back(u.userid);
    }, 1);
    // The first request must have reached the slow server before the service address is changed,
    // or it could go to the other server.
    ASSERT_TRUE(slow.waitForRequests(1));
    base = server.url("/");
    base.pop_back();
    zelto::KitSettings::set(zelto::KitSettings::kConfigService, base);
    board->getFriendsScoreList("fb", {"second"}, [&](int, std::vector<rank::UserRankInfo> l) {
        for (auto& u : l) toSecond.push_back(u.userid);
    }, 1);
    // The later request is answered while the earlier one is still held, so exactly one id has
    // arrived when the latch opens.
    ASSERT_TRUE(drainUntil([&] { return toSecond.size() == 1; }));
    hold->open();
    // The earlier request's answer goes to the callback stored now: the later request's.
    ASSERT_TRUE(drainUntil([&] { return toSecond.size() == 2; }));
    EXPECT_TRUE(toFirst.empty());
    EXPECT_EQ(toSecond, (std::vector<std::string>{"second", "first"}));

    // Removed before the answer: the answer is read and dropped.
    bool called = false;
    board->getFriendsScoreList("fb", {"second"}, [&](int, std::vector<rank::UserRankInfo>) { called = true; }, 1);
    board->removeCallBack();
    // The count is 2 because this server has already answered the "second" request; the "first"
    // one went to the slow server and is not counted here.
    ASSERT_TRUE(waitForPath("/fbtop", 2));
    // The delivery is queued once the worker is done.
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() > 0; }));
    // Without this drain the flag would stay false simply because the delivery had not run.
    queue.drain();
    EXPECT_FALSE(called);
}

}  // namespace
