/*
 * Keeps one observer behind a mutex and announces a request through a copy taken under the lock,
 * so the callback runs unlocked and may itself call setHttpObserver().
 */
#include "platform/http_trace.h"

#include <mutex>

namespace platform {
namespace {

std::mutex observerMutex;
HttpObserver& observer() {
    static HttpObserver o;
    return o;
}

}  // namespace

void setHttpObserver(HttpObserver o) {
    std::lock_guard<std::mutex> lock(observerMutex);
    observer() = std::move(o);
}

void noteHttpRequest(const std::string& method, const std::string& url) {
    HttpObserver o;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        o = observer();
    }
    if (o) o(method, url);
}

}  // namespace platform
