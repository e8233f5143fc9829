// Reference-counted objects, the autorelease pool drained at the end of every frame, the
// retaining vector, the reference-counted text, and a ledger of the live objects by type.
#pragma once
#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();         // deletes the object when the count reaches 0
    Ref* autorelease();     // hands one reference to the pool (released at the end of the frame)
    unsigned int getReferenceCount() const { return refs_.load(std::memory_order_relaxed); }

    // One process-wide observer told, on the thread that frees it, that an object is being
    // destroyed (its derived parts are already gone: use the address only). The script host sets
    // it to drop its binding to the object; null (the default) costs one load per destruction.
    using DestructionObserver = void (*)(Ref* dying);
    static void setDestructionObserver(DestructionObserver observer);

protected:
    Ref();   // count starts at 1, owned by the creator

private:
    // Atomic: the HTTP client retains a request on the worker that sends it while the main
    // thread releases it after the callback.
    std::atomic<unsigned int> refs_{1};
    // The ledger's list of live objects, in creation order: joining and leaving it touch only
    // the neighbours, which are usually made and freed together (no hash table to miss in).
    friend struct LedgerList;
    Ref* ledgerPrev_ = nullptr;
    Ref* ledgerNext_ = nullptr;
};

// Keeps an object alive for a scope: callbacks may remove and release what they were called on.
class RefGuard {
public:
    explicit RefGuard(Ref* r) : r_(r) {
        if (r_) r_->retain();
    }
    ~RefGuard() {
        if (r_) r_->release();
    }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;

private:
    Ref* r_;
};

// Points slot at value, holding a reference to value and dropping the one slot held before
// (retain first, so assigning the object already held is safe).
template <class T>
void assignRetained(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// The common end of create() factories: the new object's init runs; when it fails the object
// is deleted and null returned, otherwise it goes to the autorelease pool. Called from inside
// the kind's own create(), so protected constructors and init functions stay reachable.
template <class T, class Init>
T* initAutoreleased(T* object, Init&& init) {
    if (!std::forward<Init>(init)(object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

template <class T>
T* initAutoreleased(T* object) {
    return initAutoreleased(object, [](T* o) { return o->init(); });
}

// A timer callback given as a member function of the target: selector(&MyLayer::tick).
using Selector = void (Ref::*)(float);
template <class T>
constexpr Selector selector(void (T::*f)(float)) {
    return static_cast<Selector>(f);
}

// One pool for the main thread. Objects created by create... factories are added once; drain()
// releases every object added before it began (objects added while draining wait for the next).
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const;

private:
    AutoreleasePool() = default;
    std::vector<Ref*> objects_;
};

// The live Ref objects of the process, for tests that prove objects were freed.
namespace ledger {
std::size_t total();
// Live objects by exact (demangled) type name, e.g. "engine::Sprite" or "MyLayer".
std::map<std::string, std::size_t> byType();
std::size_t countOf(const std::string& typeName);
// Live objects that are T or derived from T.
template <class T>
std::size_t count();
// Walks the live objects (under the ledger's lock: do not create or free objects in fn).
void forEach(void (*fn)(const Ref*, void*), void* context);
}  // namespace ledger

// A vector that retains what it holds. Iteration is in insertion order.
template <class T>
class RefVector {
public:
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;
    using reverse_iterator = typename std::vector<T*>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T*>::const_reverse_iterator;

    RefVector() = default;
    RefVector(const RefVector& o) : items_(o.items_) { retainAll(); }
    RefVector(RefVector&& o) noexcept : items_(std::move(o.items_)) { o.items_.clear(); }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) {
            std::vector<T*> old = items_;
            items_ = o.items_;
            retainAll();
            for (T* p : old) p->release();
        }
        return *this;
    }
    RefVector& operator=(RefVector&& o) noexcept {
        if (this != &o) {
            clear();
            items_ = std::move(o.items_);
            o.items_.clear();
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* p) {
        if (!p) return;
        p->retain();
        items_.push_back(p);
    }
    void insert(std::size_t index, T* p) {
        if (!p) return;
        p->retain();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), p);
    }
    // Removes the first occurrence (or all, when asked) and releases it.
    void eraseObject(T* p, bool all = false) {
        for (auto it = items_.begin(); it != items_.end();) {
            if (*it == p) {
                T* q = *it;
                it = items_.erase(it);
                q->release();
                if (!all) return;
            } else {
                ++it;
            }
        }
    }
    void erase(std::size_t index) {
        T* q = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        q->release();
    }
    iterator erase(iterator it) {
        T* q = *it;
        it = items_.erase(it);
        q->release();
        return it;
    }
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        for (T* p : old) p->release();
    }
    void popBack() {
        if (items_.empty()) return;
        T* q = items_.back();
        items_.pop_back();
        q->release();
    }

    T* at(std::size_t i) const { return items_.at(i); }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(const T* p) const {
        for (T* q : items_)
            if (q == p) return true;
        return false;
    }
    // Index of the first occurrence, or -1.
    long getIndex(const T* p) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == p) return static_cast<long>(i);
        return -1;
    }
    void reserve(std::size_t n) { items_.reserve(n); }
    const std::vector<T*>& data() const { return items_; }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    reverse_iterator rbegin() { return items_.rbegin(); }
    reverse_iterator rend() { return items_.rend(); }
    const_reverse_iterator rbegin() const { return items_.rbegin(); }
    const_reverse_iterator rend() const { return items_.rend(); }

private:
    void retainAll() {
        for (T* p : items_) p->retain();
    }
    std::vector<T*> items_;
};

// Reference-counted text (posted through the notification centre, handed to scripts).
class RefString : public Ref {
public:
    static RefString* create(const std::string& text);
    const char* getCString() const { return text_.c_str(); }
    const std::string& getString() const { return text_; }

private:
    explicit RefString(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

namespace ledger {
namespace detail {
std::size_t countIf(bool (*pred)(const Ref*));
}
template <class T>
std::size_t count() {
    return detail::countIf([](const Ref* r) { return dynamic_cast<const T*>(r) != nullptr; });
}
}  // namespace ledger

}  // namespace engine
