// A main-thread hop owned by the test: tasks wait in a queue until the test drains it, the way
// the engine's main loop would run them.
#pragma once
#include <deque>
#include <functional>
#include <mutex>

#include "core/Thread.h"

namespace gbtest {

class MainQueue {
public:
    // Lives for the process: workers may still hand over tasks after a test body has ended.
    static MainQueue& instance() {
        static MainQueue* q = new MainQueue;
        return *q;
    }

    // Installs the hop from the calling thread, which becomes the main thread.
    void install() {
        zelto::Thread::setOnRequestAppMainThreadCallback([this](zelto::Thread::Task task) {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        });
    }

    size_t pending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return tasks_.size();
    }

    // Runs what is queued now, in order; returns how many ran.
    size_t drain() {
        std::deque<zelto::Thread::Task> now;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now.swap(tasks_);
        }
        for (auto& t : now) t();
        return now.size();
    }

private:
    std::mutex mutex_;
    std::deque<zelto::Thread::Task> tasks_;
};

}  // namespace gbtest
