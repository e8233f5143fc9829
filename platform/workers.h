// The kit's background workers: threads that nobody joins (a transfer, a retry loop, a timer
// loop). Each is counted while it runs, so the process can tell them to stop and wait for them
// before it exits, instead of leaving one to touch freed statics, a stopped server or a log hook.
#pragma once
#include <chrono>
#include <functional>

namespace platform {

// Runs work on a thread of its own that nobody joins. Throws std::system_error, like std::thread,
// when no thread can be had.
void startWorker(std::function<void()> work);

// True once stopWorkers was called: loops return at their next look, and the clock's sleeps end
// at once (platform/clock.h).
bool workersStopping();

// Tells every worker to stop and waits, up to bound, until none runs. True when none is left.
bool stopWorkers(std::chrono::milliseconds bound);

int runningWorkers();

}  // namespace platform
