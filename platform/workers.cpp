#include "platform/workers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace platform {
namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::atomic<bool> stopping{false};
};

// Never destroyed: a worker may end while the exit handlers run.
Workers& workers() {
    static Workers* w = new Workers;
    return *w;
}

}  // namespace

void startWorker(std::function<void()> work) {
    Workers& w = workers();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        ++w.running;
    }
    auto finish = [&w] {
        std::lock_guard<std::mutex> lock(w.mutex);
        --w.running;
        w.ended.notify_all();
    };
    try {
        std::thread([work = std::move(work), finish] {
            struct Done {
                decltype(finish) f;
                ~Done() { f(); }
            } done{finish};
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
    w.stopping = true;
    clock::endSleeps();
    std::unique_lock<std::mutex> lock(w.mutex);
    return w.ended.wait_for(lock, bound, [&w] { return w.running == 0; });
}

int runningWorkers() {
    Workers& w = workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.running;
}

}  // namespace platform
