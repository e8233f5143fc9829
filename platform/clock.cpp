#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct ManualState {
    std::mutex mutex;
    std::condition_variable changed;
    bool manual = false;
    std::int64_t wallNanos = 0;     // virtual wall time
    std::int64_t steadyNanos = 0;   // virtual steady time
    std::int64_t generation = 0;    // bumped when switching modes, so sleepers re-check
    // Wake-up times of the threads in a manual sleep, by sleeper. A sleeper whose time has come
    // no longer counts as sleeping, even before its thread has run again, so a test that advances
    // the clock and then waits for the worker to sleep again does not see the old sleep.
    std::map<std::int64_t, std::int64_t> wakes;
    std::int64_t nextSleeper = 0;
    bool ended = false;   // endSleeps was called
    clock::SleepHooks hooks;
};

int countSleepers(const ManualState& s) {
    int n = 0;
    for (auto& w : s.wakes)
        if (w.second > s.steadyNanos) ++n;
    return n;
}

// Never destroyed: detached kit workers may still sleep on it while the process exits, and
// destroying a condition variable with waiters blocks exit.
ManualState& state() {
    static ManualState* s = new ManualState;
    return *s;
}

constexpr std::int64_t kNanosPerSecond = 1000000000;

}  // namespace

namespace clock {

std::int64_t wallSeconds() {
    auto& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.manual) {
            // floor division: negative wall times are not expected, but keep it exact
            return s.wallNanos >= 0 ? s.wallNanos / kNanosPerSecond
                                    : -((-s.wallNanos + kNanosPerSecond - 1) / kNanosPerSecond);
        }
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t wallMillis() {
    auto& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.manual) return s.wallNanos / 1000000;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t steadyNanos() {
    auto& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.manual) return s.steadyNanos;
    }
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm localTime(std::int64_t epochSeconds) {
    // TZ may be changed by tests at run time; tzset makes localtime_r see it.
    tzset();
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::tm localNow() { return localTime(wallSeconds()); }

std::tm utcTime(std::int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

void sleepMillis(std::int64_t ms) {
    if (ms < 0) ms = 0;
    auto& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.ended) return;
    if (!s.manual) {
        // A real sleep ends early only when a test switches to the manual clock; the rest of it
        // is then slept on the manual clock, so a loop already asleep does not hold the test up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        const std::int64_t generation = s.generation;
        if (!s.changed.wait_until(lock, deadline, [&] { return s.generation != generation || s.ended; })) return;
        if (!s.manual || s.ended) return;
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (ms <= 0) return;
    }
    const std::int64_t wake = s.steadyNanos + ms * 1000000;
    const std::int64_t generation = s.generation;
    const std::int64_t id = s.nextSleeper++;
    s.wakes[id] = wake;
    s.changed.notify_all();   // waitForSleepers listens on the same condition
    const clock::SleepHooks hooks = s.hooks;
    if (hooks.asleep) {
        lock.unlock();
        hooks.asleep(wake);
        lock.lock();
    }
    s.changed.wait(lock, [&] { return !s.manual || s.generation != generation || s.steadyNanos >= wake || s.ended; });
    s.wakes.erase(id);
    if (hooks.awake) {
        lock.unlock();
        hooks.awake();
    }
}

void setSleepHooks(const SleepHooks& hooks) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hooks = hooks;
}

void endSleeps() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ended = true;
    s.changed.notify_all();
}

void sleepSeconds(double seconds) { sleepMillis(static_cast<std::int64_t>(std::llround(seconds * 1000.0))); }

}  // namespace clock

namespace testing {

void useManualClock(std::int64_t epochSeconds) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manual = true;
    s.wallNanos = epochSeconds * kNanosPerSecond;
    s.steadyNanos = 1000 * kNanosPerSecond;
    ++s.generation;
    s.wakes.clear();
    s.changed.notify_all();
}

void useRealClock() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.manual = false;
    ++s.generation;
    s.wakes.clear();
    s.changed.notify_all();
}

bool isManualClock() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.manual;
}

void setWallSeconds(std::int64_t epochSeconds) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.wallNanos = epochSeconds * kNanosPerSecond;
}

void advanceNanos(std::int64_t ns) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.wallNanos += ns;
    s.steadyNanos += ns;
    s.changed.notify_all();
}

void advanceMillis(std::int64_t ms) { advanceNanos(ms * 1000000); }

void advanceSeconds(double seconds) { advanceMillis(static_cast<std::int64_t>(std::llround(seconds * 1000.0))); }

int sleepingThreads() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return countSleepers(s);
}

bool waitForSleepers(int n, int timeoutMs) {
    auto& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return countSleepers(s) >= n; });
}

}  // namespace testing
}  // namespace platform
