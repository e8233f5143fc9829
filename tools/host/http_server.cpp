/*
 * Runs an HTTP server on loopback whose replies are set from the same process. A constructor binds
 * a port, starts one listening thread and returns once it runs; from then on a single handler
 * records each request, picks a routed or fallback handler and turns its Reply into a response.
 * The owner's calls and the library's threads meet in Impl, whose mutex guards the records and
 * routes. A process-wide table of live servers lets them be stopped before exit, and the
 * destructor takes its own server out of that table first. Socket, port and encoding helpers
 * complete it.
 */
#include "tools/host/http_server.h"

#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace host {

// A "%" is decoded only when two hex digits follow; otherwise it is copied as it stands. "%41"
// gives "A", while "%4" and "%zz" come out unchanged.
std::string percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string gzipBytes(const std::string& plain) {
    z_stream zs{};
    // 15 is the largest window size, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The buffer has room for the worst case, so one deflate call with Z_FINISH can take the whole
    // input; the resize below cuts it to the bytes written.
    std::string out(deflateBound(&zs, plain.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Reading ends when the peer closes, so this blocks for as long as the server keeps the connection
// open. LoopbackServer closes after one request.
std::string rawExchange(int port, const std::string& requestBytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("connect");
    }
    size_t sent = 0;
    while (sent < requestBytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE that would end the process.
        // After a failed send, whatever the server replied is still read.
        ssize_t n = ::send(fd, requestBytes.data() + sent, requestBytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return reply;
}

static std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string LoopbackServer::Request::header(const std::string& name) const {
    for (auto& h : headers)
        if (lower(h.first) == lower(name)) return h.second;
    return std::string();
}

// The first match wins: "a=1&a=2" gives "1" for a. A name without "=" counts as present with an
// empty value. Names are split off before decoding, so an encoded "&" or "=" stays part of its
// name or value. value may be null when only presence matters.
static bool findParam(const std::string& query, const std::string& name, std::string* value) {
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(pos, end - pos);
        size_t eq = pair.find('=');
        std::string key = percentDecode(pair.substr(0, eq));
        if (key == name) {
            if (value) *value = eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1));
            return true;
        }
        pos = end + 1;
    }
    return false;
}

std::string LoopbackServer::Request::param(const std::string& name) const {
    std::string v;
    findParam(query, name, &v);
    return v;
}

bool LoopbackServer::Request::hasParam(const std::string& name) const { return findParam(query, name, nullptr); }

namespace {

// Servers still listening when the program ends (a fixture may keep one for the whole process,
// so that late reports get an answer) are stopped before the exit handlers free what the HTTP
// library's threads use, so a request arriving during exit never parses freed memory.
std::mutex& liveLock() {
    // Allocated and not freed, so the lock and the table below still exist while exit handlers and
    // static destructors run.
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<const void*, std::function<void()>>& liveServers() {
    static auto* servers = new std::map<const void*, std::function<void()>>;
    return *servers;
}
}  // namespace

// The table is emptied under the lock but the servers are stopped outside it, so joining their
// threads does not hold up other users of the lock. A second call finds nothing left to stop.
void stopLoopbackServers() {
    std::map<const void*, std::function<void()>> servers;
    {
        std::lock_guard<std::mutex> lock(liveLock());
        servers.swap(liveServers());
    }
    for (auto& entry : servers) entry.second();
}

namespace {

// Binding to port 0 lets the system choose a free port, which getsockname then reads back. Returns
// 0 on failure.
int boundPort(int fd) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 0;
    socklen_t length = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return 0;
    return ntohs(addr.sin_port);
}

}  // namespace

int closedPort() {
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);   // kept open: the port stays ours
        const int p = fd < 0 ? 0 : boundPort(fd);
        if (p <= 0) throw std::runtime_error("closedPort: no port");
        return p;
    }();
    return port;
}

// The socket is closed before the number is returned, so nothing reserves the port; the caller
// should open it soon.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("freePort: socket");
    const int p = boundPort(fd);
    ::close(fd);
    if (p <= 0) throw std::runtime_error("freePort: no port");
    return p;
}

// mutex guards requests, received, keep, routes and fallback. port is set before the thread starts
// and does not change after that. stopping is atomic because waiting handlers read it without the
// lock. The library's callbacks hold the address of this struct, so it must outlive the listening
// thread.
struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<Request> requests;   // oldest first
    size_t received = 0;             // since the last clear, kept or not
    size_t keep = SIZE_MAX;          // records kept at most
    std::map<std::string, Handler> routes;
    Handler fallback;
    std::atomic<bool> stopping{false};   // held replies go out
};

LoopbackServer::LoopbackServer() : impl_(new Impl) {
    Impl* impl = impl_.get();
    // One request per connection: the server closes after each reply, which also ends the read
    // loop of rawExchange.
    impl->server.set_keep_alive_max_count(1);
    // Routed handlers (not the pre-routing hook) so that request bodies have been read.
    auto handle = [impl](const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.method = req.method;
        r.target = req.target;
        size_t q = req.target.find('?');
        r.path = req.target.substr(0, q);
        r.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        for (auto& h : req.headers) r.headers.emplace_back(h.first, h.second);
        r.body = req.body;
        Handler handler;
        {
            // The handler is copied out under the lock and called after it is released. A handler
            // may therefore call requests() or route() without deadlock, and a slow reply does not
            // block other requests.
            std::lock_guard<std::mutex> lock(impl->mutex);
            ++impl->received;
            if (impl->keep > 0) {
                // Makes room for the new record first: with keep 16 and 16 records, 16 - 16 + 1 =
                // 1 is erased and the push brings it back to 16. With keep 0 nothing is stored,
                // though received still counts.
                if (impl->requests.size() >= impl->keep)
                    impl->requests.erase(impl->requests.begin(),
                                         impl->requests.begin() + static_cast<std::ptrdiff_t>(impl->requests.size() - impl->keep + 1));
                impl->requests.push_back(r);
            }
            auto it = impl->routes.find(r.path);
            handler = it != impl->routes.end() ? it->second : impl->fallback;
        }
        // Signalled before the reply is made, so waitForRequests can return while the reply is
        // still delayed or held.
        impl->arrived.notify_all();
        Reply reply;
        if (handler) {
            reply = handler(r);
        } else {
            reply.status = 404;
            reply.body = "not found";
        }
        // Stopping does not cut this sleep short, so a stop can take as long as the delay.
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        // Waits in slices of 10 ms so that stopping is noticed even if the latch is never opened.
        if (reply.heldBy)
            while (!reply.heldBy->wait(std::chrono::milliseconds(10)) && !impl->stopping) {
            }
        for (auto& h : reply.headers) res.set_header(h.first.c_str(), h.second);
        // A redirect ignores the reply's status, body and gzip flag; its headers have already been
        // set.
        if (!reply.redirectTo.empty()) {
            res.set_redirect(reply.redirectTo);
            return;
        }
        res.status = reply.status;
        if (reply.closeConnection) {
            // A length above zero must be announced for there to be a missing body, so an empty
            // one is announced as 64 bytes. The provider then returns false, which makes httplib
            // drop the connection.
            size_t announced = reply.body.empty() ? 64 : reply.body.size();
            res.set_content_provider(announced, reply.contentType,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (reply.gzip) res.set_header("Content-Encoding", "gzip");
        // A body of known length from a provider is sent as it is: httplib would otherwise
        // compress a plain body again whenever the client sends Accept-Encoding.
        auto bytes = std::make_shared<const std::string>(reply.gzip ? gzipBytes(reply.body) : reply.body);
        if (bytes->empty()) {   // nothing to compress; an empty provider would never finish
            res.set_content(std::string(), reply.contentType.c_str());
            return;
        }
        // The provider runs after this handler has returned, so it shares ownership of the bytes
        // instead of pointing into the local reply.
        res.set_content_provider(bytes->size(), reply.contentType,
                                 [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(bytes->data() + offset, length);
                                 });
    };
    // The library matches every path here; the choice by path is made in the handler, so routes
    // can change while the server runs.
    impl->server.Get(".*", handle);
    impl->server.Post(".*", handle);
    impl->server.Put(".*", handle);
    impl->server.Delete(".*", handle);
    impl->server.Patch(".*", handle);
    impl->server.Options(".*", handle);
    // Binding happens on this thread, before listening starts, so the port is known when the
    // constructor returns.
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    if (impl->port <= 0) throw std::runtime_error("loopback server: no free port");
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Returning only once the server runs means that a caller's first request, or a destructor
    // called at once, meets a running server.
    while (!impl->server.is_running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            impl->server.stop();
            impl->thread.join();
            throw std::runtime_error("loopback server: not listening after 30 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The frame stops servers before main returns; this covers a case that calls exit itself.
    static const bool atExit = (std::atexit(stopLoopbackServers), true);
    (void)atExit;
    std::lock_guard<std::mutex> lock(liveLock());
    // Takes the same steps as the destructor. If both run, the second finds the thread already
    // joined and skips the join.
    liveServers()[impl] = [impl] {
        impl->stopping = true;
        impl->server.stop();
        if (impl->thread.joinable()) impl->thread.join();
    };
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard<std::mutex> lock(liveLock());
        // Removed first, so that a later stopLoopbackServers does not call a closure on a freed
        // Impl.
        liveServers().erase(impl_.get());
    }
    // Set before the join, or a handler waiting on an unopened latch would keep the thread from
    // ending.
    impl_->stopping = true;
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

// Replaces an earlier handler of the same path; a request that has already copied the old one
// still finishes with it.
void LoopbackServer::route(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = std::move(handler);
}

// Each request gets a copy of the reply, but the copies share one heldBy latch, so opening it
// releases them all.
void LoopbackServer::route(const std::string& path, Reply reply) {
    route(path, [reply](const Request&) { return reply; });
}

void LoopbackServer::fallback(Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
    std::string p = pathAndQuery.empty() || pathAndQuery[0] != '/' ? "/" + pathAndQuery : pathAndQuery;
    return "http://127.0.0.1:" + std::to_string(impl_->port) + p;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

size_t LoopbackServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->received;
}

// n is the total since the last clearRequests, not a number of further requests, so this returns
// at once if that many have come. Records dropped by keepLatestRequests still count. False means
// the time ran out.
bool LoopbackServer::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->received >= n; });
}

void LoopbackServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.clear();
    impl_->received = 0;
}

// Existing records are trimmed at once: with 20 stored and n = 16, the oldest 4 go. The received
// count stays as it was.
void LoopbackServer::keepLatestRequests(size_t n) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->keep = n;
    if (impl_->requests.size() > n)
        impl_->requests.erase(impl_->requests.begin(),
                              impl_->requests.begin() + static_cast<std::ptrdiff_t>(impl_->requests.size() - n));
}

}  // namespace host
