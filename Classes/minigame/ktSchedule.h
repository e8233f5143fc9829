// Deferred calls and the layer shake.
#pragma once
#include <functional>

namespace engine {
class Node;
}

class ktSchedule {
public:
    static constexpr int kShakeXTag = 101;
    static constexpr int kShakeYTag = 102;

    // Runs the function once, 0.1 s later, on the scheduler. Each call gets its own timer, so a
    // second call never replaces a first one still waiting.
    static void runOnNextFrame(std::function<void()> function);
    static void shockBegin(engine::Node* layer);
    static void shockEnd(engine::Node* layer);
};
