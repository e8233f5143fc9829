// The kit's HTTP client over libcurl's easy interface: blocking GET and POST, and threaded forms
// that run the blocking call on a detached worker and deliver the reply on the app's main thread
// (zelto::Thread::runOnAppMainThread). Nothing is kept between requests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelto {
namespace http {

struct options {
    bool follow_redirects = true;   // carried for callers; GET always follows, POST never does
    bool cache_resolved = false;    // carried for callers
    std::int32_t timeout = 60;          // seconds for the whole transfer
    std::int32_t connecttimeout = 30;   // seconds for the connection phase
    // The most bytes a body may unpack to; 0 takes the kit's KitSettings::kHttpMaxBody. A larger
    // body fails the transfer (500) and none of it is kept.
    std::size_t max_body = 0;
};

struct response {
    std::int32_t status = 500;      // 500 also when the transfer failed or gave no code
    std::string status_message;     // the five texts stay empty but the body
    std::string version;
    std::string source;
    std::string destination;
    std::string body;               // decoded from any content encoding
    std::int64_t elapsed = 0;       // nanoseconds of the whole call
};

using callback = std::function<void(response)>;

// The process-wide defaults: true, false, 60, 30.
const options& default_options();

response get(const std::string& url);
response get(const std::string& url, options opts);
void get(const std::string& url, callback cb);
void get(const std::string& url, callback cb, options opts);

response post(const std::string& url, const std::string& body);
response post(const std::string& url, const std::string& body, options opts);
void post(const std::string& url, const std::string& body, callback cb);
void post(const std::string& url, const std::string& body, callback cb, options opts);

// Owns libcurl's global state: set up when the library loads, released at process exit unless a
// worker is still inside a transfer then.
class CurlHandler {
public:
    CurlHandler();
    ~CurlHandler();
    CurlHandler(const CurlHandler&) = delete;
    CurlHandler& operator=(const CurlHandler&) = delete;
};

}  // namespace http
}  // namespace zelto
