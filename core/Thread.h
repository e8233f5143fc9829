// The one hop back to the app's main thread. Workers hand their results to runOnAppMainThread;
// the app installs, at start-up, a hop that queues each task for the main loop.
#pragma once
#include <functional>

namespace zelto {

class Thread {
public:
    using Task = std::function<void()>;
    using Hop = std::function<void(Task)>;

    // Records the calling thread as the main thread and keeps a copy of the hop (the last one
    // installed wins).
    static void setOnRequestAppMainThreadCallback(const Hop& hop);
    // Runs fn now on the main thread or when no hop is installed; otherwise hands a copy of it to
    // the hop, which runs it later on the main thread.
    static void runOnAppMainThread(const Task& fn);
    static bool isAppMainThread();
};

}  // namespace zelto
