#include "core/Http.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <zlib.h>

#include <cctype>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/Thread.h"
#include "platform/clock.h"
#include "platform/http_trace.h"

namespace zelto {
namespace http {
namespace {

// Transfers in flight, so the exit-time cleanup never pulls libcurl's global state from under a
// detached worker. Never destroyed, for the same reason.
struct Transfers {
    std::mutex mutex;
    int active = 0;
    bool closed = false;
};

Transfers& transfers() {
    static Transfers* t = new Transfers;
    return *t;
}

bool beginTransfer() {
    auto& t = transfers();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.closed) return false;
    ++t.active;
    return true;
}

void endTransfer() {
    auto& t = transfers();
    std::lock_guard<std::mutex> lock(t.mutex);
    --t.active;
}

// The reply body, decoded here rather than by libcurl: libcurl hands over whatever a gzip or
// deflate stream cut short gave and reports success, so half a body would pass as 200.
class Body {
public:
    explicit Body(std::string* out) : out_(out) {}
    ~Body() { endStream(); }
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // One header line of a reply; each new status line starts a reply of its own (a redirect
    // followed, an interim 100).
    void header(const char* data, size_t size) {
        std::string line(data, size);
        if (line.compare(0, 5, "HTTP/") == 0) {
            endStream();
            coding_ = Coding::Identity;
            started_ = ended_ = false;
            pending_.clear();
            return;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !sameName(line.substr(0, colon), "content-encoding")) return;
        std::string list = line.substr(colon + 1);
        size_t from = 0;
        while (from <= list.size()) {
            size_t comma = list.find(',', from);
            if (comma == std::string::npos) comma = list.size();
            addCoding(trimmed(list.substr(from, comma - from)));
            from = comma + 1;
        }
    }

    // False stops the transfer (a failed transfer): an encoding not asked for, or corrupt data.
    bool write(const char* data, size_t size) {
        if (size == 0) return true;
        switch (coding_) {
            case Coding::Identity:
                out_->append(data, size);
                return true;
            case Coding::Unknown:
                return false;
            case Coding::Gzip:
            case Coding::Deflate:
                return inflateBytes(reinterpret_cast<const unsigned char*>(data), size);
        }
        return false;
    }

    // Whether a compressed body reached the end of its stream (an empty one counts as whole).
    bool complete() const {
        if (coding_ == Coding::Identity) return true;
        if (coding_ == Coding::Unknown) return false;
        return ended_ || (!started_ && pending_.empty());
    }

private:
    enum class Coding { Identity, Gzip, Deflate, Unknown };

    static bool sameName(const std::string& a, const char* b) {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
        return i == a.size() && !b[i];
    }
    static std::string trimmed(const std::string& t) {
        size_t b = 0, e = t.size();
        while (b < e && std::isspace(static_cast<unsigned char>(t[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
        std::string out = t.substr(b, e - b);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    void addCoding(const std::string& name) {
        Coding c;
        if (name.empty() || name == "identity") return;
        if (name == "gzip" || name == "x-gzip") {
            c = Coding::Gzip;
        } else if (name == "deflate") {
            c = Coding::Deflate;
        } else {
            c = Coding::Unknown;
        }
        // Only one coding can be undone here; a chain of them is not one we asked for.
        coding_ = coding_ == Coding::Identity ? c : Coding::Unknown;
    }

    void endStream() {
        if (zlibOpen_) inflateEnd(&z_);
        zlibOpen_ = false;
    }

    bool inflateBytes(const unsigned char* data, size_t size) {
        if (ended_) return true;   // bytes after the end of the stream are ignored, as libcurl does
        if (!started_) {
            // "deflate" comes wrapped in zlib's header as the standard says, or raw from some
            // servers: the first two bytes tell which.
            if (coding_ == Coding::Deflate && pending_.size() + size < 2) {
                pending_.append(reinterpret_cast<const char*>(data), size);
                return true;
            }
            int bits = 16 + MAX_WBITS;
            if (coding_ == Coding::Deflate) {
                std::string head = pending_ + std::string(reinterpret_cast<const char*>(data), 2 - pending_.size());
                const unsigned cmf = static_cast<unsigned char>(head[0]), flg = static_cast<unsigned char>(head[1]);
                const bool wrapped = (cmf & 0x0F) == Z_DEFLATED && (cmf * 256 + flg) % 31 == 0;
                bits = wrapped ? MAX_WBITS : -MAX_WBITS;
            }
            z_ = z_stream{};
            if (inflateInit2(&z_, bits) != Z_OK) return false;
            zlibOpen_ = true;
            started_ = true;
            if (!pending_.empty()) {
                const std::string held = std::move(pending_);
                pending_.clear();
                if (!inflateBytes(reinterpret_cast<const unsigned char*>(held.data()), held.size())) return false;
                if (ended_) return true;
            }
        }
        z_.next_in = const_cast<unsigned char*>(data);
        z_.avail_in = static_cast<uInt>(size);
        unsigned char buffer[16384];
        do {
            z_.next_out = buffer;
            z_.avail_out = sizeof buffer;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
            out_->append(reinterpret_cast<const char*>(buffer), sizeof buffer - z_.avail_out);
            if (rc == Z_STREAM_END) {
                ended_ = true;
                endStream();
                return true;
            }
            if (rc == Z_BUF_ERROR && z_.avail_in == 0) break;
        } while (z_.avail_in > 0 || z_.avail_out == 0);
        return true;
    }

    std::string* out_;
    Coding coding_ = Coding::Identity;
    z_stream z_{};
    bool zlibOpen_ = false;
    bool started_ = false;
    bool ended_ = false;
    std::string pending_;   // the first byte of a deflate body, until its second arrives
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    return static_cast<Body*>(user)->write(data, size * count) ? size * count : 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<Body*>(user)->header(data, size * count);
    return size * count;
}

response perform(const std::string& url, const std::string* postBody, const options& opts) {
    const std::int64_t start = platform::clock::steadyNanos();
    response r;
    if (beginTransfer()) {
        if (CURL* curl = curl_easy_init()) {
            Body body(&r.body);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, postBody ? 0L : 1L);
            // A redirect loop fails instead of running on, and no address leaves http and https.
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 30L);
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(opts.timeout));
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(opts.connecttimeout));
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
            curl_easy_setopt(curl, CURLOPT_HEADERDATA, &body);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            // The encodings Body undoes; libcurl only asks for them.
            curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
            curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
            if (postBody) {
                curl_easy_setopt(curl, CURLOPT_POST, 1L);
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
            }
            long code = 0;
            platform::noteHttpRequest(postBody ? "POST" : "GET", url);
            if (curl_easy_perform(curl) != CURLE_OK ||
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code == 0 ||
                !body.complete()) {
                r.status = 500;
            } else {
                r.status = static_cast<std::int32_t>(code);
            }
            curl_easy_cleanup(curl);
        }
        endTransfer();
    }
    r.elapsed = platform::clock::steadyNanos() - start;
    return r;
}

void deliver(const callback& cb, const response& r) {
    callback c = cb;
    Thread::runOnAppMainThread([c, r] { c(r); });
}

void startWorker(std::string url, bool isPost, std::string body, callback cb, options opts) {
    if (!cb) return;
    try {
        std::thread([url, isPost, body, cb, opts] {
            deliver(cb, perform(url, isPost ? &body : nullptr, opts));
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the caller still hears back once, as a failed transfer.
        deliver(cb, response());
    }
}

CurlHandler handler;

}  // namespace

CurlHandler::CurlHandler() {
    // OpenSSL's own exit-time cleanup would run under a worker still in a TLS transfer.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    curl_global_init(CURL_GLOBAL_ALL);
}

CurlHandler::~CurlHandler() {
    auto& t = transfers();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.closed = true;
    if (t.active == 0) curl_global_cleanup();
}

const options& default_options() {
    static const options defaults;
    return defaults;
}

response get(const std::string& url) { return perform(url, nullptr, default_options()); }
response get(const std::string& url, options opts) { return perform(url, nullptr, opts); }
void get(const std::string& url, callback cb) { startWorker(url, false, std::string(), std::move(cb), default_options()); }
void get(const std::string& url, callback cb, options opts) {
    startWorker(url, false, std::string(), std::move(cb), opts);
}

response post(const std::string& url, const std::string& body) { return perform(url, &body, options()); }
response post(const std::string& url, const std::string& body, options opts) { return perform(url, &body, opts); }
void post(const std::string& url, const std::string& body, callback cb) {
    startWorker(url, true, body, std::move(cb), default_options());
}
void post(const std::string& url, const std::string& body, callback cb, options opts) {
    startWorker(url, true, body, std::move(cb), opts);
}

}  // namespace http
}  // namespace zelto
