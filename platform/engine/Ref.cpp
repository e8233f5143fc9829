#include "platform/engine/Ref.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

namespace engine {
namespace {

// Objects may be made on worker threads (requests handed to the HTTP client), so the ledger locks.
struct Ledger {
    std::mutex mutex;
    std::unordered_set<const Ref*> live;
};

Ledger& theLedger() {
    static Ledger* l = new Ledger;   // never destroyed: objects may outlive static destruction
    return *l;
}

std::string demangle(const char* name) {
    int status = 0;
    char* s = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && s ? s : name;
    std::free(s);
    return out;
}

}  // namespace

Ref::Ref() {
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.live.insert(this);
}

Ref::~Ref() {
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.live.erase(this);
}

void Ref::retain() {
    assert(refs_.load(std::memory_order_relaxed) > 0);
    refs_.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    assert(refs_.load(std::memory_order_relaxed) > 0);
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool* pool = new AutoreleasePool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    for (Ref* r : objects_)
        if (r == object) return true;
    return false;
}

std::size_t AutoreleasePool::size() const { return objects_.size(); }

RefString* RefString::create(const std::string& text) {
    auto* s = new RefString(text);
    s->autorelease();
    return s;
}

namespace ledger {

std::size_t total() {
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.live.size();
}

std::map<std::string, std::size_t> byType() {
    std::map<std::string, std::size_t> out;
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (const Ref* r : l.live) ++out[demangle(typeid(*r).name())];
    return out;
}

std::size_t countOf(const std::string& typeName) {
    auto m = byType();
    auto it = m.find(typeName);
    return it == m.end() ? 0 : it->second;
}

void forEach(void (*fn)(const Ref*, void*), void* context) {
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (const Ref* r : l.live) fn(r, context);
}

namespace detail {
std::size_t countIf(bool (*pred)(const Ref*)) {
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    std::size_t n = 0;
    for (const Ref* r : l.live)
        if (pred(r)) ++n;
    return n;
}
}  // namespace detail

}  // namespace ledger
}  // namespace engine
