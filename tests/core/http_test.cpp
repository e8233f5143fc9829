// The HTTP client against a real server on loopback: statuses, redirects, compressed replies,
// failures as status 500, and threaded replies delivered through the main-thread hop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Http.h"
#include "core/Thread.h"
#include "tests/support/main_queue.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

namespace http = zelto::http;
using Reply = gbtest::LoopbackServer::Reply;

using gbtest::closedPort;

// The client leaves the descriptive fields of a response empty, on success and on failure alike,
// so callers can rely on status, body and elapsed time alone.
void expectOnlyStatusAndBody(const http::response& r) {
    EXPECT_EQ(r.status_message, "");
    EXPECT_EQ(r.version, "");
    EXPECT_EQ(r.source, "");
    EXPECT_EQ(r.destination, "");
    EXPECT_GT(r.elapsed, 0);
}

// Error statuses from the server pass through with their bodies. A 404 is a finished transfer and
// must stay distinct from the 500 that a failed one gets.
TEST(HttpBlocking, StatusAndBodyAsTheServerSentThem) {
    gbtest::LoopbackServer server;
    server.route("/ok", gbtest::reply(200, "hello"));
    server.route("/missing", gbtest::reply(404, "no such page"));
    server.route("/broken", gbtest::reply(503, "later"));
    struct Case {
        std::string path;
        int status;
        std::string body;
    } cases[] = {{"/ok", 200, "hello"}, {"/missing", 404, "no such page"}, {"/broken", 503, "later"}};
    for (auto& c : cases) {
        http::response r = http::get(server.url(c.path));
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        expectOnlyStatusAndBody(r);
    }
    // No extra headers beyond what the transfer needs: no user agent.
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "");
}

// The two methods differ on the same address: GET ends at the target's 200, while POST hands the
// redirect itself back to the caller.
TEST(HttpBlocking, GetFollowsRedirectsPostDoesNot) {
    gbtest::LoopbackServer server;
    Reply moved;
    moved.redirectTo = "/new";
    server.route("/old", moved);
    server.route("/new", gbtest::reply(200, "final"));
    http::response r = http::get(server.url("/old?value=abc"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "final");

    // Drops what the GET left behind, so that a count of one proves the POST made no second
    // request.
    server.clearRequests();
    http::response p = http::post(server.url("/old"), "value=x");
    EXPECT_EQ(p.status, 302);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/old");

    // A POST keeps the redirect reply's own body; a GET of the same address gets the target's.
    Reply withBody = gbtest::reply(301, "moved along");
    // Sets Location by hand instead of using redirectTo, so that the reply can carry a status and
    // a body of its own.
    withBody.headers = {{"Location", "/new"}};
    server.route("/moved", withBody);
    http::response pm = http::post(server.url("/moved"), "value=x");
    EXPECT_EQ(pm.status, 301);
    EXPECT_EQ(pm.body, "moved along");
    EXPECT_EQ(http::get(server.url("/moved")).body, "final");
}

TEST(HttpBlocking, CompressedRepliesArriveDecoded) {
    gbtest::LoopbackServer server;
    Reply packed = gbtest::reply(200, std::string(5000, 'g') + "end");
    packed.gzip = true;
    server.route("/gz", packed);
    http::response r = http::get(server.url("/gz"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, std::string(5000, 'g') + "end");
    // The server may compress because the client offered it; the caller gets the decoded bytes
    // without doing anything.
    EXPECT_NE(server.requests()[0].header("Accept-Encoding").find("gzip"), std::string::npos);
}

// Takes one request on a raw socket and keeps its bytes (the POST body as it went on the wire),
// then sends the given reply bytes and closes.
class RawCapture {
public:
    // Binds to port 0, so the system picks a free port, which getsockname then reads back.
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns, even if accept has not been reached yet.
    explicit RawCapture(std::string replyBytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
        : reply_(std::move(replyBytes)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("raw capture: no socket");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serveOne(); });
    }
    // The shutdown wakes a thread still blocked in accept when no client came; without it the join
    // would wait forever. After request() the thread is already joined, hence the joinable check.
    ~RawCapture() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/p"; }
    // Waits for the exchange to end, so call it after the client's transfer and once per object: a
    // second join would throw. The join also orders the thread's writes to bytes_ before this
    // read, which is why no lock is needed.
    std::string request() {
        thread_.join();
        return bytes_;
    }

private:
    void serveOne() {
        int c = accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        char buf[4096];
        // npos means that the end of the headers has not been seen, so the total size is still
        // unknown.
        size_t want = std::string::npos;
        while (want == std::string::npos || bytes_.size() < want) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            bytes_.append(buf, static_cast<size_t>(n));
            size_t end = bytes_.find("\r\n\r\n");
            // Computes the total once, as soon as the blank line is in. The number starts 16
            // characters after the name's first letter. With headers ending at offset 100 and a
            // length of 5, want is 100 + 4 + 5 = 109; a GET without a length stops at 104.
            if (want == std::string::npos && end != std::string::npos) {
                size_t at = bytes_.find("Content-Length: ");
                size_t length = at == std::string::npos ? 0 : std::stoul(bytes_.substr(at + 16));
                want = end + 4 + length;
            }
        }
        // MSG_NOSIGNAL turns a client that has already hung up into an error return; the default
        // signal would end the whole test process.
        send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        // For replies sent with neither a length nor chunks, this close is what marks the end of
        // the body.
        close(c);
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string bytes_;
};

// deflate as the standard has it (zlib's wrapper) or raw, as some servers send it.
std::string deflateBytes(const std::string& plain, bool wrapped) {
    z_stream z{};
    // A negative window size tells zlib to leave out its header and checksum, which gives the raw
    // form.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, wrapped ? MAX_WBITS : -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after the set-up because it depends on those settings. With that much
    // room a single Z_FINISH call completes the stream, so no loop is needed.
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Trims the buffer from the bound to the bytes written; total_out has to be read before the
    // stream is torn down.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Frames a body in one of three ways: chunked, with a length, or ended by the close. Chunked wins
// over withLength, since HTTP does not combine the two.
std::string replyBytes(const std::string& encoding, const std::string& body, bool withLength, bool chunked = false) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: " + encoding + "\r\nConnection: close\r\n";
    if (chunked) {
        char size[32];
        // Chunk sizes are hexadecimal, so a body of 255 bytes is announced as "ff". The whole body
        // goes in one chunk, followed by the zero chunk that ends it.
        std::snprintf(size, sizeof size, "%zx", body.size());
        return head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n";
    }
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// The framing of the cut replies is correct, so HTTP itself sees a complete message. The break
// shows only in the compressed stream, and the client must report it as 500 and not pass on a
// partial body with status 200.
TEST(HttpBlocking, CompressedBodiesCutShortAreFailedTransfers) {
    std::string plain;
    // The numbers jump about (0, 919, 838, ...) so that the text does not shrink to a few bytes
    // and a half or a third of it is still a real partial stream.
    for (int i = 0; i < 4000; ++i) plain += "line " + std::to_string(i * 7919 % 1000) + "\n";
    const std::string gzip = gbtest::gzipBytes(plain), zlib = deflateBytes(plain, true), raw = deflateBytes(plain, false);
    // The case without a trailer loses four of gzip's eight closing bytes. Its compressed data is
    // whole, yet the stream is not, so a decoder that stops caring once the text is out would let
    // it through.
    struct Case {
        const char* name;
        std::string reply;
        int status;
    } cases[] = {
        // Whole streams of every coding asked for decode in full.
        {"gzip whole", replyBytes("gzip", gzip, true), 200},
        {"deflate whole", replyBytes("deflate", zlib, false), 200},
        {"raw deflate whole", replyBytes("deflate", raw, true, true), 200},
        // Cut short: the length (or the chunks, or the close) agrees with the bytes sent.
        {"gzip cut, with a length", replyBytes("gzip", gzip.substr(0, gzip.size() / 2), true), 500},
        {"gzip cut, closed", replyBytes("gzip", gzip.substr(0, gzip.size() / 2), false), 500},
        {"gzip without its trailer", replyBytes("gzip", gzip.substr(0, gzip.size() - 4), true), 500},
        {"gzip cut, chunked", replyBytes("gzip", gzip.substr(0, gzip.size() / 2), false, true), 500},
        {"deflate cut, with a length", replyBytes("deflate", zlib.substr(0, zlib.size() / 3), true), 500},
        {"raw deflate cut, closed", replyBytes("deflate", raw.substr(0, raw.size() / 3), false), 500},
        {"one byte of deflate", replyBytes("deflate", zlib.substr(0, 1), true), 500},
        {"gzip that is not", replyBytes("gzip", "plain text", true), 500},
        {"a coding not asked for", replyBytes("br", "\x0b\x02\x80hello\x03", true), 500},
    };
    for (auto& c : cases) {
        // A new server for each case, because a RawCapture answers a single connection.
        RawCapture server(c.reply);
        http::response r = http::get(server.url());
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == 200) {
            EXPECT_EQ(r.body, plain) << c.name;
        }
        const std::string request = server.request();
        // The match runs to the line end, so a further coding added to the offer would fail here.
        // The refused "br" case relies on this list.
        EXPECT_NE(request.find("Accept-Encoding: gzip, deflate\r\n"), std::string::npos) << request;
    }
    // An empty compressed body (nothing to decode) is whole.
    RawCapture empty(replyBytes("gzip", "", true));
    http::response r = http::get(empty.url());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");
}

// Covers the limit from both sides and the schemes a redirect or a caller may not use. Refusals
// look like any failed transfer, with status 500.
TEST(HttpBlocking, RedirectsAreCappedAndStayOnHttp) {
    gbtest::LoopbackServer server;
    Reply loop;
    loop.redirectTo = "/loop";
    server.route("/loop", loop);
    Reply away;
    away.redirectTo = "file:///etc/hostname";
    server.route("/away", away);
    // Each hop redirects to n - 1 until 0 answers, so n is exactly the number of redirects a
    // request needs: 30 arrives and 31 does not.
    server.route("/hop", [](const gbtest::LoopbackServer::Request& q) {
        const int n = std::stoi(q.param("n"));
        Reply next;
        if (n == 0) {
            next.body = "arrived";
        } else {
            next.redirectTo = "/hop?n=" + std::to_string(n - 1);
        }
        return next;
    });
    EXPECT_EQ(http::get(server.url("/loop")).status, 500);
    // Has to come before the hop requests, which would add to the same count.
    EXPECT_LE(server.requestCount(), 31u);   // the first request and at most 30 redirects
    EXPECT_EQ(http::get(server.url("/hop?n=30")).body, "arrived");
    EXPECT_EQ(http::get(server.url("/hop?n=31")).status, 500);
    EXPECT_EQ(http::get(server.url("/away")).status, 500);
    // The same schemes given directly, without a redirect. The empty body matters as much as the
    // status: nothing of a local file may reach the caller.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "dict://127.0.0.1/x"}) {
        EXPECT_EQ(http::get(url).status, 500) << url;
        EXPECT_EQ(http::get(url).body, "") << url;
        EXPECT_EQ(http::post(url, "a=1").status, 500) << url;
    }
}

TEST(HttpBlocking, PostSendsTheBodyUnchanged) {
    // Holds characters that a second round of form encoding would change, "+", "%" and "=", and a
    // control byte. The zero is appended separately because building a string from a literal stops
    // at the first one.
    std::string body = "value=YT0xJmI9Mg==&raw=a+b%20\x01";
    body += '\0';
    body += "tail";   // bytes past a zero still go: the size is given, not found
    // Captures raw bytes so that the comparison covers what was on the wire and not a server's
    // parsed view of it.
    RawCapture wire;
    http::response r = http::post(wire.url(), body);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok");
    const std::string request = wire.request();
    EXPECT_EQ(request.rfind("POST /p ", 0), 0u) << request;
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);

    // An empty body must still be sent as a POST with an explicit length of 0, so that the server
    // does not wait for more.
    RawCapture empty;
    EXPECT_EQ(http::post(empty.url(), "").status, 200);
    const std::string emptyRequest = empty.request();
    EXPECT_NE(emptyRequest.find("Content-Length: 0\r\n"), std::string::npos) << emptyRequest;
    EXPECT_EQ(emptyRequest.substr(emptyRequest.find("\r\n\r\n") + 4), "");
}

// Four ways to get no reply: a refused connection for GET and for POST, a connection closed before
// the answer, and an address that cannot be parsed. The caller sees 500 for each, not an
// exception.
TEST(HttpBlocking, FailedTransfersGiveStatus500) {
    const int port = closedPort();
    http::response refused = http::get("http://127.0.0.1:" + std::to_string(port) + "/x");
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.body, "");
    expectOnlyStatusAndBody(refused);
    EXPECT_EQ(http::post("http://127.0.0.1:" + std::to_string(port) + "/x", "a=1").status, 500);

    gbtest::LoopbackServer server;
    Reply cut = gbtest::reply(200, "never sent");
    // The route has a reply with status 200, but the connection closes instead, so the 500 comes
    // from the client.
    cut.closeConnection = true;
    server.route("/cut", cut);
    EXPECT_EQ(http::get(server.url("/cut")).status, 500);
    EXPECT_EQ(http::get("not a url at all").status, 500);
}

TEST(HttpBlocking, TimeOutOfTheGivenOptions) {
    gbtest::LoopbackServer server;
    Reply slow = gbtest::reply(200, "too late");
    slow.heldBy = std::make_shared<gbtest::Latch>();   // answered only after the transfer gave up
    server.route("/slow", slow);
    // Both limits are in seconds. The connection succeeds at once here, so it is the overall limit
    // that ends the transfer.
    http::options o;
    o.timeout = 1;
    o.connecttimeout = 1;
    http::response r = http::get(server.url("/slow"), o);
    slow.heldBy->open();
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "");
    // elapsed counts nanoseconds; 0.9 s leaves some slack below the one second asked for.
    EXPECT_GE(r.elapsed, 900000000LL);   // the whole second waited is counted
}

// A loopback listener whose accept queue is full: further connection attempts get no answer, so
// only the connect time-out ends them.
class SilentListener {
public:
    // A backlog of 0 leaves room for hardly any waiting connection, and nothing here calls accept,
    // so four attempts are enough to use it up.
    SilentListener() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 0) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("silent listener: no socket");
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because a connect that finds the queue full would otherwise hang the
            // constructor. The result is ignored: still being in progress is the expected outcome.
            int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
            // Kept open until the destructor, since the waiting connections are what keep the
            // queue full.
            fillers_.push_back(f);
        }
    }
    ~SilentListener() {
        for (int f : fillers_) close(f);
        close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// With 20 seconds allowed overall, the one-second connect limit is the first to run out.
TEST(HttpBlocking, ConnectTimeOutOfTheGivenOptions) {
    SilentListener silent;
    http::options o;
    o.timeout = 20;
    o.connecttimeout = 1;
    http::response r = http::get(silent.url(), o);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "");
    EXPECT_GE(r.elapsed, 900000000LL);   // the connect phase was given its second
}

TEST(HttpOptions, Defaults) {
    const http::options& d = http::default_options();
    EXPECT_TRUE(d.follow_redirects);
    EXPECT_FALSE(d.cache_resolved);
    EXPECT_EQ(d.timeout, 60);
    EXPECT_EQ(d.connecttimeout, 30);
    // A response starts out as failed, so one that no transfer has filled in reads as an error.
    EXPECT_EQ(http::response().status, 500);
}

// Records what a callback received and on which thread. The tests share it with the callback
// through a shared_ptr, so a reply that arrives after a test has given up still has somewhere to
// go.
struct Delivery {
    std::mutex mutex;
    int calls = 0;
    int status = 0;
    std::string body;
    std::int64_t elapsed = 0;
    pthread_t thread{};
    // May run on a worker thread while the test polls count(). The fields change under one lock,
    // so once count() reports a call its other values are complete and the test can read them
    // directly.
    void take(const http::response& r) {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        status = r.status;
        body = r.body;
        elapsed = r.elapsed;
        thread = pthread_self();
    }
    int count() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// The test thread plays the main thread: install() sets up the hop, and queued callbacks run
// inside drain().
TEST(HttpThreaded, ReplyWaitsForTheMainLoopThenRunsOnTheMainThread) {
    auto& queue = gbtest::MainQueue::instance();
    queue.install();
    gbtest::LoopbackServer server;
    server.route("/cfg", gbtest::reply(200, "config body"));
    auto got = std::make_shared<Delivery>();
    http::get(server.url("/cfg"), [got](http::response r) { got->take(r); });
    // A pending entry means that the worker has finished and queued its callback, which makes the
    // zero count below a real check and not a matter of timing.
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() == 1; }));
    EXPECT_EQ(got->count(), 0);   // finished, but not before the main loop runs
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(got->count(), 1);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "config body");
    EXPECT_TRUE(pthread_equal(got->thread, pthread_self()));
}

// Runs GET and POST, with and without options, against a live route and a dead port. Callers wait
// for the callback, so a failure must deliver one too.
TEST(HttpThreaded, EveryFormCallsBackOnceAlsoOnFailure) {
    auto& queue = gbtest::MainQueue::instance();
    queue.install();
    gbtest::LoopbackServer server;
    server.route("/p", [](const gbtest::LoopbackServer::Request& req) {
        return gbtest::reply(201, "length " + req.header("Content-Length"));
    });
    const std::string dead = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
    http::options quick;
    quick.timeout = 5;
    auto a = std::make_shared<Delivery>(), b = std::make_shared<Delivery>(), c = std::make_shared<Delivery>(),
         d = std::make_shared<Delivery>();
    http::post(server.url("/p"), "k=v", [a](http::response r) { a->take(r); });
    http::post(server.url("/p"), "", [b](http::response r) { b->take(r); }, quick);
    http::get(dead, [c](http::response r) { c->take(r); });
    http::post(dead, "k=v", [d](http::response r) { d->take(r); }, quick);
    // Draining inside the condition is needed because callbacks run only from drain(); waiting
    // alone would not bring the counts up.
    ASSERT_TRUE(gbtest::waitUntil([&] {
        queue.drain();
        return a->count() && b->count() && c->count() && d->count();
    }));
    EXPECT_EQ(a->status, 201);
    // The route echoes the length it was sent: "k=v" is three bytes, and the empty body below
    // reports 0, not a missing header.
    EXPECT_EQ(a->body, "length 3");
    EXPECT_EQ(b->status, 201);
    EXPECT_EQ(b->body, "length 0");
    EXPECT_EQ(c->status, 500);
    EXPECT_EQ(d->status, 500);
    // Gives a second delivery that is already queued the chance to run before the counts are
    // checked.
    queue.drain();
    for (auto* x : {a.get(), b.get(), c.get(), d.get()}) EXPECT_EQ(x->count(), 1);
}

// Repeats the time-out and redirect rules of the blocking calls for the threaded ones, where the
// options have to travel to the worker with the request.
TEST(HttpThreaded, GivenOptionsAndRedirectRulesHoldOnTheWorker) {
    auto& queue = gbtest::MainQueue::instance();
    queue.install();
    gbtest::LoopbackServer server;
    Reply slow = gbtest::reply(200, "too late");
    slow.heldBy = std::make_shared<gbtest::Latch>();   // answered only after both transfers gave up
    server.route("/slow", slow);
    Reply moved = gbtest::reply(301, "moved along");
    moved.headers = {{"Location", "/new"}};
    server.route("/moved", moved);
    server.route("/new", gbtest::reply(200, "final"));
    http::options quick;
    quick.timeout = 1;
    quick.connecttimeout = 1;
    auto slowGet = std::make_shared<Delivery>(), slowPost = std::make_shared<Delivery>(),
         movedGet = std::make_shared<Delivery>(), movedPost = std::make_shared<Delivery>();
    http::get(server.url("/slow"), [slowGet](http::response r) { slowGet->take(r); }, quick);
    http::post(server.url("/slow"), "k=v", [slowPost](http::response r) { slowPost->take(r); }, quick);
    http::get(server.url("/moved"), [movedGet](http::response r) { movedGet->take(r); });
    http::post(server.url("/moved"), "k=v", [movedPost](http::response r) { movedPost->take(r); });
    // The limit of 60 seconds is far above the one-second time-outs; it just keeps a lost callback
    // from blocking the run.
    ASSERT_TRUE(gbtest::waitUntil([&] {
        queue.drain();
        return slowGet->count() && slowPost->count() && movedGet->count() && movedPost->count();
    }, std::chrono::seconds(60)));
    slow.heldBy->open();
    for (auto* timedOut : {slowGet.get(), slowPost.get()}) {
        EXPECT_EQ(timedOut->status, 500);   // ended by the one-second limit given: the reply was held
        EXPECT_EQ(timedOut->body, "");
        EXPECT_GE(timedOut->elapsed, 900000000LL);   // the reply carries the call's own time
    }
    EXPECT_EQ(movedGet->status, 200);
    EXPECT_EQ(movedGet->body, "final");
    EXPECT_EQ(movedPost->status, 301);
    EXPECT_EQ(movedPost->body, "moved along");
}

// No install() here, and that is the point: with no main-thread hop in place the worker calls back
// directly. The case depends on the process having none set.
TEST(HttpThreaded, WithoutAHopTheCallbackRunsOnTheWorker) {
    gbtest::LoopbackServer server;
    server.route("/x", gbtest::reply(200, "direct"));
    auto got = std::make_shared<Delivery>();
    http::get(server.url("/x"), [got](http::response r) { got->take(r); });
    ASSERT_TRUE(gbtest::waitUntil([&] { return got->count() == 1; }));
    EXPECT_EQ(got->body, "direct");
    EXPECT_FALSE(pthread_equal(got->thread, pthread_self()));
}

// Leaving the process must not crash or hang on a worker that is still waiting for its reply. The
// threadsafe style starts the binary anew for the child, which suits code that runs threads better
// than a bare fork.
TEST(HttpThreaded, ProcessExitWithAWorkerStillInATransferIsClean) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child waits until the server has seen the request, so the worker is certain to be in its
    // transfer when exit runs. std::exit skips the destructors of locals but runs those of
    // statics; a signal or another exit code fails the case.
    EXPECT_EXIT(
        {
            gbtest::MainQueue::instance().install();
            gbtest::LoopbackServer server;
            Reply slow = gbtest::reply(200, "late");
            slow.heldBy = std::make_shared<gbtest::Latch>();   // never opened: still in the transfer at exit
            server.route("/slow", slow);
            http::get(server.url("/slow"), [](http::response) {});
            server.waitForRequests(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
