// Real-name certification against a loopback real-name service: the query, the reply forms, and
// identity data kept out of the log.
#include <gtest/gtest.h>

#include <jni.h>

#include <cstdlib>
#include <string>

#include "core/Base64.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "services/Certification.h"
#include "tests/services/online.h"

// Declared by hand so that a test can call it directly with a null string. extern "C" keeps the
// plain name that the definition is exported under.
extern "C" jstring Java_com_libZelto_CoreManagerNative_nativeCertification(JNIEnv*, jclass, jstring, jstring);

namespace {

using zelto::Certification;

class RealName : public online::Kit {
protected:
    // The base set-up comes first, since the address of the server is read after it. The closing
    // slash is removed so that the path added to the setting does not start with two.
    void SetUp() override {
        online::Kit::SetUp();
        std::string base = server.url("/");
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kRealNameService, base);
    }

    // Must be called before the request, because check() and certification() return the result of
    // the reply they get.
    void answer(int status, const std::string& body) {
        gbtest::LoopbackServer::Reply r;
        r.status = status;
        r.body = body;
        server.route("/realAuth/v2", r);
    }

    // Decodes the value parameter of the latest request. With no request it gives "", since back()
    // needs a list that is not empty.
    std::string lastQuery() const {
        auto sent = requestsOf("/realAuth/v2");
        return sent.empty() ? "" : zelto::base64_decode(sent.back().param("value"));
    }
};

// Base64 has no quotes or backslashes, so the inner JSON fits into the outer text without
// escaping.
std::string replyWithBody(const std::string& json) { return "{\"body\":\"" + zelto::base64_encode(json) + "\"}"; }

// Uses no fixture: the set-up of RealName would replace the setting under test with the loopback
// address.
TEST(CertificationSetting, CardDataGoesOverHttpsByDefault) {
    // The built-in default, not the closed loopback port the test frame puts in the environment;
    // nothing is sent here.
    unsetenv("ZELTO_REALNAME_SERVICE");
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(zelto::KitSettings::get(zelto::KitSettings::kRealNameService).rfind("https://", 0), 0u);
}

TEST_F(RealName, QueriesCarryTheIdentityAndTheHandle) {
    answer(200, replyWithBody("{\"age\":\"18\"}"));
    const std::string identity =
        std::string("prjid=") + online::kPid + "&appid=" + online::kAppid + "&imei=" + online::kImei + "&lsn=" +
        online::kLsn + "&mac=02:00:00:00:00:00";
    EXPECT_EQ(Certification::normalData(), identity);
    EXPECT_EQ(Certification::check(), "18");
    // The query and the certification share the identity text and differ in what follows it; name
    // and card number come before the handle.
    EXPECT_EQ(lastQuery(), identity + "&handle=query");
    EXPECT_EQ(Certification::certification("n", "id"), "18");
    EXPECT_EQ(lastQuery(), identity + "&name=n&cardid=id&handle=auth");
    // Empty values are still sent, each with its key.
    Certification::certification("", "");
    EXPECT_EQ(lastQuery(), identity + "&name=&cardid=&handle=auth");
}

TEST_F(RealName, ReplyBodiesGiveAgeAndChange) {
    // The result is the age, then # and the change if there is one. A missing age counts as 0, so
    // a change alone gives "0#1", and a reply that cannot be read gives "0". In the last row the
    // 300 brackets are inside a text, so they are not nesting and come back whole.
    const struct {
        std::string reply;
        std::string result;
    } cases[] = {
        {replyWithBody("{\"age\":\"18\",\"change\":\"1\"}"), "18#1"},
        {replyWithBody("{\"change\":\"1\"}"), "0#1"},
        {replyWithBody("{\"age\":16}"), "16"},
        {replyWithBody("{\"other\":1}"), "0"},
        {replyWithBody("not json"), "0"},
        {"{\"nobody\":1}", "0"},
        {"", "0"},
        {"<html>busy</html>", "0"},
        {"[1,2]", "0"},
        // Nesting deeper than any reader's stack: no JSON, in the reply or in its body.
        {std::string(100000, '['), "0"},
        {replyWithBody(std::string(100000, '[')), "0"},
        {replyWithBody("{\"age\":\"17\",\"change\":\"" + std::string(300, '[') + "\"}"), "17#" + std::string(300, '[')},
    };
    // Each reply is tried over the server and again straight through parseData, which must agree.
    for (const auto& c : cases) {
        answer(200, c.reply);
        EXPECT_EQ(Certification::check(), c.result) << c.reply;
        EXPECT_EQ(Certification::parseData(c.reply), c.result) << c.reply;
    }
}

TEST_F(RealName, TheLogShowsSizesOnlyAndNothingOnAFailedRequest) {
    const std::string reply = replyWithBody("{\"age\":\"20\",\"change\":\"0\"}");
    answer(200, reply);
    Certification::normalData();   // the identity is read (and its start-up logged) before the capture
    gbtest::LogCapture log;
    EXPECT_EQ(Certification::certification("Zhang San", "110101199003074512"), "20#0");
    // Compares the full list for this tag, so an extra line fails. The second size is that of the
    // result: "20#0" has 4 characters.
    EXPECT_EQ(log.texts("zelto"), (std::vector<std::string>{"s_body = " + std::to_string(reply.size()) + " bytes ",
                                                             "ret = 4 bytes "}));
    // The name and number travel encoded, so a logged query would escape the plain-text checks;
    // its encoded form is searched for as well. The loop covers the lines of all tags.
    const std::string sentValue = requestsOf("/realAuth/v2").back().param("value");
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(sentValue), std::string::npos) << line.text;   // the query carries them too
        EXPECT_EQ(line.text.find("110101199003074512"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Zhang San"), std::string::npos) << line.text;
    }

    log.clear();
    answer(500, replyWithBody("{\"age\":\"20\"}"));
    // The body holds a well-formed age of 20, but with status 500 it is not used.
    EXPECT_EQ(Certification::check(), "0");
    EXPECT_TRUE(log.texts("zelto").empty());
}

TEST_F(RealName, JavaReachesBothNatives) {
    answer(200, replyWithBody("{\"age\":\"17\"}"));
    std::string result;
    ASSERT_TRUE(host::invokeJava("com/libZelto/CoreManagerNative", "nativeCheckCardID", {}, &result));
    EXPECT_EQ(result, "17");
    ASSERT_TRUE(host::invokeJava("com/libZelto/CoreManagerNative", "nativeCertification", {"Li", "42"}, &result));
    EXPECT_EQ(result, "17");
    // Cuts off the identity part, which another test covers. If the query had no name, find would
    // give npos and substr would throw, failing the test.
    EXPECT_EQ(lastQuery().substr(lastQuery().find("&name=")), "&name=Li&cardid=42&handle=auth");

    // A null name from Java is the empty name.
    JNIEnv* env = zelto::JNIHelper::getEnv();
    jstring card = env->NewStringUTF("42");
    // The class argument is null as well as the name; only the card number is real.
    jstring out = Java_com_libZelto_CoreManagerNative_nativeCertification(env, nullptr, nullptr, card);
    EXPECT_EQ(zelto::JNIHelper::jstring2string(env, out), "17");
    EXPECT_EQ(lastQuery().substr(lastQuery().find("&name=")), "&name=&cardid=42&handle=auth");
    // No Java call returns here to free local references, so both are deleted by hand once the
    // result has been read.
    env->DeleteLocalRef(out);
    env->DeleteLocalRef(card);
}

}  // namespace
