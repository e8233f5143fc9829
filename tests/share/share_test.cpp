// The share bridge: requests to com/libShare/ShareManagerNative, results on the Java thread that
// reports them, and the share texts of the configuration service.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "share/ShareManager.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

using zelto::share::ShareInfo;
using zelto::share::ShareManager;

// Asks Java for the current thread and its name over JNI, so the answer is the thread this runs
// on. Results calls it inside the callback to record where a result was delivered. The local
// references are released by hand, since on a thread that does not soon return to Java they would
// otherwise pile up.
std::string javaThreadName() {
    JNIEnv* env = zelto::JNIHelper::getEnv();
    jclass thread = env->FindClass("java/lang/Thread");
    jobject current = env->CallStaticObjectMethod(thread, env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;"));
    auto name = static_cast<jstring>(env->CallObjectMethod(current, env->GetMethodID(thread, "getName", "()Ljava/lang/String;")));
    std::string out = zelto::JNIHelper::jstring2string(env, name);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(current);
    env->DeleteLocalRef(thread);
    return out;
}

// Collects what the callbacks deliver. They run on a Java thread while the test thread reads, so
// one mutex guards both lists. A call appends to got and threads under the same lock, which keeps
// entry i of both lists about the same result.
struct Results {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> got;
    std::vector<std::string> threads;

    // The function keeps a plain pointer to this object, so a Results has to outlive the requests
    // that carry its callback. The thread name is fetched before the lock is taken, which keeps
    // the JNI calls out of the locked part.
    zelto::share::ShareCallback callback() {
        return [this](int code, std::string text) {
            const std::string thread = javaThreadName();
            std::lock_guard<std::mutex> lock(mutex);
            got.emplace_back(code, text);
            threads.push_back(thread);
        };
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return got.size();
    }
};

TEST(ShareManager, ResultsArriveOnTheReportingJavaThreadWithCodeAndText) {
    gbtest::jvm();
    ShareManager::init();
    const struct {
        const char* how;
        int code;
    } cases[] = {{"done", 0}, {"cancelled", 2}};
    Results results;
    for (const auto& c : cases) {
        gbtest::setBehaviour("share.result", c.how);
        gbtest::setBehaviour("share.text", std::string("text of ") + c.how);
        // Results add up over the loop: the wait after "done" expects size 1, the one after
        // "cancelled" size 2. Counting before the request keeps the second wait from being met by
        // the first result.
        const size_t before = results.size();
        ShareManager::share(ShareInfo(), results.callback());
        ASSERT_TRUE(gbtest::waitUntil([&] { return results.size() == before + 1; })) << c.how;
        // Held while got and threads are read directly. The mutex is not recursive, so size() must
        // not be called in this scope.
        std::lock_guard<std::mutex> lock(results.mutex);
        EXPECT_EQ(results.got.back(), std::make_pair(c.code, std::string("text of ") + c.how));
        EXPECT_EQ(results.threads.back(), "device");
    }
}

TEST(ShareManager, RequestsCarryTheDefaultsAndTheCallersValues) {
    gbtest::jvm();
    gbtest::clearJournal();
    gbtest::setBehaviour("share.result", "none");
    ShareManager::share(ShareInfo(), {});
    ShareInfo info;
    info.setValue("shareTo", "2");
    info.setValue("title", "Bubble");
    ShareManager::share(info, {});
    ShareManager::invite(info, {});
    EXPECT_FALSE(ShareManager::inviteEnable(info));
    gbtest::setBehaviour("share.inviteEnable", "1");
    EXPECT_TRUE(ShareManager::inviteEnable(info));
    EXPECT_TRUE(ShareManager::isShareAvailable(ShareInfo()));
    // The journal is compared whole and in order, so a missing or extra Java call fails too. With
    // no values set, a request holds platform=1, shareTo=1 and shareType=0; the caller's shareTo=2
    // replaces the default and title is added. isShareAvailable leaves no entry.
    EXPECT_EQ(gbtest::journalLines(),
              (std::vector<std::string>{
                  "com/libShare/ShareManagerNative.share({platform=1, shareTo=1, shareType=0})",
                  "com/libShare/ShareManagerNative.share({platform=1, shareTo=2, shareType=0, title=Bubble})",
                  "com/libShare/ShareManagerNative.invite({platform=1, shareTo=2, shareType=0, title=Bubble})",
                  "com/libShare/ShareManagerNative.inviteEnable({platform=1, shareTo=2, shareType=0, title=Bubble})",
                  "com/libShare/ShareManagerNative.inviteEnable({platform=1, shareTo=2, shareType=0, title=Bubble})",
              }));
}

TEST(ShareManager, ALaterShareTakesOverTheCallbackAndInvitesKeepTheirOwn) {
    gbtest::jvm();
    gbtest::setBehaviour("device.hold", "1");   // every request leaves before the first answer
    Results first, second, invites;
    ShareManager::share(ShareInfo(), first.callback());
    ShareManager::share(ShareInfo(), second.callback());
    ShareManager::invite(ShareInfo(), invites.callback());
    gbtest::setBehaviour("device.hold", "0");
    // Both share results go to the callback registered last, so second reaches 2 while first stays
    // at 0.
    ASSERT_TRUE(gbtest::waitUntil([&] { return second.size() == 2 && invites.size() == 1; }));
    // Lets the device finish before the counts are read again, so a late or doubled result would
    // show.
    ASSERT_TRUE(host::settleDevice());
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(invites.size(), 1u);
}

TEST(ShareManager, ShareTextsComeFromTheConfigurationService) {
    gbtest::jvm();
    gbtest::setBehaviour("Utils.get_prjid", "45");
    gbtest::LoopbackServer server;
    zelto::KitSettings::set(zelto::KitSettings::kConfigService, "http://127.0.0.1:" + std::to_string(server.port()));
    // The server's thread reads the reply the test changes between requests; the socket orders
    // the two, but the race detector cannot see that, so the text is shared under a lock.
    std::mutex replyLock;
    std::string reply =
        "<root><resultCode>0</resultCode><resultMsg>ok</resultMsg><url>https://s.example/p?a=1&amp;b</url>"
        "<title>Beat me</title><content>I scored 1200</content></root>";
    server.route("/wxshare", [&](const gbtest::LoopbackServer::Request&) {
        gbtest::LoopbackServer::Reply r;
        std::lock_guard<std::mutex> lock(replyLock);
        r.body = reply;
        return r;
    });
    zelto::share::WXShareData data = ShareManager::getWXShare(3, 1200);
    ASSERT_EQ(server.requestCount(), 1u);
    // The request packs its fields into one base64 parameter. Decoded, it starts with the project
    // id set above and holds the arguments 3 and 1200 as level and score.
    const std::string query = zelto::base64_decode(server.requests()[0].param("value"));
    EXPECT_EQ(query.rfind("pid=45&", 0), 0u) << query;
    EXPECT_NE(query.find("&level=3&score=1200"), std::string::npos) << query;
    EXPECT_EQ(data.resultCode, "0");
    EXPECT_EQ(data.resultMsg, "ok");
    // The text between the tags is taken as it stands: the encoded ampersand of the reply is not
    // decoded.
    EXPECT_EQ(data.url, "https://s.example/p?a=1&amp;b");
    EXPECT_EQ(data.title, "Beat me");
    EXPECT_EQ(data.content, "I scored 1200");

    // Text without the tags, a tag left open, or a failed status: empty texts.
    for (const char* body : {"not a document", "<title>open", ""}) {
        {
            // The lock ends with this block, before the request. Held across getWXShare, it would
            // block the handler that copies reply while the test waits for that handler's answer.
            std::lock_guard<std::mutex> lock(replyLock);
            reply = body;
        }
        data = ShareManager::getWXShare(1, 1);
        EXPECT_EQ(data.title, "") << body;
        EXPECT_EQ(data.resultCode, "") << body;
    }
    gbtest::LoopbackServer::Reply failed;
    failed.status = 500;
    failed.body = "<title>x</title>";
    // This body has a well-formed title, so the empty text below comes from the status 500 and not
    // from the parsing.
    server.route("/wxshare", failed);
    EXPECT_EQ(ShareManager::getWXShare(1, 1).title, "");
}

}  // namespace
