/*
 * Keeps the app's play time, game name and callbacks in one locked state that Java threads and
 * native code share. setActive measures each stretch in the foreground and adds it to the stored
 * "gametimes"; takeGameTimes removes what has been reported. Rewards and jumps from Java are
 * passed to the main thread. Callbacks and listeners are copied under the lock and called after it
 * is released, so they may call back into this class.
 */
#include "core/CoreManager.h"

#include <jni.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/JNIHelper.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/Thread.h"
#include "core/Utils.h"

// CoreManager::init lives with the services it starts (services/CoreManagerInit.cpp), above this
// layer.

namespace zelto {

bool CoreManager::isSDK = false;

namespace {

constexpr int kSecondsPerDay = 86400;

struct CoreState {
    std::mutex mutex;
    std::string gameName;
    // The second of the day the app last came to the foreground; only meaningful while
    // foreground is true, so a resume at 00:00:00 counts and a second background books nothing.
    int resumeTime = 0;
    // Tells a real start time from the initial 0, which is also a valid second of the day.
    bool foreground = false;
    CoreManager::TextCallback reward;
    CoreManager::TextCallback jump;
    std::vector<CoreManager::ActiveListener> listeners;
};

CoreState& state() {
    // Never destroyed: Java threads may still report activity while the process exits.
    static CoreState* s = new CoreState;
    return *s;
}

// Adds seconds (negative to take some off) to the stored play time, which never goes below 0;
// called under the state's lock.
int addGameTimesLocked(long long seconds) {
    // Reading, changing and writing back is one step under the state's lock; otherwise a stretch
    // booked by setActive and a deduction by takeGameTimes could overwrite each other.
    Preferences* prefs = Preferences::getInstance();
    long long total = std::atoll(prefs->getValue<std::string>("gametimes", "0").c_str());
    if (total < 0) total = 0;
    total += seconds;
    if (total < 0) total = 0;
    // Keeps the total within an int, which is what this function returns and takeGameTimes
    // accepts.
    if (total > 0x7fffffff) total = 0x7fffffff;
    prefs->setValue<std::string>("gametimes", std::to_string(total));
    prefs->flush();
    return static_cast<int>(total);
}

// The member pointer selects the callback, and it is read only when the posted call runs. A
// callback set or replaced in the meantime is therefore the one used, and with none set the text
// is dropped.
void hop(CoreManager::TextCallback CoreState::*which, const std::string& text) {
    Thread::runOnAppMainThread([which, text] {
        CoreManager::TextCallback fn;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            fn = state().*which;
        }
        if (fn) fn(text);
    });
}

}  // namespace

void CoreManager::setRewardCallback(const TextCallback& fn) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().reward = fn;
}

void CoreManager::setJumpToCallback(const TextCallback& fn) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().jump = fn;
}

void CoreManager::giveReward(const std::string& text) { hop(&CoreState::reward, text); }

void CoreManager::jumpTo(const std::string& text) { hop(&CoreState::jump, text); }

void CoreManager::addActiveListener(const ActiveListener& fn) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().listeners.push_back(fn);
}

void CoreManager::setActive(int activeState) {
    std::vector<ActiveListener> listeners;
    {
        CoreState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const int now = utils::getSecondOfDay();
        // Any value other than 1 counts as going to the background.
        if (activeState == 1) {
            s.resumeTime = now;
            s.foreground = true;
        } else if (s.foreground) {
            int elapsed = now - s.resumeTime;
            // A resume at second 86390 and a pause at second 20 give -86370, and adding 86400
            // makes it 30 s.
            if (elapsed < 0) elapsed += kSecondsPerDay;   // midnight passed
            s.foreground = false;
            s.resumeTime = now;
            const int total = addGameTimesLocked(elapsed);
            log("CoreManager   setActive gametimes = %d    times = %d", total, now);
        }
        // Copied on each call, even when no time was booked, so the listeners hear of repeated
        // states too.
        listeners = s.listeners;
    }
    for (auto& fn : listeners)
        if (fn) fn(activeState);
}

void CoreManager::takeGameTimes(int seconds) {
    // A negative amount would be turned into added time below. An amount larger than the stored
    // total leaves 0.
    if (seconds <= 0) return;
    std::lock_guard<std::mutex> lock(state().mutex);
    addGameTimesLocked(-static_cast<long long>(seconds));
}

void CoreManager::setGameName(const std::string& name) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().gameName = name;
}

std::string CoreManager::getGameName() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().gameName;
}

void CoreManager::onExit() {
    // Comes first so that the last stretch is booked and the listeners are told even if Java
    // cannot be reached. If the app is already in the background, no time is added.
    setActive(0);
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    jclass cls = JNIHelper::findClass("com/libZelto/ZeltoLoaderNative");
    if (!cls) return;
    jmethodID method = env->GetStaticMethodID(cls, "onExit", "()V");
    if (method) env->CallStaticVoidMethod(cls, method);
    // Covers both a method that was not found and an exception thrown by the Java call.
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(cls);
}

}  // namespace zelto

extern "C" {

// May arrive on any Java thread; giveReward only posts the text, so the callback does not run
// inside this call.
JNIEXPORT void JNICALL Java_com_libZelto_CoreManagerNative_nativeRewardFunc(JNIEnv* env, jclass, jstring text) {
    zelto::CoreManager::giveReward(zelto::JNIHelper::jstring2string(env, text));
}

JNIEXPORT void JNICALL Java_com_libZelto_CoreManagerNative_nativeJumpFunc(JNIEnv* env, jclass, jstring text) {
    zelto::CoreManager::jumpTo(zelto::JNIHelper::jstring2string(env, text));
}

JNIEXPORT void JNICALL Java_com_libZelto_CoreManagerNative_nativeSetGameName(JNIEnv* env, jclass, jstring name) {
    // The name set here is what QNTJ::adStatusReport appends to the ad id.
    zelto::CoreManager::setGameName(zelto::JNIHelper::jstring2string(env, name));
}

JNIEXPORT void JNICALL Java_com_libZelto_CoreManagerNative_nativeSetActive(JNIEnv*, jclass, jint activeState) {
    zelto::CoreManager::setActive(activeState);
}

}  // extern "C"
