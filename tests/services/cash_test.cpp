// The red-packet client: the signed request bodies byte for byte, replies into the callback and
// the client's state on the main thread, and the reply reader's rules.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "core/JsonUtil.h"
#include "core/KitSettings.h"
#include "core/Utils.h"
#include "channel/Cash.h"
#include "tests/services/online.h"

namespace {

// Gives one indented line of the JSON body, with a comma unless it is the last: pid and 1 give
// "pid": "1", after four spaces. The value is not escaped, so it must not hold quotes.
std::string field(const std::string& key, const std::string& value, bool last = false) {
    return "    \"" + key + "\": \"" + value + "\"" + (last ? "\n" : ",\n");
}

// Opens the body with the four identity fields the requests share; the caller adds the rest and
// the closing brace.
std::string head() {
    return "{\n" + field("pid", online::kPid) + field("lsn", online::kLsn) + field("appid", online::kAppid) +
           field("imei", online::kImei);
}

// The order of the signed text is lsn, appid, pid, imei, which is not the order of the fields in
// the body. The texts of the request follow, and the key comes last.
std::string signOf(const std::string& texts) {
    return zelto::md5Hex(std::string(online::kLsn) + online::kAppid + online::kPid + online::kImei + texts +
                         zelto::KitSettings::get(zelto::KitSettings::kCashSignKey));
}

class RedPacketClient : public online::Kit {
protected:
    // One object serves the whole process, so its state carries over from one test to the next.
    Cash* cash() { return Cash::getInstance(); }
    // n counts from 1. A request that never comes fails the expectation and gives "", so the index
    // below stays within the list.
    std::string bodyOf(const std::string& path, size_t n = 1) {
        EXPECT_TRUE(waitForPath(path, n)) << path;
        const auto got = requestsOf(path);
        return got.size() < n ? "" : zelto::base64_decode(got[n - 1].body);
    }
    // Runs one request's reply through the main loop and returns what the callback got.
    std::pair<int, std::string> answer(const gbtest::LoopbackServer::Reply& reply) {
        // The reply has to be in place before the request goes out.
        server.route("/redpackDraw/v1", reply);
        // A code of -100 tells a callback that never ran from one that got the failure code -1.
        std::pair<int, std::string> got{-100, "(not called)"};
        cash()->getCashCfg(false, [&got](int code, std::string message) { got = {code, message}; });
        EXPECT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 1; }));
        // The reply waits as a task in the queue until this runs it. The callback writes to a
        // local of this function, so it has to run before the return.
        queue.drain();
        return got;
    }
};

TEST_F(RedPacketClient, SignedBodiesOfTheFourRequests) {
    const std::string key = zelto::KitSettings::get(zelto::KitSettings::kCashSignKey);
    // signOf reads the same setting, so an empty key would still give matching signatures; this
    // check rules that out.
    ASSERT_EQ(8u, key.size());
    gbtest::LogCapture log;
    // Pieces are signed in one decimal and sent as floats of 9 significant digits: the server
    // checks the signature over the sent text.
    cash()->reportDiamond(100, 0, 2, 1, nullptr);
    // The signed text 10002.0 is 100, 0 and 2.0 run together: a zero piece stands as a bare 0. The
    // user tag and the package are sent but not signed.
    EXPECT_EQ(head() + field("coins", "100") + field("pieceA", "0") + field("pieceB", "2") + field("userTag", "1") +
                  field("sign", signOf("10002.0")) + field("package", online::kPackage, true) + "}\n",
              bodyOf("/diamondtotalpoint/v3"));
    // The same texts under a decimal-comma locale.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.utf8");
    // 0.25 lies exactly between two decimals and is signed as 0.2, yet sent as 0.25; the signed
    // text is 7, 0.1 and 0.2. If neither locale is installed, comma is false and the case runs
    // under the current one.
    cash()->reportDiamond(7, 0.1f, 0.25f, 0, nullptr);
    // The locale belongs to the whole process, so it is put back before anything else formats a
    // number.
    if (comma) std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(head() + field("coins", "7") + field("pieceA", "0.100000001") + field("pieceB", "0.25") +
                  field("userTag", "0") + field("sign", signOf("70.10.2")) + field("package", online::kPackage, true) +
                  "}\n",
              bodyOf("/diamondtotalpoint/v3", 2));
    cash()->cashMoney(3, "open-id", "secret-token", 1, nullptr);
    // The amount 1 is both sent and signed as 1.00; the type is sent but not signed.
    EXPECT_EQ(head() + field("openid", "open-id") + field("accessToken", "secret-token") + field("amount", "1.00") +
                  field("sign", signOf("open-idsecret-token1.00")) + field("type", "3") +
                  field("package", online::kPackage, true) + "}\n",
              bodyOf("/redpackwithdraw/v1"));
    cash()->getCashCfg(true, nullptr);
    EXPECT_EQ(head() + field("isNewUser", "true") + field("sign", signOf("true"), true) + "}\n", bodyOf("/redpackDraw/v1"));
    cash()->reportEvent("level", "12");
    EXPECT_EQ(head() + field("eventId", "level") + field("eventValue", "12") + field("sign", signOf("level12"), true) +
                  "}\n",
              bodyOf("/eventpostpoint/v1"));
    // Five requests went out but four tasks are awaited: two for diamonds, one withdrawal and one
    // configuration. A failed event report queues nothing.
    EXPECT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 4; }));   // 404s reach their handlers
    // The handlers run while the log is still captured, so what they write is checked below.
    queue.drain();

    // Sizes and statuses only: no identity, token or body in the log, nor any line for the withdrawal.
    const std::string diamondBody = requestsOf("/diamondtotalpoint/v3")[0].body;
    // The start of the body as sent, still in base64, stands for the whole: a log line quoting the
    // body from its start would contain it.
    for (const auto& line : log.texts())
        for (const std::string& secret : {std::string(online::kImei), std::string("secret-token"), diamondBody.substr(0, 20)})
            EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    EXPECT_FALSE(log.contains("/redpackwithdraw/v1"));
}

// The steps build on each other: a good reply sets the state, and the failures after it must leave
// that state alone.
TEST_F(RedPacketClient, RepliesReachTheCallbackAndTheState) {
    using online::reply;
    // With both texts present, errmsg wins over msg.
    EXPECT_EQ(std::make_pair(5, std::string("a")), answer(reply(200, R"({"error":5,"errmsg":"a","msg":"b"})")));
    EXPECT_EQ(0, cash()->resCoins);
    EXPECT_FALSE(cash()->hbConfig.loaded);

    EXPECT_EQ(std::make_pair(0, std::string("ok")),
              answer(reply(200, R"({"error":0,"msg":"ok","resCoins":7,
                                    "hbConfig":{"isOpen":2,"totalMoney":5.5,"hbMoney":"0.30"}})")));
    EXPECT_TRUE(cash()->hbConfig.loaded);
    // isOpen came as the number 2, so a value other than 1 can also mean open.
    EXPECT_TRUE(cash()->hbConfig.isOpen);
    EXPECT_FLOAT_EQ(5.5f, cash()->hbConfig.totalMoney);
    EXPECT_EQ("0.30", cash()->hbConfig.hbMoney);
    EXPECT_EQ(7, cash()->resCoins);

    gbtest::LogCapture log;
    const std::pair<const char*, gbtest::LoopbackServer::Reply> failures[] = {
        {"empty object", reply(200, "{}")},
        {"status 500", reply(500, R"({"error":0})")},
        {"empty body", reply(200, "")},
        {"not JSON", reply(200, "{\"error\": 0,")},
        {"a required field missing", reply(200, R"({"error":1,"resCoins":9,"hbConfig":{"isOpen":0,"totalMoney":1}})")},
        {"a field of the wrong kind", reply(200, R"({"resCoins":"many","hbConfig":{"isOpen":0,"totalMoney":1,"hbMoney":"1"}})")},
    };
    // The reply without hbMoney still gives its own code 1, while the other rows give -1, even the
    // status 500 whose body says 0. That reply also carries resCoins 9 and isOpen 0, so applying
    // it in part would show in the checks for 7 and true.
    for (const auto& f : failures) {
        const auto got = answer(f.second);
        EXPECT_EQ(std::string(f.first) == "a required field missing" ? 1 : -1, got.first) << f.first;
        EXPECT_EQ("", got.second) << f.first;
        EXPECT_EQ(7, cash()->resCoins) << f.first;   // dropped whole: the state stays
        EXPECT_TRUE(cash()->hbConfig.isOpen) << f.first;
    }
    EXPECT_TRUE(log.contains("Cash  Reporter net error  status = 500"));

    // A reply with only a data section leaves the configuration in place; no callback is needed.
    server.route("/redpackDraw/v1", reply(200, R"({"data":{"loginDays":3,"descriptionUrl":"https://d"}})"));
    cash()->getCashCfg(false, nullptr);
    // Stops the test here if no reply came, as the checks below would only read old state.
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 1; }));
    queue.drain();
    EXPECT_TRUE(cash()->dataLoaded);
    EXPECT_EQ(3, cash()->loginDays);
    EXPECT_EQ("https://d", cash()->descriptionUrl);
    // This reply had no resCoins, so the earlier 7 remains.
    EXPECT_EQ(7, cash()->resCoins);
}

TEST_F(RedPacketClient, EventsLeaveNoTraceOnFailure) {
    server.route("/eventpostpoint/v1", online::reply(500, ""));
    gbtest::LogCapture log;
    cash()->reportEvent("e", "v");
    ASSERT_TRUE(waitForPath("/eventpostpoint/v1", 1));
    // Waits for something that must not happen, so a passing run takes the full 200 milliseconds.
    // Waiting for the request first makes that time count from its arrival.
    EXPECT_FALSE(gbtest::waitUntil([&] { return queue.pending() > 0 || log.contains("net error"); },
                                   std::chrono::milliseconds(200)));
}

// The two Java arguments become the event's id and value, signed as one text, sharewx.
TEST_F(RedPacketClient, JavaReportsCustomEvents) {
    server.route("/eventpostpoint/v1", online::reply(200, "{}"));
    std::string error;
    ASSERT_TRUE(host::invokeJava("com/zelto/tj/TJNative", "customerEvent", {"share", "wx"}, nullptr, &error)) << error;
    EXPECT_EQ(head() + field("eventId", "share") + field("eventValue", "wx") + field("sign", signOf("sharewx"), true) +
                  "}\n",
              bodyOf("/eventpostpoint/v1"));
}

// Calls parse directly, without a server or queue. Each read starts from the state the one before
// it left, so their order matters.
TEST(RedPacketReader, SectionsListsAndFaultyReplies) {
    Cash* c = Cash::getInstance();
    auto read = [c](const char* json) {
        bool ok = false;
        c->parse(zelto::JsonUtil::string2Json(json, &ok));
        // The text itself has to be valid JSON, so a dropped reply below is the work of parse.
        EXPECT_TRUE(ok) << json;
    };
    read(R"({"error":1,"msg":"no"})");
    EXPECT_FALSE(c->dataLoaded);
    read(R"({"data":{}})");
    // Even an empty data section counts as loaded.
    EXPECT_TRUE(c->dataLoaded);
    EXPECT_TRUE(c->withdrawHistory.empty());

    read(R"({"data":{"withdrawHistory":[{"date":"d1","amount":"1.0","desc":"inner"}],
                     "withdrawActivity":[{"isComplete":"true","amount":"0.3","desc":"a","type":"2"},
                                         {"isComplete":"1","amount":"1","desc":"b","type":"0"}]},
             "withdrawHistory":[{"date":"d2","amount":"2.50","desc":"top"},{"date":"d3","amount":"3","desc":"x"}]})");
    // Two entries and not three: the second list replaces the first instead of adding to it.
    ASSERT_EQ(2u, c->withdrawHistory.size());   // the top-level list is read last
    EXPECT_EQ("top", c->withdrawHistory[0].desc);
    EXPECT_EQ("2.50", c->withdrawHistory[0].amount);
    ASSERT_EQ(2u, c->withdrawActivity.size());
    EXPECT_TRUE(c->withdrawActivity[0].isComplete);
    // Both "true" and "1" are read as true.
    EXPECT_TRUE(c->withdrawActivity[1].isComplete);
    EXPECT_EQ(2, c->withdrawActivity[0].type);

    // A list entry that is not an object, or a boolean that is none: the whole reply is dropped.
    read(R"({"data":{"loginDays":9},"withdrawHistory":["plain"]})");
    read(R"({"data":{"withdrawActivity":[{"isComplete":"maybe","amount":"1","desc":"c","type":"1"}]}})");
    EXPECT_EQ(2u, c->withdrawHistory.size());
    EXPECT_EQ(2u, c->withdrawActivity.size());
    // The 9 was well formed and stood before the faulty list, yet nothing of that reply was kept.
    EXPECT_EQ(0, c->loginDays);

    // An empty list is a valid reply, so it clears the two entries, unlike the faulty list above.
    read(R"({"withdrawHistory":[]})");
    EXPECT_TRUE(c->withdrawHistory.empty());
    read(R"({"data":{"withdrawActivity":"none"}})");   // text, not a list: empties it
    EXPECT_TRUE(c->withdrawActivity.empty());
}

}  // namespace
