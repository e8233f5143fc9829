// The engine's HTTP transport against a real server on loopback: bodies bounded on their
// unpacked bytes, compressed bodies unpacked here and refused when cut short.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/network/HttpTransport.h"
#include "tests/support/http_server.h"

namespace {

using engine::network::TransportRequest;
using engine::network::TransportResult;

// Fetches plain, gzip-packed and truncated bodies from a local server through curlTransport and
// checks success, content and the size limit. The routes are set up first, then a table of path,
// limit and expected outcome is run against them.
std::string text(const TransportResult& r) { return std::string(r.body.begin(), r.body.end()); }

TEST(EngineTransport, BodiesAreBoundedAndCompressedOnesMustBeWhole) {
    gbtest::LoopbackServer server;
    std::string plain;
    // Varies the rows (i = 1 gives 919, i = 2 gives 838), so the body is not one line repeated.
    for (int i = 0; i < 3000; ++i) plain += "row " + std::to_string(i * 7919 % 1000) + "\n";
    const std::string gzip = gbtest::gzipBytes(plain);
    auto compressed = [](const std::string& bytes) {
        gbtest::LoopbackServer::Reply r = gbtest::reply(200, bytes);
        r.headers.emplace_back("Content-Encoding", "gzip");
        return r;
    };
    server.route("/plain", gbtest::reply(200, plain));
    server.route("/gzip", compressed(gzip));
    // Requested with a limit that the whole body would fit, so the failure comes from the cut and
    // not from the size.
    server.route("/cut", compressed(gzip.substr(0, gzip.size() / 2)));
    const struct {
        const char* path;
        std::size_t cap;
        bool ok;
    } cases[] = {
        {"/plain", plain.size(), true},
        {"/plain", plain.size() - 1, false},
        {"/gzip", plain.size(), true},
        {"/gzip", plain.size() - 1, false},   // counted on the unpacked bytes
        {"/cut", plain.size(), false},
    };
    for (const auto& c : cases) {
        TransportRequest request;
        request.url = server.url(c.path);
        // The limit is inclusive: a body of exactly this size passes, one byte more fails.
        request.maxBody = c.cap;
        const TransportResult r = engine::network::curlTransport(request);
        EXPECT_EQ(r.ok, c.ok) << c.path << " " << c.cap;
        if (c.ok) {
            EXPECT_EQ(text(r), plain) << c.path;
        } else {
            // A failed transfer hands over no partial body, only an error text.
            EXPECT_TRUE(r.body.empty()) << c.path << " " << c.cap;
            EXPECT_FALSE(r.error.empty()) << c.path;
        }
    }
    EXPECT_EQ(TransportRequest().maxBody, 16u << 20);
}

}  // namespace
