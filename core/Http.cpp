#include "core/Http.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <zlib.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/KitSettings.h"
#include "platform/engine/network/BodyDecoder.h"
#include "core/Log.h"
#include "core/Thread.h"
#include "platform/clock.h"
#include "platform/http_trace.h"
#include "platform/workers.h"

namespace zelto {
namespace http {
namespace {

constexpr const char* kTag = "http";

// An address up to its query: the query may carry device identifiers.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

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
    // A process stopping its workers starts no transfer: it would only hold the exit up.
    if (t.closed || platform::workersStopping()) return false;
    ++t.active;
    return true;
}

void endTransfer() {
    auto& t = transfers();
    std::lock_guard<std::mutex> lock(t.mutex);
    --t.active;
}

using Body = engine::network::BodyDecoder<std::string>;

size_t onBody(char* data, size_t size, size_t count, void* user) {
    return static_cast<Body*>(user)->write(data, size * count) ? size * count : 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<Body*>(user)->header(data, size * count);
    return size * count;
}

// libcurl calls this at least once a second, also while a server sends nothing: a transfer
// whose worker was told to stop ends there instead of at its time-out.
int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return platform::workersStopping() ? 1 : 0; }

response perform(const std::string& url, const std::string* postBody, const options& opts) {
    const std::int64_t start = platform::clock::steadyNanos();
    response r;
    if (beginTransfer()) {
        if (CURL* curl = curl_easy_init()) {
            Body body(&r.body, opts.max_body ? opts.max_body : KitSettings::getSize(KitSettings::kHttpMaxBody));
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
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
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
            const CURLcode rc = curl_easy_perform(curl);
            if (rc == CURLE_URL_MALFORMAT) log2(kTag, "request not sent: malformed address %s", withoutQuery(url).c_str());
            if (body.overLimit()) log2(kTag, "reply dropped: body past %zu bytes", body.limit());
            if (rc != CURLE_OK || curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code == 0 ||
                !body.complete()) {
                r.status = 500;
                r.body.clear();   // nothing of a failed transfer is kept
                r.body.shrink_to_fit();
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

// The reply is moved to the main thread once, never copied: it may be megabytes.
void deliver(const callback& cb, response r) {
    auto held = std::make_shared<response>(std::move(r));
    callback c = cb;
    Thread::runOnAppMainThread([c, held] { c(std::move(*held)); });
}

void startWorker(std::string url, bool isPost, std::string body, callback cb, options opts) {
    if (!cb) return;
    try {
        platform::startWorker([url, isPost, body, cb, opts] {
            deliver(cb, perform(url, isPost ? &body : nullptr, opts));
        });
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
