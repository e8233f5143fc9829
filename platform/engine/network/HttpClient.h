// Asynchronous HTTP: requests sent from any thread, carried on the client's worker through the
// transport seam, answered on the main thread through the scheduler's queue in completion order.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/network/HttpTransport.h"

namespace engine {
namespace network {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setRequestData(const char* data, std::size_t length) { data_.assign(data, data + length); }
    const std::vector<uint8_t>& getRequestData() const { return data_; }
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setResponseCallback(const Callback& cb) { callback_ = cb; }
    const Callback& getResponseCallback() const { return callback_; }

private:
    std::string url_, tag_;
    Type type_ = Type::GET;
    std::vector<uint8_t> data_;
    std::vector<std::string> headers_;
    Callback callback_;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;
    HttpRequest* getHttpRequest() const { return request_; }
    // The transfer completed and the status is 200–299.
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    std::vector<char>* getResponseData() { return &data_; }
    const std::vector<char>& getResponseDataBytes() const { return data_; }
    const char* getErrorBuffer() const { return error_.c_str(); }

private:
    friend class HttpClient;
    HttpRequest* request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::string error_;
};

class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    // Thread-safe; the request is retained until its callback has run.
    void send(HttpRequest* request);
    // Tests answer from a fake or the loopback server; an empty transport restores libcurl.
    void setTransport(Transport transport);
    void setTimeoutForConnect(int seconds) { timeout_ = seconds; }
    int getTimeoutForConnect() const { return timeout_; }

private:
    HttpClient();
    ~HttpClient();
    void run();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<HttpRequest*> queue_;
    Transport transport_;
    bool stopping_ = false;
    int timeout_ = 30;
    std::thread worker_;
};

}  // namespace network
}  // namespace engine
