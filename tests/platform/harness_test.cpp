// The harness itself, proved for real: the JVM, the journal, the loopback server, the log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/android/assets.h"
#include "platform/android/jvm.h"
#include "platform/android/log.h"
#include "platform/android/properties.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

#include <httplib.h>

namespace {

TEST(JavaHarness, JavaSideCallsAnExportResolvedByName) {
    gbtest::TempDir assets;
    assets.write("data/a.txt", "alpha");
    gbtest::jvm(assets.path());
    // The bootstrap handed its AssetManager to the library through
    // Java_gamebox_device_Bootstrap_nativeSetAssetManager, bound by the JVM by name.
    android::AssetManager* am = android::appAssetManager();
    // Asserted rather than expected, because the next line dereferences the pointer.
    ASSERT_NE(am, nullptr);
    EXPECT_EQ(am->root(), assets.path());
    ASSERT_NE(android::javaVM(), nullptr);
}

TEST(JavaHarness, WorkerThreadCallIsJournalledAndDetached) {
    gbtest::jvm();
    // Calls journalled by earlier cases in the same process would break the count of exactly one
    // below.
    gbtest::clearJournal();
    // The set answer differs from the text passed in, so getting it back shows that the reply came
    // from the behaviour table and not from a plain echo of "hello".
    gbtest::setBehaviour("probe.echo", "from device");
    std::string answer;
    std::thread worker([&] {
        JNIEnv* env = android::currentEnv();
        // An ASSERT inside the lambda returns only from the lambda. The case itself goes on, and
        // then fails on the empty answer after the join.
        ASSERT_NE(env, nullptr);
        jclass probe = env->FindClass("gamebox/test/Probe");
        ASSERT_NE(probe, nullptr);
        jmethodID echo = env->GetStaticMethodID(probe, "echo", "(Ljava/lang/String;I)Ljava/lang/String;");
        jstring text = env->NewStringUTF("hello");
        auto r = static_cast<jstring>(env->CallStaticObjectMethod(probe, echo, text, 42));
        answer = android::toStdString(env, r);
        // The thread was not entered from Java, so no returning native frame frees these local
        // references; without the deletes they would last until the thread detaches.
        env->DeleteLocalRef(r);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(probe);
    });
    // The join also makes the worker's write to answer visible here, so the string needs no lock.
    worker.join();
    EXPECT_EQ(answer, "from device");
    auto calls = gbtest::journalOf("gamebox/test/Probe", "echo");
    ASSERT_EQ(calls.size(), 1u);
    // The journal keeps arguments as text, so the Java int 42 is compared as "42".
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"hello", "42"}));
    EXPECT_EQ(calls[0].line(), "gamebox/test/Probe.echo(hello, 42)");
    // The worker was detached when it ended: the VM no longer lists it as a Java thread.
    JNIEnv* env = host::env();
    jclass thread = env->FindClass("java/lang/Thread");
    jmethodID count = env->GetStaticMethodID(thread, "activeCount", "()I");
    jint before = env->CallStaticIntMethod(thread, count);
    // This thread does nothing but ask for its environment. Were it still attached after its end,
    // the count would be one above the value taken just before.
    std::thread second([] { android::currentEnv(); });
    second.join();
    EXPECT_EQ(env->CallStaticIntMethod(thread, count), before);
}

TEST(JavaHarness, InvokeRunsOnTheDeviceThread) {
    gbtest::jvm();
    std::string result, error;
    ASSERT_TRUE(host::invokeJava("gamebox/test/Probe", "threadName", {}, &result, &error)) << error;
    EXPECT_EQ(result, "device");
    // A failed lookup comes back as false with the Java exception's text in error, so the caller
    // has no pending exception to read for itself.
    EXPECT_FALSE(host::invokeJava("gamebox/test/Probe", "missing", {}, &result, &error));
    EXPECT_NE(error.find("NoSuchMethod"), std::string::npos) << error;
}

TEST(JavaHarness, LaterAnswerArrivesOnTheDeviceThreadAndSettles) {
    JNIEnv* env = gbtest::jvm();
    gbtest::clearJournal();
    // The hold has to be set before answerLater is called, or the answer could arrive before the
    // checks that it has not.
    gbtest::setBehaviour("device.hold", "1");
    jclass probe = env->FindClass("gamebox/test/Probe");
    ASSERT_NE(probe, nullptr);
    jmethodID later = env->GetStaticMethodID(probe, "answerLater", "(Ljava/lang/String;)V");
    jstring text = env->NewStringUTF("paid");
    env->CallStaticVoidMethod(probe, later, text);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(probe);
    EXPECT_FALSE(host::settleDevice(50));   // held until the test lets it go
    // The runner's settle after each frame does not wait for a held answer.
    EXPECT_TRUE(host::settleScheduledAnswers(50));
    EXPECT_TRUE(gbtest::journalOf("gamebox/test/Probe", "answered").empty());
    // Letting go only allows the delivery; the settle that follows waits for it, so the journal
    // can be read without a race.
    gbtest::setBehaviour("device.hold", "0");
    ASSERT_TRUE(host::settleDevice());
    auto calls = gbtest::journalOf("gamebox/test/Probe", "answered");
    ASSERT_EQ(calls.size(), 1u);
    // The second argument is the name of the delivering thread, the same "device" that threadName
    // gives in the case above.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"paid", "device"}));
}

TEST(LoopbackServer, KeepsRawPlusAndRecordsRequests) {
    gbtest::LoopbackServer server;
    gbtest::LoopbackServer::Reply ok;
    ok.body = "ok";
    server.route("/cfg", ok);
    // Raw bytes on the socket, so no client library can rewrite the query.
    std::string reply = gbtest::rawExchange(
        server.port(), "GET /cfg?value=ab+c/d==&x=%2B HTTP/1.1\r\nHost: a\r\nX-Kit: 1\r\nConnection: close\r\n\r\n");
    // rfind with position 0 can match only at the very start, so this is a starts-with test on the
    // status line.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 2), "ok");
    ASSERT_EQ(server.requestCount(), 1u);
    auto r = server.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/cfg?value=ab+c/d==&x=%2B");
    EXPECT_EQ(r.path, "/cfg");
    // Two rules show here: a raw plus stays a plus, where form decoding would give "ab c/d==", and
    // only the first equals sign splits name from value, so the trailing "==" survives.
    EXPECT_EQ(r.param("value"), "ab+c/d==");
    // Percent escapes are still decoded: %2B turns into a plus, while target above keeps the text
    // as sent.
    EXPECT_EQ(r.param("x"), "+");
    // Sent as X-Kit and looked up as x-kit: header names match whatever their case.
    EXPECT_EQ(r.header("x-kit"), "1");
    httplib::Client client("127.0.0.1", server.port());
    EXPECT_EQ(client.Get("/nothing")->status, 404);
    // The route was set by path alone, so it answers a POST as well as the GET above.
    auto posted = client.Post("/cfg", "a+b=c", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(server.requests().back().method, "POST");
    EXPECT_EQ(server.requests().back().body, "a+b=c");
}

// A long-lived server bounded to its latest records still counts and waits on every request.
TEST(LoopbackServer, KeepsOnlyTheLatestRequestsWhenBounded) {
    gbtest::LoopbackServer server;
    server.route("/n", gbtest::reply(200, "ok"));
    httplib::Client client("127.0.0.1", server.port());
    ASSERT_TRUE(client.Get("/n?i=0"));
    // The bound is set after i=0 was recorded. With i=1 to 4 sent next, five requests are counted
    // but only the records of 3 and 4 remain.
    server.keepLatestRequests(2);
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(client.Get("/n?i=" + std::to_string(i)));
    // With a wait of zero this passes only if the count already stands at five, which shows that
    // it goes by requests received and not by the two records kept.
    EXPECT_TRUE(server.waitForRequests(5, std::chrono::seconds(0)));
    EXPECT_EQ(server.requestCount(), 5u);
    auto kept = server.requests();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].param("i"), "3");
    EXPECT_EQ(kept[1].param("i"), "4");
    // A bound of zero drops the records already held and keeps no later ones, yet the next request
    // still raises the count from 5 to 6. Only clearRequests takes it back to zero.
    server.keepLatestRequests(0);
    EXPECT_TRUE(server.requests().empty());
    ASSERT_TRUE(client.Get("/n?i=5"));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(server.requestCount(), 6u);
    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(LoopbackServer, GzipRedirectAndClosedConnection) {
    gbtest::LoopbackServer server;
    gbtest::LoopbackServer::Reply gz;
    gz.body = std::string(1000, 'z');
    gz.gzip = true;
    server.route("/gz", gz);
    gbtest::LoopbackServer::Reply moved;
    moved.redirectTo = "/gz";
    server.route("/old", moved);
    gbtest::LoopbackServer::Reply cut;
    cut.body = "never sent";
    cut.closeConnection = true;
    server.route("/cut", cut);
    std::string raw = gbtest::rawExchange(server.port(), "GET /gz HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    EXPECT_NE(raw.find("Content-Encoding: gzip"), std::string::npos);
    EXPECT_NE(raw.find(gbtest::gzipBytes(gz.body)), std::string::npos);
    httplib::Client client("127.0.0.1", server.port());
    client.set_follow_location(true);
    auto res = client.Get("/old");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, gz.body);   // the client unpacked it
    std::string partial = gbtest::rawExchange(server.port(), "GET /cut HTTP/1.1\r\nHost: a\r\n\r\n");
    // The head announces the 10 bytes of "never sent", but the connection ends before the body, so
    // a client sees a reply cut short and not an empty one.
    EXPECT_NE(partial.find("Content-Length: 10"), std::string::npos) << partial;
    EXPECT_EQ(partial.find("never sent"), std::string::npos);
    // Four requests: /gz raw, /old, /gz again when the client follows the redirect, and /cut.
    EXPECT_EQ(server.requestCount(), 4u);
}

TEST(LoopbackServer, SendsRepliesAsSetWhateverTheClientAccepts) {
    // libcurl with decoding on sends Accept-Encoding; the bytes on the wire must still be the
    // route's own (a plain body not compressed again, a gzip body compressed once).
    gbtest::LoopbackServer server;
    gbtest::LoopbackServer::Reply plain;
    plain.body = std::string(300, 'p');
    server.route("/plain", plain);
    gbtest::LoopbackServer::Reply gz;
    gz.body = std::string(300, 'z');
    gz.gzip = true;
    server.route("/gz", gz);
    gbtest::LoopbackServer::Reply failed;
    failed.status = 500;
    server.route("/failed", failed);
    // Each row holds the exact body bytes expected on the wire; a null encoding means that the
    // head must have no Content-Encoding at all.
    struct Case {
        const char* path;
        std::string body;
        const char* encoding;
        const char* status;
    } cases[] = {{"/plain", plain.body, nullptr, "HTTP/1.1 200"},
                 {"/gz", gbtest::gzipBytes(gz.body), "gzip", "HTTP/1.1 200"},
                 {"/failed", "", nullptr, "HTTP/1.1 500"}};
    for (auto& c : cases) {
        std::string raw = gbtest::rawExchange(
            server.port(), std::string("GET ") + c.path +
                               " HTTP/1.1\r\nHost: a\r\nAccept-Encoding: deflate, gzip, br\r\nConnection: close\r\n\r\n");
        size_t end = raw.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << c.path;
        std::string head = raw.substr(0, end), body = raw.substr(end + 4);
        EXPECT_EQ(head.rfind(c.status, 0), 0u) << head;
        // The whole remainder is compared, so chunk framing or a second compression would fail
        // here even if the head looked right.
        EXPECT_EQ(body, c.body) << c.path;
        size_t first = head.find("Content-Encoding:");
        if (c.encoding) {
            EXPECT_NE(head.find(std::string("Content-Encoding: ") + c.encoding), std::string::npos) << head;
            // Searching from just past the first match finds a second header, which would mean
            // that the body was encoded twice. If there was no first one, npos + 1 wraps to 0 and
            // the search simply covers the whole head.
            EXPECT_EQ(head.find("Content-Encoding:", first + 1), std::string::npos) << head;
        } else {
            EXPECT_EQ(first, std::string::npos) << head;
        }
    }
}

TEST(AndroidLog, CaptureSeesPriorityTagAndText) {
    gbtest::LogCapture capture;
    android::logPrint(android::LOG_WARN, "ADLog", "open %s %d", "pos", 3);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, android::LOG_WARN);
    EXPECT_EQ(lines[0].tag, "ADLog");
    EXPECT_EQ(lines[0].text, "open pos 3");
    EXPECT_EQ(android::priorityLetter(android::LOG_WARN), 'W');
    // Long lines are not cut.
    android::logPrint(android::LOG_DEBUG, "t", "%s", std::string(3000, 'x').c_str());
    EXPECT_EQ(capture.lines().back().text.size(), 3000u);
}

TEST(AndroidLog, StderrLinesAreFilteredByLevel) {
    gbtest::TempDir dir;
    std::string path = dir.file("stderr.txt");
    gbtest::LogCapture capture;
    // Text buffered earlier must go to the real stderr before descriptor 2 is pointed at the file.
    std::fflush(stderr);
    int saved = dup(2);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    close(fd);
    // The level itself passes: DEBUG lies below INFO and is dropped, while INFO and FATAL reach
    // the file.
    android::setStderrLevel(android::LOG_INFO);
    android::logPrint(android::LOG_DEBUG, "Quiet", "not on stderr");
    android::logPrint(android::LOG_INFO, "ADLog", "init %d", 1);
    android::logPrint(android::LOG_FATAL, "core", "stop");
    // Flushed while descriptor 2 is still the file; after the restore, buffered lines would land
    // on the real stderr and be missing from the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    EXPECT_EQ(dir.read("stderr.txt"), "I/ADLog: init 1\nF/core: stop\n");
    EXPECT_EQ(capture.lines().size(), 3u);   // the hook sees every line, whatever the level
}

TEST(AndroidAssets, ListsAndReadsAFolder) {
    gbtest::TempDir dir;
    dir.write("xml/b.xml", "<b/>");
    dir.write("xml/a.xml", "0123456789");
    dir.write("xml/sub/c.xml", "c");
    android::AssetManager am(dir.path());
    auto listing = am.openDir("xml");
    std::vector<std::string> names;
    while (const char* n = listing->getNextFileName()) names.push_back(n);
    // Names come in sorted order although b.xml was written first, and neither the folder sub nor
    // the file in it is listed.
    EXPECT_EQ(names, (std::vector<std::string>{"a.xml", "b.xml"}));
    auto a = am.open("xml/a.xml");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getLength(), 10);
    char buf[4] = {};
    EXPECT_EQ(a->seek(6, SEEK_SET), 6);
    EXPECT_EQ(a->read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    // The read before took bytes 6 to 9, the last of ten, so the asset is at its end and a read
    // gives 0, not an error.
    EXPECT_EQ(a->read(buf, 4), 0);
    EXPECT_EQ(a->seek(-1, SEEK_SET), -1);
    // Starting from -1 shows that the call really fills in both values, since a start of 0 is a
    // valid answer.
    off64_t start = -1, length = -1;
    int fd = a->openFileDescriptor(&start, &length);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 10);
    char first = 0;
    EXPECT_EQ(pread(fd, &first, 1, start), 1);
    EXPECT_EQ(first, '0');
    // The descriptor belongs to the caller, who has to close it.
    close(fd);
    EXPECT_FALSE(am.open("missing.txt"));
    EXPECT_FALSE(am.open("../outside"));
    EXPECT_FALSE(am.open("xml"));   // a folder is not an asset
}

TEST(AndroidProperties, DefaultsOverridesAndTheBufferLimit) {
    char value[android::kPropertyValueMax];
    EXPECT_GT(android::systemPropertyGet("ro.build.version.sdk", value), 0);
    EXPECT_STREQ(value, "30");
    android::setSystemProperty("ro.product.model", std::string(200, 'm'));
    // The 200 characters are cut to 91 so that the terminating zero still fits in the buffer, and
    // the returned length is that of the cut text.
    EXPECT_EQ(android::systemPropertyGet("ro.product.model", value), 91);
    EXPECT_EQ(std::string(value).size(), 91u);
    // An unknown name also empties the buffer; otherwise the 91 characters from the call before
    // would still be there.
    EXPECT_EQ(android::systemPropertyGet("no.such.property", value), 0);
    EXPECT_STREQ(value, "");
    // Overrides are shared by the whole process, so the long model name is dropped before another
    // case can read it.
    android::resetSystemProperties();
    EXPECT_EQ(android::systemProperty("ro.build.version.release"), "11");
}

}  // namespace
