// The script facade of the kit's HTTP client: GET and POST, blocking or with a callback run on
// the main thread, with the default options or a script-made Joptions; answers as Jresponse.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Ref.h"

namespace zelto {
namespace http {
struct response;
}
}  // namespace zelto

namespace jzelto {

class Joptions : public engine::Ref {
public:
    static Joptions* create();   // the defaults, autoreleased; null when it cannot be allocated
    Joptions() = default;
    bool init() { return true; }
    bool getFollow_redirects() const { return follow_redirects; }
    bool getCache_resolved() const { return cache_resolved; }
    int getTimeout() const { return timeout; }
    int getConnecttimeout() const { return connecttimeout; }

    bool follow_redirects = true;
    bool cache_resolved = false;
    std::int32_t timeout = 60;
    std::int32_t connecttimeout = 30;
};

class Jresponse : public engine::Ref {
public:
    static Jresponse* create();   // status 500 and empty texts, autoreleased
    // A copy of the client's answer (its elapsed time is not carried), autoreleased.
    static Jresponse* from(const zelto::http::response& response);
    Jresponse() = default;
    bool init() { return true; }
    int getStatus() const { return status; }
    std::string getStatus_message() const { return status_message; }
    std::string getVersion() const { return version; }
    std::string getSource() const { return source; }
    std::string getDestination() const { return destination; }
    std::string getBody() const { return body; }

    std::int32_t status = 500;
    std::string status_message;
    std::string version;
    std::string source;
    std::string destination;
    std::string body;
};

// A null options object stands for the defaults.
class JHttpFetch {
public:
    using Callback = std::function<void(Jresponse*)>;
    static Jresponse* get1(const std::string& url);
    static Jresponse* get2(const std::string& url, Joptions* options);
    static void getc2(const std::string& url, const Callback& callback);
    static void getc3(const std::string& url, const Callback& callback, Joptions* options);
    static Jresponse* post2(const std::string& url, const std::string& body);
    static Jresponse* post3(const std::string& url, const std::string& body, Joptions* options);
    static void postc3(const std::string& url, const std::string& body, const Callback& callback);
    static void postc4(const std::string& url, const std::string& body, const Callback& callback, Joptions* options);
};

}  // namespace jzelto
