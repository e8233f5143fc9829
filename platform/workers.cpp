#include "platform/workers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace platform {
namespace {

// Where a settled worker stands.
enum class Turn {
    Waiting,   // may run when given the turn
    Running,   // has the turn
    Asleep,    // on the manual clock until `wake`
    Idle,      // in a WorkerWait
    Free,      // outside the turns (settling off, stopping, or let go after a bound)
};

struct Settled {
    Turn turn = Turn::Waiting;
    std::int64_t wake = 0;
};

struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::atomic<bool> stopping{false};
    // settling
    bool settle = false;
    std::uint64_t nextOrder = 0;
    std::map<std::uint64_t, Settled*> settled;   // by start order
    Settled* turn = nullptr;                     // the one that has the turn
    int pending = 0;
    std::condition_variable turns;
};

// Never destroyed: a worker may end while the exit handlers run.
Workers& workers() {
    static Workers* w = new Workers;
    return *w;
}

thread_local Settled* current = nullptr;

// The caller holds the lock. Gives up the turn the worker has, if it has it.
void yieldTurn(Workers& w, Settled* s, Turn to) {
    if (s->turn == Turn::Free) return;
    s->turn = to;
    if (w.turn == s) w.turn = nullptr;
    w.turns.notify_all();
}

// The caller holds the lock. Blocks until the worker has the turn or is out of the turns.
void awaitTurn(Workers& w, Settled* s, std::unique_lock<std::mutex>& lock) {
    w.turns.wait(lock, [&] { return s->turn == Turn::Running || s->turn == Turn::Free || w.stopping || !w.settle; });
    if (s->turn != Turn::Running) {
        if (w.turn == s) w.turn = nullptr;
        s->turn = Turn::Free;
    }
}

void onAsleep(std::int64_t wake) {
    Settled* s = current;
    if (!s) return;   // not a settled worker
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    s->wake = wake;
    yieldTurn(w, s, Turn::Asleep);
}

void onAwake() {
    Settled* s = current;
    if (!s) return;
    Workers& w = workers();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (s->turn == Turn::Free) return;
    // woken early (the clock left manual mode): it waits for a turn like a new one
    if (s->turn == Turn::Asleep) {
        s->turn = Turn::Waiting;
        w.turns.notify_all();
    }
    awaitTurn(w, s, lock);
}

}  // namespace

void startWorker(std::function<void()> work, WorkerTurns turns) {
    Workers& w = workers();
    Settled* settled = nullptr;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        ++w.running;
        if (w.settle && !w.stopping && turns == WorkerTurns::Take) {
            settled = new Settled;
            w.settled[w.nextOrder++] = settled;
        }
    }
    auto finish = [&w, settled] {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (settled) {
            yieldTurn(w, settled, Turn::Free);
            for (auto it = w.settled.begin(); it != w.settled.end(); ++it)
                if (it->second == settled) {
                    w.settled.erase(it);
                    break;
                }
            delete settled;
        }
        --w.running;
        w.ended.notify_all();
        w.turns.notify_all();
    };
    try {
        std::thread([work = std::move(work), finish, settled] {
            struct Done {
                decltype(finish) f;
                ~Done() {
                    current = nullptr;
                    f();
                }
            } done{finish};
            if (settled) {
                current = settled;
                Workers& ws = workers();
                std::unique_lock<std::mutex> lock(ws.mutex);
                awaitTurn(ws, settled, lock);
            }
            work();
        }).detach();
    } catch (...) {
        finish();
        throw;
    }
}

bool workersStopping() { return workers().stopping.load(); }

bool stopWorkers(std::chrono::milliseconds bound) {
    Workers& w = workers();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.stopping = true;
        w.turns.notify_all();   // workers waiting for a turn run on, to their end
    }
    clock::endSleeps();
    std::unique_lock<std::mutex> lock(w.mutex);
    return w.ended.wait_for(lock, bound, [&w] { return w.running == 0; });
}

int runningWorkers() {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.running;
}

void setWorkersSettle(bool on) {
    Workers& w = workers();
    clock::setSleepHooks(on ? clock::SleepHooks{&onAsleep, &onAwake} : clock::SleepHooks{});
    std::lock_guard<std::mutex> lock(w.mutex);
    w.settle = on;
    w.turns.notify_all();
}

bool settleWorkers(std::chrono::milliseconds bound, int* turns) {
    Workers& w = workers();
    if (turns) *turns = 0;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock<std::mutex> lock(w.mutex);
    auto waiting = [&w] {
        for (auto& entry : w.settled)
            if (entry.second->turn == Turn::Waiting) return true;
        return false;
    };
    for (;;) {
        if (!w.turns.wait_until(lock, deadline, [&w] { return w.turn == nullptr || w.stopping || !w.settle; })) {
            w.turn->turn = Turn::Free;
            w.turn = nullptr;
            w.turns.notify_all();
            return false;
        }
        if (w.stopping || !w.settle) return true;
        // The clock's lock is taken inside ours; the clock calls us only without its own.
        const std::int64_t now = clock::steadyNanos();
        Settled* next = nullptr;
        for (auto& entry : w.settled) {
            Settled* s = entry.second;
            if (s->turn == Turn::Waiting || (s->turn == Turn::Asleep && s->wake <= now)) {
                next = s;
                break;
            }
        }
        if (next) {
            next->turn = Turn::Running;
            w.turn = next;
            if (turns) ++*turns;
            w.turns.notify_all();
            continue;
        }
        if (w.pending == 0) return true;
        // Work outside the turns is under way: wait for its end, or for a worker it woke (a
        // queue's thread leaving its WorkerWait) to ask for a turn.
        if (!w.turns.wait_until(lock, deadline, [&] { return w.pending == 0 || waiting() || w.stopping || !w.settle; }))
            return false;
    }
}

void beginPendingWork() {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    ++w.pending;
}

void endPendingWork() {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    --w.pending;
    w.turns.notify_all();
}

WorkerWait::WorkerWait() {
    Settled* s = current;
    if (!s) return;
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    yieldTurn(w, s, Turn::Idle);
}

WorkerWait::~WorkerWait() {
    Settled* s = current;
    if (!s) return;
    Workers& w = workers();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (s->turn == Turn::Free) return;
    s->turn = Turn::Waiting;
    w.turns.notify_all();   // a settle waiting on pending work hands it the turn
    awaitTurn(w, s, lock);
}

}  // namespace platform
