// The share module from scripts: results that Java reports on its own thread reach the script at
// the next main loop, a later share takes over the callback, requests laid over the kit's
// defaults (a null request counts as an empty one), and the share texts of the service.
#include <gtest/gtest.h>

#include "core/Base64.h"
#include "tests/script/svc_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

namespace {

// Follows share requests from the script to Java and their results back. Requests are checked in
// the journal, where the parameters appear after they were laid over the kit's defaults. Results
// are held back until a frame of the main loop runs, so the tests first let the Java side finish
// and then step frames. The share texts take another way: the script call itself returns what the
// loopback server answered.
class ShareScript : public svctest::ServiceScript {};

TEST_F(ShareScript, ResultReportedOnTheJavaThreadWaitsForTheMainLoop) {
    // "cancelled" reaches the script as code 2, with the text set on the next line beside it.
    gbtest::setBehaviour("share.result", "cancelled");
    gbtest::setBehaviour("share.text", "not now");
    gbtest::js("var shared = [], invited = [];"
               "qn.JShareManager.share(qn.JShareInfo.create(), function (code, text) {"
               "  shared.push([typeof code, code, text].join()); });"
               "qn.JShareManager.invite(null, function (code, text) { invited.push(code); });");
    // Java has answered on its own thread; the script has heard nothing yet.
    ASSERT_TRUE(host::settleDevice());
    // Must be read before a frame is stepped; zero for both shows that finishing on the Java side
    // is not enough to call the script.
    EXPECT_EQ("0,0", gbtest::js("[shared.length, invited.length].join()"));
    gbtest::frames(1);
    // The type is part of the text, so a code passed as the string "2" would fail here.
    EXPECT_EQ("number,2,not now", gbtest::js("shared.join(';')"));
    EXPECT_EQ("2", gbtest::js("invited.join(';')"));
}

TEST_F(ShareScript, OnlyTheLaterOfTwoSharesHearsTheResults) {
    gbtest::setBehaviour("device.hold", "1");   // both requests leave before the first answer
    gbtest::js("var first = 0, second = 0;"
               "qn.JShareManager.share(null, function () { ++first; });"
               "qn.JShareManager.share(null, function () { ++second; });");
    // Lets both answers go, after the second share has already replaced the first callback.
    gbtest::setBehaviour("device.hold", "0");
    // Two calls, because the later callback also gets the answer to the first request.
    ASSERT_TRUE(framesUntil([] { return gbtest::js("second") == "2"; }));
    ASSERT_TRUE(host::settleDevice());
    // The device is settled and further frames run, so a stray call to the first callback would
    // have arrived before the check.
    gbtest::frames(2);
    EXPECT_EQ("0,2", gbtest::js("[first, second].join()"));
}

TEST_F(ShareScript, RequestsAreTheKitDefaultsWithTheScriptsParameters) {
    gbtest::setBehaviour("share.result", "none");
    // The whole journal is compared below, so lines from before this point would break the match.
    gbtest::clearJournal();
    EXPECT_EQ("true,false,true,true",
              gbtest::js("var info = qn.JShareInfo.create();"
                         "info.setParams({shareTo: '2', title: 'Bubble', text: 'I won'});"
                         "qn.JShareManager.share(null, null);"
                         "qn.JShareManager.share(qn.JShareInfo.create(), null);"
                         "qn.JShareManager.share(info, null);"
                         "qn.JShareManager.invite(info, null);"
                         "[info.init(), qn.JShareManager.inviteEnable(null), qn.JShareManager.isShareAvailable(null),"
                         " qn.JShareManager.isShareAvailable(info)].join()"));
    const std::string kDefaults = "{platform=1, shareTo=1, shareType=0}";
    // The script's shareTo 2 replaces the default 1, its text and title are added, and platform
    // and shareType stay as they were. A null request and an empty one both give the plain
    // defaults above.
    const std::string kMine = "{platform=1, shareTo=2, shareType=0, text=I won, title=Bubble}";
    EXPECT_EQ((std::vector<std::string>{
                  "com/libShare/ShareManagerNative.share(" + kDefaults + ")",
                  "com/libShare/ShareManagerNative.share(" + kDefaults + ")",
                  "com/libShare/ShareManagerNative.share(" + kMine + ")",
                  "com/libShare/ShareManagerNative.invite(" + kMine + ")",
                  "com/libShare/ShareManagerNative.inviteEnable(" + kDefaults + ")",
              }),
              gbtest::journalLines());

    // A new set of parameters replaces the old one as a whole: the title, text and shareTo from
    // before are gone.
    EXPECT_EQ("{\"a\":\"1\"}", gbtest::js("info.setParams({a: '1'}); JSON.stringify(info.getParams())"));
    // undefined is accepted and leaves an empty set.
    EXPECT_EQ("{}", gbtest::js("info.setParams(undefined); JSON.stringify(info.getParams())"));
    // Values have to be strings: the number 1 is refused, where '1' was accepted above.
    EXPECT_EQ("js_jsbShare_JShareInfo_setParams : Error processing arguments",
              gbtest::jsThrows("info.setParams({a: 1})"));
    EXPECT_EQ("Invalid Native Object", gbtest::jsThrows("qn.JShareManager.share({}, null)"));
    // Having a native object is not enough; one of another class is refused like the plain {}
    // above.
    EXPECT_EQ("Invalid Native Object",
              gbtest::jsThrows("qn.JShareManager.isShareAvailable(qn.JWXShareData.create())"));
}

TEST_F(ShareScript, ShareTextsOfTheService) {
    gbtest::LoopbackServer::Reply reply;
    reply.body = "<root><resultCode>0</resultCode><resultMsg>ok</resultMsg><url>https://s.example/p</url>"
                 "<title>Beat me</title><content>I scored 1200</content></root>";
    // The route must stand before the script asks, because getWXShare returns the answer within
    // the same call.
    services.route("/wxshare", reply);
    EXPECT_EQ("true,0,ok,https://s.example/p,Beat me,I scored 1200,true",
              gbtest::js("var d = qn.JShareManager.getWXShare(3, 1200);"
                         "[d instanceof qn.JWXShareData, d.getResultCode(), d.getResultMsg(), d.getUrl(), d.getTitle(),"
                         " d.getContent(), d.init()].join()"));
    std::vector<std::string> queries;
    // The request carries its parameters as Base64 text in "value", so they are decoded before
    // they can be searched.
    for (const auto& r : services.requests())
        if (r.path == "/wxshare") queries.push_back(zelto::base64_decode(r.param("value")));
    // Fatal unless there was exactly one request, because the first entry is read next.
    ASSERT_EQ(1u, queries.size());
    const std::string& query = queries[0];
    // Looks for just the part made from the script's arguments 3 and 1200, so other parameters in
    // the query do not matter.
    EXPECT_NE(std::string::npos, query.find("&level=3&score=1200")) << query;
    // An object made with create has five empty fields, and joining them leaves the four commas.
    EXPECT_EQ(",,,,", gbtest::js("var e = qn.JWXShareData.create();"
                                 "[e.getResultCode(), e.getResultMsg(), e.getUrl(), e.getTitle(),"
                                 " e.getContent()].join()"));
}

}  // namespace
