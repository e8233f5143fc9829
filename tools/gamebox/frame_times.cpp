// The runner's frame timings: a clock pair started at an input's dispatch or a frame's start and
// read at the frame's end, a line written per frame, the worst one kept for the last line.
#include "tools/gamebox/frame_times.h"

#include <time.h>

#include <chrono>

namespace runner {
namespace {

// A steady clock does not jump when the system time is set. Its epoch is arbitrary, so only the
// difference of two readings means anything.
std::int64_t wallMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isInput(const std::string& verb) { return verb == "touch" || verb == "tap" || verb == "back" || verb == "drag"; }

}  // namespace

// Both readings of a pair must come from the same thread. Nanoseconds are cut down to whole
// microseconds: 2 s and 1500999 ns give 2001500.
std::int64_t threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

FrameTimes::~FrameTimes() { close(); }

bool FrameTimes::open(const std::string& path) {
    close();
    out_ = std::fopen(path.c_str(), "w");
    return out_ != nullptr;
}

// Dropping started_ discards a clock that the previous command started but no frame finished, so
// that time is not charged to this command.
void FrameTimes::command(int line, const std::string& verb, const std::string& text) {
    if (!out_) return;
    line_ = line;
    text_ = text;
    started_ = false;
    if (isInput(verb)) frameStarts();
}

// Does nothing while a clock is running. After an input command the frame's own call therefore
// keeps the earlier start, and the dispatch is counted in.
void FrameTimes::frameStarts() {
    if (!out_ || started_) return;
    started_ = true;
    cpu0_ = threadCpuMicros();
    wall0_ = wallMicros();
}

void FrameTimes::frameEnds(std::int64_t frame) {
    if (!out_ || !started_) return;
    started_ = false;
    const std::int64_t cpu = threadCpuMicros() - cpu0_, wall = wallMicros() - wall0_;
    std::fprintf(out_, "%lld %lld %lld %d %s\n", static_cast<long long>(frame), static_cast<long long>(cpu),
                 static_cast<long long>(wall), line_, text_.c_str());
    // Strictly greater, so the earliest of equal frames stays the worst. worstCpu_ begins at -1,
    // which lets even a first frame of 0 µs be recorded and tells close() whether any frame ran.
    if (cpu > worstCpu_) {
        worstCpu_ = cpu;
        worstWall_ = wall;
        worstFrame_ = frame;
        worstLine_ = line_;
        worstText_ = text_;
    }
}

// A second call finds out_ null and returns, so the destructor may follow an explicit close.
void FrameTimes::close() {
    if (!out_) return;
    if (worstCpu_ >= 0)
        std::fprintf(out_, "# worst frame %lld: %lld us CPU, %lld us wall, line %d: %s\n",
                     static_cast<long long>(worstFrame_), static_cast<long long>(worstCpu_),
                     static_cast<long long>(worstWall_), worstLine_, worstText_.c_str());
    else
        std::fprintf(out_, "# no frame ran\n");
    std::fclose(out_);
    out_ = nullptr;
}

}  // namespace runner
