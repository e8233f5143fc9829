// Saved files written off the main thread, as a phone's key-value stores apply their changes: the
// caller hands over the whole new contents of a file and goes on at once; one writer thread (a kit
// worker, platform/workers.h, that runs while there is something to write) writes them beside the
// file, syncs, renames over the file and syncs the folder, so a kill or a power loss at any moment
// leaves the old or the new file whole, never an empty or a partial one.
// A newer save of a file replaces one still waiting (in its place in the line); files reach the
// disk in the order they were first handed. A write that fails is logged and kept: it is tried
// again at the next save of any file and when the app settles (background, exit), unless a newer
// save of that file replaced it. The callers keep their values in memory, so their reads see the
// latest value at once; only a read of the file itself needs settle() first.
// Not here: what goes in a file (the stores encode their own) and reads.
#pragma once
#include <chrono>
#include <string>

namespace android {
namespace saves {

// Hands bytes over as the next whole contents of path (absolute, its folder existing). Once the
// kit's workers are stopping (exit) the write happens here, at once.
void write(const std::string& path, std::string bytes);

// Waits, up to bound, until every save handed over so far has been tried; failed ones are tried
// once more first. True when every one is on disk.
bool settle(std::chrono::milliseconds bound = std::chrono::seconds(10));

// Files handed over and not on disk yet (waiting, being written, or failed and kept).
int unwritten();

// The write itself, on the calling thread: temporary beside the file, sync, rename over it, sync
// the folder. False (the old file untouched, the temporary removed) when any step fails; errno
// then tells why.
bool writeWhole(const std::string& path, const std::string& bytes);

}  // namespace saves
}  // namespace android
