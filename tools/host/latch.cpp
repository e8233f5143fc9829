/*
 * Implements a one-way gate: the flag changes under the mutex and waiters test it there, so a
 * wake-up cannot be missed.
 */
#include "tools/host/latch.h"

namespace host {

void Latch::open() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

bool Latch::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool Latch::wait(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return opened_.wait_for(lock, bound, [this] { return open_; });
}

}  // namespace host
