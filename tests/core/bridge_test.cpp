// The Java bridge against the real JVM (the Java side loads the library, so the kit gets the VM
// from JNI_OnLoad) and the main-thread hop.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "core/JNIHelper.h"
#include "core/Thread.h"
#include "core/Toast.h"
#include "tests/support/main_queue.h"
#include "tests/support/harness.h"

namespace {

using zelto::JNIHelper;
using zelto::StringMap;

jint javaThreadCount(JNIEnv* env) {
    jclass thread = env->FindClass("java/lang/Thread");
    jmethodID count = env->GetStaticMethodID(thread, "activeCount", "()I");
    jint n = env->CallStaticIntMethod(thread, count);
    env->DeleteLocalRef(thread);
    return n;
}

TEST(JavaBridge, VmAndAppClassLoaderArriveWithTheLibrary) {
    gbtest::jvm();
    EXPECT_NE(JNIHelper::getJavaVM(), nullptr);
    EXPECT_NE(JNIHelper::getContext(), nullptr);
    EXPECT_NE(zelto::jobject_classloader, nullptr);
    EXPECT_EQ(gbtest::journalOf("com/libZelto/CoreManagerNative", "getContext").size(), 1u);
    jclass c = JNIHelper::findClass("com/libZelto/CoreManagerNative");
    EXPECT_NE(c, nullptr);
    JNIEnv* env = JNIHelper::getEnv();
    EXPECT_EQ(env, gbtest::jvm());
    env->DeleteLocalRef(c);
    EXPECT_EQ(JNIHelper::findClass("com/libZelto/NoSuchClass"), nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST(JavaBridge, WorkerThreadsReachAppClassesAndAreDetachedAtTheirEnd) {
    JNIEnv* mainEnv = gbtest::jvm();
    gbtest::clearJournal();
    const jint before = javaThreadCount(mainEnv);
    jint during = 0;
    bool found = false;
    gbtest::LogCapture log;
    std::thread worker([&] {
        JNIEnv* env = JNIHelper::getEnv();
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(JNIHelper::getEnv(), env);   // one environment per thread, kept
        during = javaThreadCount(env);
        jclass c = JNIHelper::findClass("gamebox/test/Probe");
        found = c != nullptr;
        if (c) env->DeleteLocalRef(c);
        zelto::Toast::makeText("from a worker");
    });
    worker.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(during, before + 1);   // attached while it ran
    EXPECT_EQ(javaThreadCount(mainEnv), before);   // and detached when it ended
    auto toasts = gbtest::journalOf("com/libZelto/CoreManagerNative", "makeText");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].args, std::vector<std::string>{"from a worker"});
    // The trace a device log shows for a worker's first bridge call and for a toast.
    const auto bridge = log.texts("JNIHelper");
    EXPECT_NE(std::find(bridge.begin(), bridge.end(), "cacheEnv"), bridge.end());
    EXPECT_NE(std::find(bridge.begin(), bridge.end(), "pthread_setspecific"), bridge.end());
    EXPECT_EQ(log.texts("zelto"), (std::vector<std::string>{"makeText 11111111111111", "makeText 222222222222222",
                                                            "makeText 33333333333333"}));
}

TEST(JavaBridge, AThreadTheBridgeAttachedStaysItsToDetachWhenLookedUpAgain) {
    // The mark that the bridge attached the thread lives in the thread key's value; a second
    // lookup of the same thread (JNI_OK this time) must not lose it.
    JNIEnv* mainEnv = gbtest::jvm();
    const jint before = javaThreadCount(mainEnv);
    JavaVM* vm = JNIHelper::getJavaVM();
    std::thread([vm] {
        JNIEnv* env = JNIHelper::getEnv();
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(JNIHelper::cacheEnv(vm), env);
        EXPECT_EQ(JNIHelper::getEnv(), env);
    }).join();
    EXPECT_EQ(javaThreadCount(mainEnv), before);
}

TEST(JavaBridge, StringMapSurvivesTheTripToAJavaHashMapAndBack) {
    gbtest::jvm();
    JNIEnv* env = JNIHelper::getEnv();
    const StringMap map = {{"pid", "7"}, {"name", "\xE4\xB8\xAD\xE6\x96\x87"}, {"empty", ""}, {"k=v,x", "a,b=c"}};
    jobject javaMap = JNIHelper::map2JavaHashMap(map);
    ASSERT_NE(javaMap, nullptr);
    EXPECT_EQ(JNIHelper::javaHashMap2Map(javaMap), map);
    EXPECT_EQ(JNIHelper::javaHashMap2Map(javaMap, {"pid", "absent", "name", "pid"}),
              (StringMap{{"pid", "7"}, {"name", "\xE4\xB8\xAD\xE6\x96\x87"}}));
    env->DeleteLocalRef(javaMap);
    jobject emptyMap = JNIHelper::map2JavaHashMap({});
    EXPECT_TRUE(JNIHelper::javaHashMap2Map(emptyMap).empty());
    env->DeleteLocalRef(emptyMap);
}

TEST(JavaBridge, NullKeysValuesAndNonTextsAreSkipped) {
    JNIEnv* env = gbtest::jvm();
    jclass hashMap = env->FindClass("java/util/HashMap");
    jobject m = env->NewObject(hashMap, env->GetMethodID(hashMap, "<init>", "()V"));
    jmethodID put = env->GetMethodID(hashMap, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    jstring k = env->NewStringUTF("k"), v = env->NewStringUTF("v"), nk = env->NewStringUTF("nullValue"),
            ik = env->NewStringUTF("number");
    jclass integer = env->FindClass("java/lang/Integer");
    jobject five = env->CallStaticObjectMethod(integer, env->GetStaticMethodID(integer, "valueOf", "(I)Ljava/lang/Integer;"), 5);
    env->CallObjectMethod(m, put, k, v);
    env->CallObjectMethod(m, put, nk, nullptr);
    env->CallObjectMethod(m, put, nullptr, v);
    env->CallObjectMethod(m, put, ik, five);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(JNIHelper::javaHashMap2Map(m), (StringMap{{"k", "v"}}));
    EXPECT_EQ(JNIHelper::javaHashMap2Map(m, {"nullValue", "number", "k"}), (StringMap{{"k", "v"}}));
    EXPECT_TRUE(JNIHelper::javaHashMap2Map(nullptr).empty());

    // Not a map at all: the failed method lookups leave no Java exception behind.
    jstring notAMap = env->NewStringUTF("plain text");
    EXPECT_TRUE(JNIHelper::javaHashMap2Map(notAMap).empty());
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(JNIHelper::javaHashMap2Map(notAMap, {"k"}).empty());
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(notAMap);
}

TEST(JavaBridge, TextConversions) {
    JNIEnv* env = gbtest::jvm();
    EXPECT_EQ(JNIHelper::jstring2string(nullptr), "");
    EXPECT_EQ(JNIHelper::jstring2string(nullptr, env->NewStringUTF("x")), "");
    jstring s = env->NewStringUTF("\xE4\xB8\xAD" "ab");
    EXPECT_EQ(JNIHelper::jstring2string(s), "\xE4\xB8\xAD" "ab");
    env->DeleteLocalRef(s);

    EXPECT_EQ(JNIHelper::map2String({}), "");
    EXPECT_EQ(JNIHelper::map2String({{"a", "1"}}), "a=1");
    const std::string two = JNIHelper::map2String({{"a", "1"}, {"b", "2"}});
    EXPECT_TRUE(two == "a=1,b=2" || two == "b=2,a=1") << two;
}

// Java's own length and characters, through String.length and codePointAt.
std::pair<jint, jint> javaLengthAndLastCodePoint(JNIEnv* env, jstring s) {
    jclass string = env->FindClass("java/lang/String");
    const jint length = env->CallIntMethod(s, env->GetMethodID(string, "length", "()I"));
    const jint count = env->CallIntMethod(s, env->GetMethodID(string, "codePointCount", "(II)I"), 0, length);
    jint last = -1;
    if (length > 0) {
        const jint at = env->CallIntMethod(s, env->GetMethodID(string, "offsetByCodePoints", "(II)I"), 0, count - 1);
        last = env->CallIntMethod(s, env->GetMethodID(string, "codePointAt", "(I)I"), at);
    }
    env->DeleteLocalRef(string);
    return {count, last};
}

TEST(JavaBridge, TextCrossesAsStandardUtf8BothWays) {
    JNIEnv* env = gbtest::jvm();
    const struct {
        const char* what;
        std::string native;   // standard UTF-8
        jint codePoints;
        jint last;
    } cases[] = {
        {"past U+FFFF", "R\xF0\x9F\x98\x80", 2, 0x1F600},
        {"a NUL inside", std::string("a\0b", 3), 3, 'b'},
        {"three-byte", "\xE4\xB8\xAD", 1, 0x4E2D},
        {"empty", "", 0, -1},
    };
    for (const auto& c : cases) {
        jstring s = JNIHelper::newJString(env, c.native);
        ASSERT_NE(s, nullptr) << c.what;
        const auto got = javaLengthAndLastCodePoint(env, s);
        EXPECT_EQ(got.first, c.codePoints) << c.what;
        EXPECT_EQ(got.second, c.last) << c.what;
        EXPECT_EQ(JNIHelper::jstring2string(env, s), c.native) << c.what;
        env->DeleteLocalRef(s);
    }
    // From Java: a surrogate pair is one 4-byte character; a lone surrogate becomes U+FFFD.
    const jchar pair[] = {'R', 0xD83D, 0xDE00};
    jstring fromJava = env->NewString(pair, 3);
    EXPECT_EQ(JNIHelper::jstring2string(env, fromJava), "R\xF0\x9F\x98\x80");
    env->DeleteLocalRef(fromJava);
    const jchar lone[] = {0xD83D, 'x'};
    jstring broken = env->NewString(lone, 2);
    EXPECT_EQ(JNIHelper::jstring2string(env, broken), "\xEF\xBF\xBDx");
    env->DeleteLocalRef(broken);
    // Bytes that are no UTF-8 reach Java as U+FFFD each, never as a JNI error.
    EXPECT_EQ(JNIHelper::utf8ToUtf16("\xFFok\xC0\x80"), u"\uFFFDok\uFFFD\uFFFD");
}

TEST(JavaBridge, WithoutAVmEverythingIsEmpty) {
    // No JVM in this process: the bridge answers with empty values and nothing crashes.
    gbtest::LogCapture log;
    EXPECT_EQ(JNIHelper::getJavaVM(), nullptr);
    EXPECT_EQ(JNIHelper::getEnv(), nullptr);
    const auto bridge = log.texts("JNIHelper");
    EXPECT_NE(std::find(bridge.begin(), bridge.end(), "cacheEnv"), bridge.end());   // the miss is traced
    EXPECT_EQ(JNIHelper::findClass("java/util/HashMap"), nullptr);
    EXPECT_EQ(JNIHelper::map2JavaHashMap({{"a", "b"}}), nullptr);
    EXPECT_TRUE(JNIHelper::javaHashMap2Map(nullptr, {"a"}).empty());
    zelto::Toast::makeText("nobody listens");
}

TEST(MainThreadHop, RunsAtOnceOnTheMainThreadAndBeforeAnyHop) {
    // Before any hop: a worker runs the task itself, before the call returns.
    bool ranOnWorker = false;
    std::thread([&] {
        bool ran = false;
        zelto::Thread::runOnAppMainThread([&] { ran = true; });
        ranOnWorker = ran;
    }).join();
    EXPECT_TRUE(ranOnWorker);

    auto& queue = gbtest::MainQueue::instance();
    queue.install();
    EXPECT_TRUE(zelto::Thread::isAppMainThread());
    bool ran = false;
    zelto::Thread::runOnAppMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);   // on the main thread: at once, even with the hop installed
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(MainThreadHop, WorkerTasksWaitForTheMainLoop) {
    auto& queue = gbtest::MainQueue::instance();
    queue.install();
    std::atomic<int> runs{0};
    pthread_t ranOn{};
    std::thread([&] {
        zelto::Thread::runOnAppMainThread([&] {
            ranOn = pthread_self();
            ++runs;
        });
        EXPECT_EQ(runs.load(), 0);   // not before the call returned
    }).join();
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));

    // The last hop installed wins and moves the main thread with it.
    std::thread([&] { queue.install(); }).join();
    bool ran = false;
    zelto::Thread::runOnAppMainThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    queue.drain();
    EXPECT_TRUE(ran);
}

TEST(MainThreadHop, ReinstallingReplacesTheHopAndTheMainThread) {
    std::atomic<int> toFirst{0}, toSecond{0};
    zelto::Thread::setOnRequestAppMainThreadCallback([&](zelto::Thread::Task) { ++toFirst; });
    pthread_t second{};
    bool ranOnSecondAtOnce = false;
    std::thread([&] {
        second = pthread_self();
        zelto::Thread::setOnRequestAppMainThreadCallback([&](zelto::Thread::Task) { ++toSecond; });
        bool ran = false;
        zelto::Thread::runOnAppMainThread([&] { ran = true; });
        ranOnSecondAtOnce = ran;   // the installing thread is now the main thread
    }).join();
    EXPECT_TRUE(ranOnSecondAtOnce);
    bool ran = false;
    zelto::Thread::runOnAppMainThread([&] { ran = true; });   // this thread is no longer the main one
    EXPECT_FALSE(ran);
    EXPECT_EQ(toFirst.load(), 0);
    EXPECT_EQ(toSecond.load(), 1);
}

}  // namespace
