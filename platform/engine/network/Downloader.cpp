/*
 * Fetches a URL on a worker thread and hands the outcome to the downloader's callbacks on the main
 * thread. A task takes a copy of the shared transport, runs it on the worker, then queues a
 * closure that picks success or error. The flag shared with that closure outlives the downloader,
 * so a late result is dropped.
 */
#include "platform/engine/network/Downloader.h"

#include <mutex>
#include <thread>

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/workers.h"

namespace engine {
namespace network {

namespace {
std::mutex transportMutex;
Transport& sharedTransport() {
    static Transport t;
    return t;
}
}  // namespace

void Downloader::setTransport(Transport transport) {
    std::lock_guard<std::mutex> lock(transportMutex);
    sharedTransport() = std::move(transport);
}

Downloader::Downloader() : alive_(std::make_shared<Alive>()) {}

Downloader::~Downloader() { alive_->alive = false; }

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(const std::string& url,
                                                                       const std::string& identifier) {
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = url;
    task->identifier = identifier;
    Transport transport;
    {
        // Copied so that the lock is not held during the transfer and a later setTransport leaves
        // this task alone.
        std::lock_guard<std::mutex> lock(transportMutex);
        transport = sharedTransport();
    }
    std::shared_ptr<Alive> alive = alive_;
    // Callbacks are read on the main thread when the result arrives, so they may be set after
    // the task was created.
    platform::startWorker([this, task, alive, transport] {
        TransportRequest tr;
        tr.url = task->requestURL;
        TransportResult r = transport ? transport(tr) : curlTransport(tr);
        Director::getInstance()->getScheduler()->runOnMainThread([this, task, alive, r]() mutable {
            // Must come before any member is read: the downloader may be gone by now, while the
            // captured flag is still valid.
            if (!alive->alive) return;
            const bool ok = r.ok && r.code >= 200 && r.code <= 299;
            if (ok) {
                if (onTaskProgress) {
                    // Progress is reported once, with the whole body: 5000 bytes give (5000, 5000,
                    // 5000).
                    auto n = static_cast<int64_t>(r.body.size());
                    onTaskProgress(*task, n, n, n);
                }
                if (onDataTaskSuccess) {
                    std::vector<unsigned char> data(r.body.begin(), r.body.end());
                    onDataTaskSuccess(*task, data);
                }
            } else if (onTaskError) {
                // A 404 gives ERROR_HTTP with 404 as the internal code; a transfer that failed
                // gives ERROR_NETWORK with the transport's own message.
                onTaskError(*task, r.ok ? ERROR_HTTP : ERROR_NETWORK, static_cast<int>(r.code),
                            r.ok ? "HTTP status " + std::to_string(r.code) : r.error);
            }
        });
    });
    return task;
}

}  // namespace network
}  // namespace engine
