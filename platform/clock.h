// The one clock of the system. Game and kit code read wall time, local dates and steady time here
// and sleep here, never through the C library directly, so tests can set and advance time.
#pragma once
#include <cstdint>
#include <ctime>

namespace platform {
namespace clock {

std::int64_t wallSeconds();   // seconds since the epoch, like time(nullptr)
std::int64_t wallMillis();    // milliseconds since the epoch
std::int64_t steadyNanos();   // monotonic nanoseconds
std::tm localTime(std::int64_t epochSeconds);   // local calendar time; follows TZ
std::tm localNow();
std::tm utcTime(std::int64_t epochSeconds);

// Sleeps of worker loops. Under a manual clock they block until the test has advanced the clock
// past the wake-up time (or the clock is set back to real time), so a 300 s loop runs at once.
// A real sleep in progress when a test switches to the manual clock continues on the manual clock
// for the time it had left.
void sleepMillis(std::int64_t ms);
void sleepSeconds(double seconds);
// Ends every sleep in progress and makes later ones return at once: the process is stopping its
// workers (platform/workers.h).
void endSleeps();

// How a settled run (platform/workers.h) follows its workers' manual sleeps: `asleep` is told the
// wake-up time (steady nanoseconds) before the sleep blocks, `awake` runs when it has ended (and
// may hold the worker until its turn). Both are called without the clock's lock; null: unheard.
struct SleepHooks {
    void (*asleep)(std::int64_t wakeNanos) = nullptr;
    void (*awake)() = nullptr;
};
void setSleepHooks(const SleepHooks& hooks);

}  // namespace clock

namespace testing {

// Switches the process to a manual clock starting at the given wall time (seconds since epoch).
// Steady time starts at an arbitrary point and moves with every advance.
void useManualClock(std::int64_t epochSeconds);
void useRealClock();
bool isManualClock();
void setWallSeconds(std::int64_t epochSeconds);   // jumps wall time only (steady time unaffected)
void advanceSeconds(double seconds);               // moves wall and steady time, wakes sleepers
void advanceMillis(std::int64_t ms);
void advanceNanos(std::int64_t ns);                // for callers that step exact frame lengths
// Threads in a manual-clock sleep whose wake-up time is still ahead: one woken by an advance no
// longer counts, so waitForSleepers after an advance waits for the worker to sleep again.
int sleepingThreads();
// Blocks (in real time, up to timeoutMs) until at least n threads sleep on the manual clock.
bool waitForSleepers(int n, int timeoutMs = 5000);

}  // namespace testing
}  // namespace platform
