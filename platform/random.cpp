/*
 * Draws values from a scripted queue first and from the C library's rand() once it is empty. One
 * mutex guards the queue and serialises the calls to rand() and srand().
 */
#include "platform/random.h"

#include <cstdlib>
#include <deque>
#include <mutex>

namespace platform {
namespace {

struct RandomState {
    std::mutex mutex;
    std::deque<int> script;
};

RandomState& state() {
    static RandomState s;
    return s;
}

}  // namespace

static_assert(random::kMax == RAND_MAX, "the seam promises the C library's range");

namespace random {

int next() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.script.empty()) {
        // A scripted value does not advance rand(): after seed(), with 3 and 7 queued, the third
        // draw is rand()'s first.
        int v = s.script.front();
        s.script.pop_front();
        return v;
    }
    return std::rand();
}

void seed(unsigned int value) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Queued values stay and still come first.
    std::srand(value);
}

}  // namespace random

namespace testing {

void scriptRandom(const std::vector<int>& values) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.script.insert(s.script.end(), values.begin(), values.end());
}

void clearRandomScript() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.script.clear();
}

int scriptedRandomLeft() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.script.size());
}

}  // namespace testing
}  // namespace platform
