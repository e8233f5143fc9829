// Executions per reader of a target that serves several, printed when the fuzzer exits, so each
// reader's count can be read off a run.
#pragma once
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

inline std::atomic<unsigned long long>* counts() {
    static std::atomic<unsigned long long> c[8];
    return c;
}

inline void count(int reader, int readers) {
    static int total = [readers] {
        std::atexit([] {
            for (int i = 0; i < 8; ++i)
                if (unsigned long long n = counts()[i].load()) std::fprintf(stderr, "reader %d: %llu executions\n", i, n);
        });
        return readers;
    }();
    (void)total;
    counts()[reader].fetch_add(1);
}

}  // namespace fuzzsupport
