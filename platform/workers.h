// The kit's background workers: threads that nobody joins (a transfer, a retry loop, a timer
// loop). Each is counted while it runs, so the process can tell them to stop and wait for them
// before it exits, instead of leaving one to touch freed statics, a stopped server or a log hook.
// A scripted run can also settle them: workers then take turns, one at a time in the order they
// were started, and the runner lets every one run until it ends or sleeps before the next frame.
#pragma once
#include <chrono>
#include <functional>

namespace platform {

// Whether a worker takes turns when a scripted run settles (below). The save writer does not: it
// hands nothing back to the main thread, and the main thread waits for it in the middle of a
// frame (going to the background, a reload), where no turn could be given.
enum class WorkerTurns { Take, Never };

// Runs work on a thread of its own that nobody joins. Throws std::system_error, like std::thread,
// when no thread can be had.
void startWorker(std::function<void()> work, WorkerTurns turns = WorkerTurns::Take);

// True once stopWorkers was called: loops return at their next look, and the clock's sleeps end
// at once (platform/clock.h).
bool workersStopping();

// Tells every worker to stop and waits, up to bound, until none runs. True when none is left.
bool stopWorkers(std::chrono::milliseconds bound);

int runningWorkers();

// ---- settling a scripted run
// With settling on, a worker started from then on waits for its turn before it runs, and again
// after each of its sleeps on the manual clock; settleWorkers (the main thread, between frames)
// gives the turns, lowest start order first, until no worker can run and no pending work is left.
// So what a frame started (a transfer, its retry after a virtual sleep) has ended and handed its
// result to the main thread before the next frame, in the same order on every run.
void setWorkersSettle(bool on);
// False when the bound ran out: a worker that kept its turn that long (it waits on something
// else) is let go and runs freely from then on, so later frames do not wait for it again.
// *turns (when given) counts the turns it gave.
bool settleWorkers(std::chrono::milliseconds bound, int* turns = nullptr);

// Work that a thread outside the turns does for the main thread (a queued transfer of a client's
// own thread): settleWorkers also waits until each begun one has ended.
void beginPendingWork();
void endPendingWork();

// A worker that waits for work from other threads (a queue) waits inside this scope: it gives up
// its turn meanwhile, and takes one again when the wait is over. For its jobs to settle too, whoever
// queues one begins pending work, and the worker ends it when the job is done.
class WorkerWait {
public:
    WorkerWait();
    ~WorkerWait();
    WorkerWait(const WorkerWait&) = delete;
    WorkerWait& operator=(const WorkerWait&) = delete;
};

}  // namespace platform
