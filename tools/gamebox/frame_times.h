// The runner's frame timings (--frame-times FILE): one line a frame, fields split by one blank:
// the frame's number, the main thread's CPU time and the wall time of the frame's update and the
// touch dispatch before it (µs, whole numbers), the script's line and its command:
//   12 143 151 37 touch 320 568
// The last line, opened by "#", names the worst frame (by CPU time) and its script line. The
// figures are for a person or a benchmark to read; nothing in the run depends on them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace runner {

// The calling thread's CPU time in µs.
std::int64_t threadCpuMicros();

class FrameTimes {
public:
    FrameTimes() = default;
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // False (nothing is timed) when the file cannot be written.
    bool open(const std::string& path);
    bool active() const { return out_ != nullptr; }

    // A command of the script starts; the frames it runs carry its line and text. An input
    // command's dispatch (touch, tap, back, drag) is timed with the frame after it.
    void command(int line, const std::string& verb, const std::string& text);
    void frameStarts();
    void frameEnds(std::int64_t frame);
    // Writes the worst frame's line and closes the file.
    void close();

private:
    std::FILE* out_ = nullptr;
    int line_ = 0;
    std::string text_;
    bool started_ = false;
    std::int64_t cpu0_ = 0, wall0_ = 0;
    std::int64_t worstCpu_ = -1, worstWall_ = 0, worstFrame_ = 0;
    int worstLine_ = 0;
    std::string worstText_;
};

}  // namespace runner
