// A real HTTP server on loopback, for the tests and the runner's stand-ins of the online services:
// routes set by its owner, every request recorded as it arrived (the raw request target is kept:
// "+" in a query stays "+"), replies with any status, delay, redirect, gzip body, or a connection
// closed before the body. A long-lived owner that never reads the records back (the runner) keeps
// only the latest few, so the server's memory does not grow with the requests it answers.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/latch.h"

namespace host {

class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string target;   // raw, as on the request line: "/path?a=b+c"
        std::string path;     // target without the query
        std::string query;    // raw text after "?"
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string header(const std::string& name) const;   // case-insensitive; "" when absent
        // A query parameter, percent-decoded; "+" is kept as "+".
        std::string param(const std::string& name) const;
        bool hasParam(const std::string& name) const;
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        std::vector<std::pair<std::string, std::string>> headers;
        int delayMs = 0;             // waits (real time) before answering
        // Answered only once its owner opens it (or the server stops): orders replies without time.
        std::shared_ptr<Latch> heldBy;
        bool gzip = false;           // body sent gzip-compressed with Content-Encoding: gzip
        std::string redirectTo;      // answers 302 with this Location
        bool closeConnection = false;   // announces the body, then closes without it
    };
    using Handler = std::function<Reply(const Request&)>;

    LoopbackServer();   // listens on a free port of 127.0.0.1 at once
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void route(const std::string& path, Handler handler);   // any method; path without query
    void route(const std::string& path, Reply reply);
    void fallback(Handler handler);                          // unrouted paths (default: 404)

    int port() const;
    std::string url(const std::string& pathAndQuery = "/") const;   // "http://127.0.0.1:port/..."

    // The records kept, oldest first: every request since the last clearRequests unless
    // keepLatestRequests bounds them.
    std::vector<Request> requests() const;
    // Requests received since the last clearRequests, kept or not.
    size_t requestCount() const;
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void clearRequests();
    // From now on only the latest n records are kept (0: none); older ones are dropped as new
    // ones arrive. Unbounded by default.
    void keepLatestRequests(size_t n);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A reply of this status and body (text/plain), for routes and handlers.
inline LoopbackServer::Reply reply(int status, const std::string& body) {
    LoopbackServer::Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// A port of 127.0.0.1 that refuses connections for the life of this process (bound, never
// listening, so no other program can take it).
int closedPort();
// A port of 127.0.0.1 that nothing listened on when asked (for code that opens one itself).
int freePort();
// Stops every server still listening and joins its workers: a request in flight is answered or
// dropped. The test program's frame and the runner call it before the exit handlers.
void stopLoopbackServers();

// Sends raw bytes to 127.0.0.1:port and returns everything the server sent until it closed.
std::string rawExchange(int port, const std::string& requestBytes);
// gzip-compresses bytes (for fixtures).
std::string gzipBytes(const std::string& plain);
// Percent-decodes text, leaving "+" as it is.
std::string percentDecode(const std::string& text);

}  // namespace host
