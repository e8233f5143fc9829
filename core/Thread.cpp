#include "core/Thread.h"

#include <pthread.h>

#include <memory>
#include <mutex>

namespace zelto {
namespace {

struct HopState {
    std::mutex mutex;
    bool haveMain = false;
    pthread_t mainThread{};
    std::shared_ptr<const Thread::Hop> hop;
};

HopState& state() {
    // Never destroyed: a detached worker may hand over its result while the process exits.
    static HopState* s = new HopState;
    return *s;
}

}  // namespace

void Thread::setOnRequestAppMainThreadCallback(const Hop& hop) {
    auto copy = hop ? std::make_shared<const Hop>(hop) : nullptr;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mainThread = pthread_self();
    s.haveMain = true;
    s.hop = std::move(copy);
}

bool Thread::isAppMainThread() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.haveMain && pthread_equal(s.mainThread, pthread_self());
}

void Thread::runOnAppMainThread(const Task& fn) {
    if (!fn) return;
    std::shared_ptr<const Hop> hop;
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!(s.haveMain && pthread_equal(s.mainThread, pthread_self()))) hop = s.hop;
    }
    // Called outside the lock: the hop may itself come back here, or install a new hop.
    if (hop) {
        (*hop)(Task(fn));
    } else {
        fn();
    }
}

}  // namespace zelto
