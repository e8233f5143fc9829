// The seam under the async HTTP client and the downloader: one blocking transfer, run on a
// worker thread. Tests install a fake; otherwise libcurl carries the request.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace network {

constexpr std::size_t kDefaultMaxBody = 16u << 20;

struct TransportRequest {
    std::string url;
    bool post = false;
    std::vector<std::string> headers;   // "Name: value"
    std::vector<uint8_t> body;
    long timeoutSeconds = 30;
    // The most bytes the body may unpack to; a larger one fails the transfer, none of it kept.
    std::size_t maxBody = kDefaultMaxBody;
};

struct TransportResult {
    bool ok = false;       // the transfer completed (any status)
    long code = 0;         // HTTP status, 0 when no answer came
    std::vector<uint8_t> body;
    std::string error;     // why the transfer failed
};

using Transport = std::function<TransportResult(const TransportRequest&)>;

// Only http and https are spoken, also across redirects: URLs come from remote configuration.
// A gzip or deflate body is unpacked here; one cut short fails the transfer.
TransportResult curlTransport(const TransportRequest& request);

}  // namespace network
}  // namespace engine
