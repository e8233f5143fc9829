// Prize exchange against a loopback configuration service.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include "core/Base64.h"
#include "services/Exchange.h"
#include "tests/services/online.h"

namespace {

namespace exchange = zelto::exchange;

// Builds documents too deep to write out: "<a>" 100000 times is 300000 characters with no closing
// tag.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class Exchange : public online::Kit {
protected:
    // Replaces the reply for the path, so one test can go through many replies on the same server.
    void answer(int status, const std::string& body) {
        gbtest::LoopbackServer::Reply r;
        r.status = status;
        r.body = body;
        server.route("/exchange", r);
    }
};

TEST_F(Exchange, RepliesGiveContentAndState) {
    // The state tells where reading stopped: -100 for a status other than 200, whatever the body
    // holds; -2 when the body is not readable XML; -1 when it is, but has no numeric state at the
    // top level. Content is kept even when the state is missing, and its spaces are not trimmed.
    const struct {
        int status;
        std::string body;
        std::string content;
        int state;
    } cases[] = {
        {200, "<content>Thank you</content><state>0</state>", "Thank you", 0},
        {200, "<content> spaced </content><state>7</state>", " spaced ", 7},
        {200, "<content>Thanks</content>", "Thanks", -1},
        {200, "<content>x</content><state>ok</state>", "x", -1},
        {200, "<reply><content>x</content><state>0</state></reply>", "", -1},
        {200, "", "", -2},
        {200, "not xml <<", "", -2},
        {200, "{\"state\":0}", "", -2},
        // Nesting deeper than the reader's stack, also with "/>" hidden in attribute values.
        {200, repeat("<a>", 100000), "", -2},
        {200, repeat("<a x=\"/>\" y='/>'>", 100000), "", -2},
        {200, "<!--" + repeat("<a>", 300) + "--><content>x</content><state>1</state>", "x", 1},
        {404, "<content>x</content><state>0</state>", "", -100},
        {500, "", "", -100},
    };
    for (const auto& c : cases) {
        answer(c.status, c.body);
        const exchange::ExchangeData got = exchange::use("Cup", "Wang", "13800000000", "Road 1");
        EXPECT_EQ(got.content, c.content) << c.status << " " << c.body;
        EXPECT_EQ(got.state, c.state) << c.status << " " << c.body;
    }
}

TEST_F(Exchange, TheQueryPutsThePrizeLastAndNothingPersonalIsLogged) {
    answer(200, "<state>0</state>");
    gbtest::LogCapture log;
    exchange::use("Cup", "Wang", "13800000000", "Road 1");
    // These three identify the person; the prize name is not among them and may be logged.
    for (const char* personal : {"Wang", "13800000000", "Road 1"}) EXPECT_FALSE(log.contains(personal)) << personal;
    const auto sent = requestsOf("/exchange");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(log.contains(sent[0].param("value")));   // nor the query that carries them
    const std::string query = zelto::base64_decode(sent[0].param("value"));
    // The query is checked at its two ends only, because the part from imsi on depends on the
    // device.
    EXPECT_EQ(query.rfind(std::string("pid=") + online::kPid + "&lsn=" + online::kLsn + "&imsi=", 0), 0u) << query;
    const std::string tail = std::string("&appid=") + online::kAppid + "&imei=" + online::kImei +
                             "&name=Wang&tel=13800000000&address=Road 1&prizename=Cup";
    // Without this stop a shorter query would make the unsigned subtraction below wrap round, and
    // substr would throw.
    ASSERT_GE(query.size(), tail.size());
    EXPECT_EQ(query.substr(query.size() - tail.size()), tail);
}

TEST_F(Exchange, TheThreadedFormAnswersOnTheMainThread) {
    answer(200, "<content>ok</content><state>3</state>");
    exchange::ExchangeData got;
    bool called = false;
    pthread_t on{};
    // The callback writes to locals by reference, so the test must not end before it has been
    // called.
    exchange::use("Cup", "Wang", "1", "Road", [&](exchange::ExchangeData d) {
        got = d;
        called = true;
        on = pthread_self();
    });
    // Still false even if the reply is already in: the callback waits in the main queue, which
    // nobody has drained yet.
    EXPECT_FALSE(called);
    // The queue is drained between polls on this very thread, so the callback runs here and a
    // plain bool is enough.
    ASSERT_TRUE(gbtest::waitUntil([&] { return called; }, std::chrono::seconds(5), [&] { queue.drain(); }));
    EXPECT_TRUE(pthread_equal(on, pthread_self()));
    EXPECT_EQ(got.content, "ok");
    EXPECT_EQ(got.state, 3);
}

}  // namespace
