// The save writer: a line of whole-file saves, one per file at most, and the thread that empties
// it. The thread is started when a save finds none running and ends when the line holds nothing
// it may try, so an idle app keeps no worker and stopWorkers never waits on an empty line.
#include "platform/android/saves.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <system_error>

#include "platform/android/log.h"
#include "platform/workers.h"

namespace android {
namespace saves {
namespace {

const char* kTag = "Saves";

struct Job {
    std::string path;
    std::string bytes;
    bool failed = false;   // tried and failed; waits for the next save or settle to be tried again
};

struct Writer {
    std::mutex mutex;
    std::condition_variable quiet;   // the thread ended its run
    std::list<Job> line;             // in the order the files were first handed; no path twice
    std::string writingPath;         // the file the thread writes now, or empty
    bool running = false;            // a thread empties the line
};

// Never destroyed: the thread may still run while the exit handlers do.
Writer& writer() {
    static Writer* w = new Writer;
    return *w;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives failed saves another try; true when the line holds anything. Called with the lock held.
bool rearm(Writer& w) {
    for (Job& j : w.line) j.failed = false;
    return !w.line.empty();
}

void run() {
    Writer& w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    while (true) {
        auto next = std::find_if(w.line.begin(), w.line.end(), [](const Job& j) { return !j.failed; });
        if (next == w.line.end()) break;
        Job job = std::move(*next);
        w.line.erase(next);
        w.writingPath = job.path;
        lock.unlock();
        const bool ok = writeWhole(job.path, job.bytes);
        const int error = errno;
        lock.lock();
        w.writingPath.clear();
        if (ok) continue;
        const std::string path = job.path;
        const bool replaced = std::any_of(w.line.begin(), w.line.end(), [&](const Job& j) { return j.path == path; });
        if (!replaced) {   // kept for the next save or settle, unless a newer one came meanwhile
            job.failed = true;
            w.line.push_back(std::move(job));
        }
        lock.unlock();   // a log hook may take its time
        logPrint(LOG_WARN, kTag, "could not write %s (%s): the file on disk is kept, %s", path.c_str(),
                 std::strerror(error), replaced ? "a newer save follows" : "tried again at the next save");
        lock.lock();
    }
    w.running = false;
    w.quiet.notify_all();
}

// Starts the thread unless one runs. Called with the lock held; false when no thread could be had
// or the workers are stopping (the caller then writes itself).
bool ensureRunning(Writer& w) {
    if (w.running) return true;
    if (platform::workersStopping()) return false;
    try {
        platform::startWorker(&run, platform::WorkerTurns::Never);
    } catch (const std::system_error&) {
        return false;
    }
    w.running = true;
    return true;
}

// Writes what waits on this thread: the workers stop and no thread may start.
void writeHere(Writer& w, std::unique_lock<std::mutex>& lock) {
    while (!w.line.empty()) {
        Job job = std::move(w.line.front());
        w.line.pop_front();
        lock.unlock();
        const bool ok = writeWhole(job.path, job.bytes);
        if (!ok) logPrint(LOG_WARN, kTag, "could not write %s (%s) while stopping", job.path.c_str(), std::strerror(errno));
        lock.lock();
    }
}

}  // namespace

bool writeWhole(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    // The rename lives in the folder: without its sync a power loss may bring back the old entry.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void write(const std::string& path, std::string bytes) {
    Writer& w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    auto same = std::find_if(w.line.begin(), w.line.end(), [&](const Job& j) { return j.path == path; });
    if (same != w.line.end()) {
        same->bytes = std::move(bytes);
    } else {
        w.line.push_back(Job{path, std::move(bytes), false});
    }
    rearm(w);
    if (!ensureRunning(w)) writeHere(w, lock);
}

bool settle(std::chrono::milliseconds bound) {
    Writer& w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (rearm(w) && !ensureRunning(w)) writeHere(w, lock);
    w.quiet.wait_for(lock, bound, [&w] { return !w.running; });
    return !w.running && w.line.empty();
}

int unwritten() {
    Writer& w = writer();
    std::lock_guard<std::mutex> lock(w.mutex);
    return static_cast<int>(w.line.size()) + (w.writingPath.empty() ? 0 : 1);
}

}  // namespace saves
}  // namespace android
