/*
 * Performs one HTTP request with libcurl, blocking the calling thread until it ends. Headers and
 * raw body bytes go through two callbacks to a BodyDecoder, which unpacks them into the result and
 * is asked afterwards whether the body was whole or too long. Here ok means a completed transfer
 * whatever the status, so a 404 comes back as ok with code 404 and callers judge the range
 * themselves.
 */
#include "platform/engine/network/HttpTransport.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "platform/engine/network/BodyDecoder.h"
#include "platform/http_trace.h"

namespace engine {
namespace network {
namespace {

using Body = BodyDecoder<std::vector<uint8_t>>;

// Returning fewer bytes than were offered makes libcurl abort with a write error, which is how a
// refused or oversized body ends the transfer.
size_t onBody(char* data, size_t size, size_t n, void* user) {
    return static_cast<Body*>(user)->write(data, size * n) ? size * n : 0;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
    static_cast<Body*>(user)->header(data, size * n);
    return size * n;
}

void globalInit() {
    static std::once_flag once;
    // Transfers start on several threads, so the global setup must run exactly once, before the
    // first handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

TransportResult curlTransport(const TransportRequest& request) {
    globalInit();
    TransportResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeoutSeconds);
    Body body(&result.body, request.maxBody);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // The option above still sends the Accept-Encoding header; this one makes libcurl pass the
    // bytes on still packed, so that they are unpacked once, by the decoder.
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &body);
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the request must outlive the perform
        // call. An empty body passes "" because a null pointer would make libcurl ask a read
        // callback for the data.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    platform::noteHttpRequest(request.post ? "POST" : "GET", request.url);
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK && !body.complete()) {
        result.error = "compressed body cut short";
    } else if (rc == CURLE_OK) {
        result.ok = true;
    } else if (body.overLimit()) {
        // libcurl knows this case only as a write error, so the decoder's reason is tested before
        // the general message.
        result.error = "body past " + std::to_string(request.maxBody) + " bytes";
    } else {
        result.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.code);
    if (!result.ok) {
        std::vector<uint8_t>().swap(result.body);   // nothing of a failed transfer is kept
    }
    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace network
}  // namespace engine
