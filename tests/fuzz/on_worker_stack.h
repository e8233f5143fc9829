// Runs a parse on a thread with the stack of the kit's workers (1 MiB), where a reply nested too
// deeply would run out of stack: the fuzzer then sees the crash a device would. One such thread
// serves every run (a thread per run would cost more than the parse).
#pragma once
#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace fuzzsupport {

class WorkerStack {
public:
    static WorkerStack& get() {
        static WorkerStack* w = new WorkerStack;   // never joined: the fuzzer ends the process
        return *w;
    }
    void run(const std::function<void()>& body) {
        std::unique_lock<std::mutex> lock(mutex_);
        job_ = &body;
        changed_.notify_all();
        changed_.wait(lock, [this] { return job_ == nullptr; });
    }

private:
    WorkerStack() {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 1u << 20);
        pthread_t thread;
        pthread_create(&thread, &attr, [](void* self) -> void* {
            static_cast<WorkerStack*>(self)->loop();
            return nullptr;
        }, this);
        pthread_attr_destroy(&attr);
    }
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return job_ != nullptr; });
            (*job_)();
            job_ = nullptr;
            changed_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;
};

inline void onWorkerStack(const std::function<void()>& body) { WorkerStack::get().run(body); }

}  // namespace fuzzsupport
