/*
 * Counts references, defers releases through a pool and links objects into one list that the
 * ledger functions walk. An object joins the list in its base constructor and leaves it in its
 * base destructor, which release() reaches when the count hits zero. A mutex guards the list; the
 * pool has none, so calls on it must not overlap between threads.
 */
#include "platform/engine/Ref.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace engine {

// Objects may be made on worker threads (requests handed to the HTTP client), so the ledger locks.
struct LedgerList {
    std::mutex mutex;
    Ref* head = nullptr;
    Ref* tail = nullptr;
    std::size_t count = 0;

    // The links live in the Ref itself, so adding and removing take constant time without
    // allocating. The caller must hold the mutex.
    void add(Ref* r) {
        r->ledgerPrev_ = tail;
        r->ledgerNext_ = nullptr;
        if (tail) tail->ledgerNext_ = r;
        else head = r;
        tail = r;
        ++count;
    }
    void remove(Ref* r) {
        // A missing neighbour means r is at that end; removing the only object leaves head and
        // tail both null.
        if (r->ledgerPrev_) r->ledgerPrev_->ledgerNext_ = r->ledgerNext_;
        else head = r->ledgerNext_;
        if (r->ledgerNext_) r->ledgerNext_->ledgerPrev_ = r->ledgerPrev_;
        else tail = r->ledgerPrev_;
        --count;
    }
    template <class F>
    void each(F&& fn) const {
        for (const Ref* r = head; r; r = r->ledgerNext_) fn(r);
    }
};

namespace {

using Ledger = LedgerList;

std::atomic<Ref::DestructionObserver> g_destructionObserver{nullptr};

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
    l.add(this);
}

Ref::~Ref() {
    // Called before locking, so the observer may use the ledger functions, which still count this
    // object. Its derived parts are already destroyed.
    if (DestructionObserver observer = g_destructionObserver.load(std::memory_order_acquire)) observer(this);
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.remove(this);
}

void Ref::setDestructionObserver(DestructionObserver observer) {
    g_destructionObserver.store(observer, std::memory_order_release);
}

void Ref::retain() {
    assert(refs_.load(std::memory_order_relaxed) > 0);
    refs_.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    assert(refs_.load(std::memory_order_relaxed) > 0);
    // fetch_sub returns the old count, so the thread that takes it from 1 to 0 deletes. The
    // acquire-release order lets the destructor see what other threads wrote before their
    // releases.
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
    // Destructors run by the loop may autorelease more objects; these go into the emptied list and
    // wait for the next drain.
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
    return l.count;
}

std::map<std::string, std::size_t> byType() {
    std::map<std::string, std::size_t> out;
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.each([&](const Ref* r) { ++out[demangle(typeid(*r).name())]; });
    return out;
}

// Needs the full demangled name, such as engine::RefString, and tallies all types for one lookup.
std::size_t countOf(const std::string& typeName) {
    auto m = byType();
    auto it = m.find(typeName);
    return it == m.end() ? 0 : it->second;
}

void forEach(void (*fn)(const Ref*, void*), void* context) {
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    // fn runs with the mutex held, so it must not create or destroy a Ref or call another ledger
    // function.
    l.each([&](const Ref* r) { fn(r, context); });
}

namespace detail {
std::size_t countIf(bool (*pred)(const Ref*)) {
    Ledger& l = theLedger();
    std::lock_guard<std::mutex> lock(l.mutex);
    std::size_t n = 0;
    l.each([&](const Ref* r) {
        if (pred(r)) ++n;
    });
    return n;
}
}  // namespace detail

}  // namespace ledger
}  // namespace engine
