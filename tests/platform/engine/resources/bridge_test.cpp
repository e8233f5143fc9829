// The engine log and the Java bridge helper against the real JVM.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/JavaBridge.h"
#include "platform/engine/Log.h"
#include "tests/support/harness.h"

namespace {

using engine::JavaBridge;
using engine::JniMethodInfo;

// Checks that each engine::log call gives one formatted line, and that the JNI helper finds static
// methods and converts Java strings in a running JVM. The bridge test makes its lookups on a new
// thread, joins it before reading the results, then converts strings on the main thread.
TEST(EngineLog, OneCapturedLinePerCall) {
    gbtest::LogCapture capture;
    engine::log("runScene %s", "HelperBubble");
    engine::log("SelectLevel::Umeng_UI %d", 12);
    EXPECT_EQ(capture.texts("engine"),
              (std::vector<std::string>{"runScene HelperBubble", "SelectLevel::Umeng_UI 12"}));
}

TEST(JavaBridge, FindsStaticMethodsFromAnyThreadAndConvertsStrings) {
    gbtest::jvm();
    ASSERT_NE(JavaBridge::getJavaVM(), nullptr);
    std::string answer;
    // Both start as true, so a false after the join proves the lookups ran and failed.
    bool missingClass = true, missingMethod = true;
    std::thread worker([&] {
        JniMethodInfo info;
        ASSERT_TRUE(JavaBridge::getStaticMethodInfo(info, "java/lang/String", "valueOf", "(I)Ljava/lang/String;"));
        auto s = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, 4711));
        answer = JavaBridge::jstringToUtf8(info.env, s);
        info.env->DeleteLocalRef(s);
        info.env->DeleteLocalRef(info.classID);
        missingClass = JavaBridge::getStaticMethodInfo(info, "no/such/Class", "f", "()V");
        missingMethod = JavaBridge::getStaticMethodInfo(info, "java/lang/String", "noSuch", "()V");
        EXPECT_FALSE(info.env == nullptr && JavaBridge::getEnv()->ExceptionCheck());
        // A failed JNI lookup raises a Java exception; left pending, it would make most further
        // JNI calls on this thread invalid.
        EXPECT_FALSE(JavaBridge::getEnv()->ExceptionCheck());
    });
    worker.join();
    EXPECT_EQ(answer, "4711");
    EXPECT_FALSE(missingClass);
    EXPECT_FALSE(missingMethod);

    // Characters outside the BMP come out as standard 4-byte UTF-8, NULs are kept.
    JNIEnv* env = JavaBridge::getEnv();
    // In UTF-8 these take 1, 1, 3, 4 (the surrogate pair) and 3 bytes (U+FFFD for the lone
    // surrogate): 12 in all.
    const jchar units[] = {'a', 0, 0x4E2D, 0xD83D, 0xDE00, 0xD800};
    jstring s = env->NewString(units, 6);
    EXPECT_EQ(JavaBridge::jstringToUtf8(env, s), std::string("a\0\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBD", 12));
    env->DeleteLocalRef(s);
    EXPECT_EQ(JavaBridge::jstringToUtf8(env, nullptr), "");
}

}  // namespace
