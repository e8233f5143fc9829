// The ad manager as the app runs it: the Java ad layer's stand-in in a real JVM, the main-thread
// queue, the manual clock for the refresh waits, and one loopback server standing for the
// ad-configuration and data services.
#pragma once
#include <gtest/gtest.h>

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

#include "ad/ADConfig.h"
#include "ad/ADManagerImplAndroid.h"
#include "channel/MMChnl.h"
#include "tests/support/device.h"
#include "tests/support/http_server.h"
#include "tests/support/main_queue.h"

extern "C" {
JNIEXPORT jstring JNICALL Java_com_libAD_ADManagerNative_nativeGetPositionName(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeSetSourceItemStatus(JNIEnv*, jclass, jint, jint);
JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeOnAdClicked(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeOpenResult(JNIEnv*, jclass, jint, jint);
JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeAddGameCoin(JNIEnv*, jclass, jint, jint, jint, jstring);
JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeGameAwaken(JNIEnv*, jclass);
JNIEXPORT jboolean JNICALL Java_com_libAD_ADManagerNative_nativeIsAwakenADSuitable(JNIEnv*, jclass);
JNIEXPORT jint JNICALL Java_com_libAD_ADManagerNative_getClickLimitNum(JNIEnv*, jclass);
JNIEXPORT jstring JNICALL Java_com_libAD_ADManagerNative_nativeGetProperty(JNIEnv*, jclass, jstring);
}

namespace adandroid {

constexpr const char* kJavaClass = "com/libAD/ADManagerNative";

// A configuration with the source "gdt" (one video placement) and the position "video_pos".
std::string configDocument(const std::string& md5, int update = 300, const std::string& extra = "");
// A channel document ("response" with one child per pair).
std::string channelDocument(const std::vector<std::pair<std::string, std::string>>& pairs);

class AndroidAdTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    zelto::ad::ADManagerImplAndroid* mgr();
    JNIEnv* env() { return env_; }
    size_t drain() { return queue.drain(); }
    bool drainUntil(const std::function<bool()>& pred);
    // Hands the manager a downloaded channel set with these values, as the channel manager would.
    void deliverNetChannel(const std::vector<std::pair<std::string, std::string>>& pairs);
    // The configuration requests the service received, in order.
    std::vector<gbtest::LoopbackServer::Request> configRequests(const std::string& path = "/adcfg") const;
    bool waitForConfigRequests(size_t n, const std::string& path = "/adcfg") const;
    // The text argument of every journal call of one ADManagerNative method.
    std::vector<std::string> javaTexts(const std::string& method);
    // The pool's items, in order.
    std::vector<zelto::ad::ADSourceItemPtr> items();
    std::string md5InForce();

    gbtest::MainQueue& queue = gbtest::MainQueue::instance();
    gbtest::Device device;
    // Stopped with the test: the refresh worker never ends, and its later requests only fail.
    gbtest::LoopbackServer server;

private:
    std::vector<std::shared_ptr<zelto::MMChnlNet>> channels_;
    JNIEnv* env_ = nullptr;
};

}  // namespace adandroid
