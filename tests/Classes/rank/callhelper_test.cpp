// The game-server calls against one loopback server per server, and the Java openers' guards.
#include <atomic>

#include "Classes/rank/CallHelper.h"
#include "channel/MMChnlManager.h"
#include "tests/Classes/rank/rank_fixture.h"

namespace ranktest {
namespace {

// Base for the call tests here and, through Openers, for the Java ones. The loopback servers game,
// user, presence and pay come from Rank; the model set here must come back as
// A%26topType%3D103%20%231 in the bonus query.
class Calls : public Rank {
protected:
    // A model that would add a key and cut the address if it went in raw.
    std::string model() override { return "A&topType=103 #1"; }
};

TEST_F(Calls, EachRequestCarriesItsKeysInOrderWithEncodedValues) {
    // Every path on the four servers answers 200 with an empty body. The calls that retry
    // therefore use up all their tries, which is why some targets below appear three times.
    for (Server* s : {&game, &user, &presence, &pay}) s->fallback([](const Server::Request&) { return gbtest::reply(200, ""); });
    // The last argument is the board: it goes out first, as topType=102, followed by level, score,
    // coins and total from the first four.
    CallHelper::submitGameBonus(1, 250, 3, 4, 102);
    CallHelper::submitWXShare(5, 60);
    CallHelper::fetchUserName("l s#n");
    CallHelper::isUserOnline("me@chat&x=1");
    CallHelper::doUpdateCheck("1 0", "p&", "i=", "m#");
    CallHelper::submitIosTransaction("u?", "re data", 7);
    CallHelper::submitMmid();
    CallHelper::submitMessage("u", "a&b");
    CallHelper::useFreeget("free");

    // The head shared by the Base64 queries. The blank in "prj 7" becomes %20 and the "#" in
    // "lsn#42" becomes %23, so neither can end a value early.
    const std::string id = "pid=prj%207&lsn=lsn%2342&imsi=460001234567890&chlid=chl-9";
    const auto g = game.requests();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].path, "/AlonePostServlet");
    // With the model encoded, "&topType=" occurs once and means 102; a raw model would have put a
    // topType of 103 in front of it.
    EXPECT_EQ(valueOf(g[0]), id + "&appid=13665&imei=860011112222333&model=A%26topType%3D103%20%231"
                                  "&topType=102&level=1&score=250&coins=3&total=4");
    // The Base64 text goes as the server reads it: its "+", "/" and "=" are not escaped.
    EXPECT_EQ(g[0].query, "value=" + zelto::base64_encode(valueOf(g[0])));
    // The share call sends app-3 as its appid, where the bonus call sends 13665.
    EXPECT_EQ(g[1].path, "/AloneShareServlet");
    EXPECT_EQ(valueOf(g[1]), id + "&appid=app-3&imei=860011112222333&level=5&score=60");

    // These requests carry plain parameters instead of one Base64 value, so the whole raw target
    // is compared, key order and escapes included.
    std::vector<std::string> userTargets;
    for (const auto& r : user.requests()) userTargets.push_back(r.target);
    // The empty user name is asked three times; the transaction three times for want of an answer.
    EXPECT_EQ(userTargets, (std::vector<std::string>{
                               "/PorkGetUserNameServlet?lsn=l%20s%23n", "/PorkGetUserNameServlet?lsn=l%20s%23n",
                               "/PorkGetUserNameServlet?lsn=l%20s%23n", "/Updateapk?v=1%200&p=p%26&i=i%3D&m=m%23",
                               "/greios?u=u%3F&v=7&p=prj%207&redata=re%20data", "/greios?u=u%3F&v=7&p=prj%207&redata=re%20data",
                               "/greios?u=u%3F&v=7&p=prj%207&redata=re%20data", "/Getuadvice?u=u&des=a%26b"}));
    // An empty presence answer is not asked again, unlike the user name and the transaction.
    ASSERT_EQ(presence.requestCount(), 1u);
    EXPECT_EQ(presence.requests()[0].target, "/plugins/presence/status?jid=me%40chat%26x%3D1&type=xml");
    const auto p = pay.requests();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].path, "/MmChnl");
    EXPECT_EQ(valueOf(p[0]), id + "&appid=app-3");
    EXPECT_EQ(p[1].path, "/redPoint");
    // This value is not made of keys: its parts are joined by "#" and go in unescaped before the
    // Base64 step, so "prj 7" keeps its blank.
    EXPECT_EQ(valueOf(p[1]), "lsn#42#460001234567890#app-3#prj 7#chl-9#free");
}

TEST_F(Calls, RepliesAreReadAsTheServersMeanThem) {
    // A type attribute decides first: "unavailable" wins even with a priority present, and "error"
    // reads as offline. Without a type, either an id or a priority is enough for online, and an
    // empty body is offline.
    const struct {
        std::string body;
        int online;
    } presenceCases[] = {
        {"<presence type=\"unavailable\"><priority>1</priority></presence>", CallHelper::kUnavailable},
        {"<presence type=\"error\"/>", CallHelper::kOffline},
        {"<presence id=\"x\"/>", CallHelper::kOnline},
        {"<presence><priority>0</priority></presence>", CallHelper::kOnline},
        {"", CallHelper::kOffline},
    };
    for (const auto& c : presenceCases) {
        // Setting the route again replaces the reply for that path, so each pass sees only its own
        // body.
        presence.route("/plugins/presence/status", gbtest::reply(200, c.body));
        EXPECT_EQ(CallHelper::isUserOnline("j"), c.online) << c.body;
    }

    // The server's handlers run on its own threads: counters are atomic.
    const std::vector<std::string> ios{"3", "", "2"};
    std::atomic<int> turn{0};
    // The three requests of one call get "3", "" and "2" in turn. The result is 2, so neither of
    // the first two ended the attempts.
    user.route("/greios", [&ios, &turn](const Server::Request&) { return gbtest::reply(200, ios[turn++ % 3]); });
    EXPECT_EQ(CallHelper::submitIosTransaction("u", "r", 1), 2);
    user.route("/greios", gbtest::reply(200, "ok"));
    // A body that is not a number gives kNoAnswer after the tries, not 0.
    EXPECT_EQ(CallHelper::submitIosTransaction("u", "r", 1), CallHelper::kNoAnswer);

    std::atomic<int> asked{0};
    // The first two requests get an empty name and the third gets "Ann", so the name comes from
    // the last of the three tries.
    user.route("/PorkGetUserNameServlet", [&asked](const Server::Request&) {
        return gbtest::reply(200, ++asked < 3 ? "" : "Ann");
    });
    EXPECT_EQ(CallHelper::fetchUserName("l"), "Ann");

    pay.route("/MmChnl", gbtest::reply(200, "<r><tavo>1</tavo></r>"));
    EXPECT_EQ(CallHelper::submitMmid(), 1);
    pay.route("/MmChnl", gbtest::reply(200, "<r><tavo>0</tavo></r>"));
    // Only the reply differs from the case above: a tavo of 0 is reported as kNoAnswer, not as 0.
    EXPECT_EQ(CallHelper::submitMmid(), CallHelper::kNoAnswer);

    // The segment tag is opened but not closed, so segment stays empty while the complete tags
    // before it are still read.
    pay.route("/redPoint", gbtest::reply(200, "<state>0</state><msg>hi</msg><segment>s"));
    FreeGetData free = CallHelper::useFreeget("x");
    EXPECT_EQ(free.state, "0");
    EXPECT_EQ(free.msg, "hi");
    EXPECT_EQ(free.segment, "");

    game.route("/AloneShareServlet", gbtest::reply(200, "<resultCode>0</resultCode><url>u</url><title>t</title>"));
    const WXShareData share = CallHelper::submitWXShare(1, 2);
    EXPECT_EQ(share.resultCode, "0");
    EXPECT_EQ(share.url, "u");
    EXPECT_EQ(share.title, "t");
    // The result is one blank, not an empty string, so a caller testing for empty would not match
    // it.
    EXPECT_EQ(CallHelper::getBJTime(), " ");
}

TEST_F(Calls, AFailedStatusReadsAsNoReply) {
    // The body would read as a success with status 200. The empty result shows that the status is
    // looked at before the body.
    game.route("/AlonePostServlet", gbtest::reply(500, "<resultCode>0</resultCode>"));
    EXPECT_EQ(CallHelper::submitGameBonus(0, 1, 0, 0, 101), "");
    pay.route("/redPoint", gbtest::reply(500, "<state>0</state>"));
    // The state of an unanswered call is "-1", which keeps it apart from the "0" a server can
    // send.
    EXPECT_EQ(CallHelper::useFreeget("x").state, "-1");
    presence.route("/plugins/presence/status", gbtest::reply(404, "<p id=\"x\"/>"));
    // With status 200 the id in this body would mean online; the 404 turns it into offline.
    EXPECT_EQ(CallHelper::isUserOnline("j"), CallHelper::kOffline);
}

TEST_F(Calls, ContactDetailsNeverGoOverPlainHttp) {
    // The capture has to exist before the calls, or their log lines would be missed.
    gbtest::LogCapture log;
    // The server would answer with resultCode 0, so a request that did go out would show both in
    // the count and in the result.
    game.fallback([](const Server::Request&) { return gbtest::reply(200, "<resultCode>0</resultCode>"); });
    const ExchangeData data = CallHelper::submitExchangeContact("phone", "Ann Lee", "13800000000", "1 Road");
    EXPECT_EQ(game.requestCount(), 0u);
    EXPECT_EQ(data.resultCode, "");
    // Nor do device ids or contact details reach the log.
    CallHelper::submitGameBonus(0, 1, 0, 0, 101);
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find(kImei), std::string::npos) << line;
        EXPECT_EQ(line.find("?value="), std::string::npos) << line;
    }
    // Without this check the loop above would also pass on an empty log. It proves that the bonus
    // call was logged and captured.
    EXPECT_TRUE(log.contains("Submit:AlonePostServlet"));
}

// Every opener once, on the channel switches given (none: no switches at all); the Java calls.
class Openers : public Calls {
protected:
    // Writes the pairs as tags of MMChnl.xml, has the channel manager read them, then calls the
    // openers in a fixed order and returns the recorded Java calls. An empty list writes no file
    // and does not call initLocal().
    std::vector<std::string> openAll(const std::vector<std::pair<std::string, std::string>>& channel) {
        if (!channel.empty()) {
            std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><response>";
            for (const auto& kv : channel) doc += "<" + kv.first + ">" + kv.second + "</" + kv.first + ">";
            device.assets.write("MMChnl.xml", doc + "</response>");
            zelto::MMChnlManager::getInstance()->initLocal();
        }
        // Clearing comes after the setup, so that the journal holds nothing but the openers' own
        // calls.
        gbtest::clearJournal();
        CallHelper::openUserAgreement();
        CallHelper::openRank();
        CallHelper::openHeadlineDialog();
        CallHelper::openActivityWeb(1, 2, 3, 4);
        CallHelper::postLevelData(1, 2, 3, 4);
        std::vector<std::string> lines;
        for (const auto& call : gbtest::journalOf("com/google/extra/Extra")) lines.push_back(call.line());
        return lines;
    }
};

// The agreement needs no switch. The other four calls return without reaching Java.
TEST_F(Openers, WithoutSwitchesOnlyTheAgreementOpens) {
    EXPECT_EQ(openAll({}), (std::vector<std::string>{"com/google/extra/Extra.openUserAgreement()"}));
}

// The bonus address is handed to openRank, and the same switch lets the level data through. The
// headline and activity openers stay silent.
TEST_F(Openers, BonusAloneOpensTheRankAndPostsLevelData) {
    EXPECT_EQ(openAll({{"bonus", "http://b"}}),
              (std::vector<std::string>{"com/google/extra/Extra.openUserAgreement()", "com/google/extra/Extra.openRank(http://b)",
                                        "com/google/extra/Extra.postLevelData(1, 2, 3, 4)"}));
}

// The order of the lines is that of the calls in openAll, not of the switches given. Level data is
// posted here without a bonus switch, while openRank, which needs one, is missing.
TEST_F(Openers, ActivityAndHeadlineOpenTheirPages) {
    EXPECT_EQ(openAll({{"activity", "http://a"}, {"headline", "http://h"}}),
              (std::vector<std::string>{"com/google/extra/Extra.openUserAgreement()",
                                        "com/google/extra/Extra.openHeadlineDialog(http://h)",
                                        "com/google/extra/Extra.openActivityWeb(http://a, 1, 2, 3, 4)",
                                        "com/google/extra/Extra.postLevelData(1, 2, 3, 4)"}));
}

}  // namespace
}  // namespace ranktest
