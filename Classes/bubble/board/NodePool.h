// An allocator that keeps the nodes of a tree container (the board map) together in a few
// blocks, and counts the entries it makes and destroys. The searches walk the whole board map
// several times a shot; with its nodes spread among the bubbles' own allocations each step of a
// walk is a cache miss, with them side by side it is not. Single nodes come from one free list per
// node size, shared by every container of that type and guarded by a lock; larger requests (none
// from a tree) and sanitized builds, where the heap checker should see every node, go to the
// ordinary heap. Blocks are kept for the process.
//
// The count of changes moves whenever any container of this allocator gains or loses an entry,
// so that a copy of a board's entries taken at one count is still the board's at the same count
// (as long as no container is swapped with another: the board map never is); the last changes
// are logged, so that such a copy can be brought up to date without reading the whole container.
// Both live in NodePool.cpp, so that every module that inserts into a board counts on the same.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BUBBLE_NODE_POOL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BUBBLE_NODE_POOL_HEAP 1
#endif
#endif

namespace bubble_pool {

// Counts and logs an entry made or destroyed in a container of NodeAllocator (any thread).
void noteEntryChange(const void* entry, bool made);

// The entries made and destroyed since the count was `since` up to the count now (put in `now`),
// oldest first; false when more have changed than the log keeps (the caller then reads its
// container anew).
struct EntryChange {
    const void* entry;
    bool made;
};
bool entryChangesSince(unsigned long since, std::vector<EntryChange>& out, unsigned long& now);

// The free list of nodes of `Size` bytes aligned to `Align`.
template <std::size_t Size, std::size_t Align>
class NodeBlocks {
public:
    static NodeBlocks& instance() {
        static NodeBlocks* blocks = new NodeBlocks;   // never destroyed: maps may outlive statics
        return *blocks;
    }
    void* take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free) grow();
        Slot* s = m_free;
        m_free = s->next;
        return s;
    }
    void give(void* p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Slot* s = static_cast<Slot*>(p);
        s->next = m_free;
        m_free = s;
    }

private:
    union Slot {
        Slot* next;
        alignas(Align) unsigned char bytes[Size];
    };
    // About 64 KiB a block.
    static constexpr std::size_t kPerBlock = sizeof(Slot) >= 4096 ? 16 : 65536 / sizeof(Slot);

    // A new block's slots go on the list in address order, so that nodes made one after another
    // lie one after another.
    void grow() {
        m_blocks.emplace_back(new Slot[kPerBlock]);
        Slot* block = m_blocks.back().get();
        for (std::size_t i = kPerBlock; i-- > 0;) {
            block[i].next = m_free;
            m_free = &block[i];
        }
    }

    std::mutex m_mutex;
    Slot* m_free = nullptr;
    std::vector<std::unique_ptr<Slot[]>> m_blocks;
};

template <class T>
struct NodeAllocator {
    using value_type = T;

    NodeAllocator() = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) {}

    T* allocate(std::size_t n) {
#ifndef BUBBLE_NODE_POOL_HEAP
        if (n == 1) return static_cast<T*>(NodeBlocks<sizeof(T), alignof(T)>::instance().take());
#endif
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
#ifndef BUBBLE_NODE_POOL_HEAP
        if (n == 1) {
            NodeBlocks<sizeof(T), alignof(T)>::instance().give(p);
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }

    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        noteEntryChange(p, true);
    }
    template <class U>
    void destroy(U* p) {
        noteEntryChange(p, false);
        p->~U();
    }

    template <class U>
    bool operator==(const NodeAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const NodeAllocator<U>&) const { return false; }
};

}  // namespace bubble_pool
