/*
 * Runs HTTP requests for scripts through the kit's client and turns its answers into script
 * objects. The blocking methods convert the returned response with Jresponse::from; the callback
 * methods pass an adapter that does the same conversion when the answer arrives. optionsOf
 * translates script options for both kinds.
 */
#include "script/JHttpFetch.h"

#include <memory>
#include <new>
#include <utility>

#include "core/Http.h"

namespace jzelto {
namespace {

// Starts from the kit's defaults and overwrites four fields, so whatever else the kit's options
// hold keeps its default. The values are copied, so a request still running does not need the
// script's Joptions.
zelto::http::options optionsOf(const Joptions* options) {
    zelto::http::options o = zelto::http::default_options();
    if (!options) return o;
    o.follow_redirects = options->follow_redirects;
    o.cache_resolved = options->cache_resolved;
    o.timeout = options->timeout;
    o.connecttimeout = options->connecttimeout;
    return o;
}

// The adapter the client calls on the main thread; it owns its own copy of the script callback.
zelto::http::callback adapter(const JHttpFetch::Callback& callback) {
    auto script = std::make_shared<const JHttpFetch::Callback>(callback);
    return [script](zelto::http::response response) {
        // The copy is made inside the callback, so it enters the autorelease pool on the thread
        // that runs it. It is null when allocation fails, and the script callback is still called.
        Jresponse* copy = Jresponse::from(response);
        if (*script) (*script)(copy);
    };
}

}  // namespace

Joptions* Joptions::create() {
    auto* o = new (std::nothrow) Joptions;
    if (!o) return nullptr;
    o->autorelease();
    return o;
}

Jresponse* Jresponse::create() {
    auto* r = new (std::nothrow) Jresponse;
    if (!r) return nullptr;
    r->autorelease();
    return r;
}

Jresponse* Jresponse::from(const zelto::http::response& response) {
    Jresponse* r = create();
    if (!r) return nullptr;
    r->status = response.status;
    r->status_message = response.status_message;
    r->version = response.version;
    r->source = response.source;
    r->destination = response.destination;
    r->body = response.body;
    return r;
}

// The blocking forms return null only when the Jresponse cannot be allocated; a failed request has
// to be read from the status.
Jresponse* JHttpFetch::get1(const std::string& url) { return Jresponse::from(zelto::http::get(url)); }
Jresponse* JHttpFetch::get2(const std::string& url, Joptions* options) {
    return Jresponse::from(zelto::http::get(url, optionsOf(options)));
}
void JHttpFetch::getc2(const std::string& url, const Callback& callback) { zelto::http::get(url, adapter(callback)); }
void JHttpFetch::getc3(const std::string& url, const Callback& callback, Joptions* options) {
    zelto::http::get(url, adapter(callback), optionsOf(options));
}
Jresponse* JHttpFetch::post2(const std::string& url, const std::string& body) {
    return Jresponse::from(zelto::http::post(url, body));
}
Jresponse* JHttpFetch::post3(const std::string& url, const std::string& body, Joptions* options) {
    return Jresponse::from(zelto::http::post(url, body, optionsOf(options)));
}
void JHttpFetch::postc3(const std::string& url, const std::string& body, const Callback& callback) {
    zelto::http::post(url, body, adapter(callback));
}
void JHttpFetch::postc4(const std::string& url, const std::string& body, const Callback& callback, Joptions* options) {
    zelto::http::post(url, body, adapter(callback), optionsOf(options));
}

}  // namespace jzelto
