/*
 * Carries queued requests one at a time on a single worker thread and runs their callbacks on the
 * main thread. send retains a request and queues it; run takes the oldest, performs the transfer
 * without holding the mutex, wraps the outcome in a response and posts it to the scheduler. The
 * response holds its own reference, so the request lives until its callback has returned.
 */
#include "platform/engine/network/HttpClient.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/workers.h"

namespace engine {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

namespace {
std::mutex instanceMutex;
HttpClient* instance = nullptr;
}  // namespace

HttpClient* HttpClient::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) instance = new HttpClient();
    return instance;
}

void HttpClient::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    delete instance;
    instance = nullptr;
}

// The worker uses the mutex, the condition variable and the queue as soon as it starts, so worker_
// must stay the last member declared.
HttpClient::HttpClient() : worker_([this] { run(); }) {}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    // Waits for a transfer under way to finish; after that the worker no longer touches the queue.
    if (worker_.joinable()) worker_.join();
    // Requests never sent keep the reference the client took.
    for (HttpRequest* r : queue_) {
        r->release();
        platform::endPendingWork();
    }
    queue_.clear();
}

void HttpClient::setTransport(Transport transport) {
    std::lock_guard<std::mutex> lock(mutex_);
    transport_ = std::move(transport);
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    // Counted before the push, since the worker could otherwise finish the request and end the
    // work before it was begun.
    platform::beginPendingWork();   // ends once its callback is queued for the main thread
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(request);
    }
    cv_.notify_one();
}

void HttpClient::run() {
    for (;;) {
        HttpRequest* request = nullptr;
        Transport transport;
        int timeout;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue is read, so a stop leaves waiting requests for the
            // destructor to release.
            if (stopping_) return;
            request = queue_.front();
            queue_.pop_front();
            transport = transport_;
            timeout = timeout_;
        }
        TransportRequest tr;
        tr.url = request->getUrl();
        tr.post = request->getRequestType() == HttpRequest::Type::POST;
        tr.headers = request->getHeaders();
        tr.body = request->getRequestData();
        tr.timeoutSeconds = timeout;
        TransportResult result = transport ? transport(tr) : curlTransport(tr);

        auto* response = new HttpResponse(request);
        response->code_ = result.code;
        response->succeed_ = result.ok && result.code >= 200 && result.code <= 299;
        response->data_.assign(result.body.begin(), result.body.end());
        response->error_ = result.ok ? (response->succeed_ ? "" : "HTTP status " + std::to_string(result.code))
                                     : result.error;
        // The request's reference moves to the response; both are released on the main thread.
        request->release();
        Director::getInstance()->getScheduler()->runOnMainThread([this, response] {
            HttpRequest* req = response->getHttpRequest();
            HttpRequest::Callback cb = req->getResponseCallback();
            if (cb) cb(this, response);
            // Drops the reference from new, and with it the response's hold on the request; a
            // callback that keeps the response must retain it.
            response->release();
        });
        platform::endPendingWork();
    }
}

}  // namespace network
}  // namespace engine
