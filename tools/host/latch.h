// A gate opened once, to order what other threads do without relying on time.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host {

class Latch {
public:
    void open();
    bool isOpen() const;
    // True once open; false after the bound.
    bool wait(std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace host
