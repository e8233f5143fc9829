// A hash map keyed by a pointer, with open addressing: a lookup reads one short run of slots
// and entries need no allocation of their own (the action manager and the scheduler find and
// drop targets that nodes do not hold directly). Erasing shifts the following entries back (no tombstones). The order of
// iteration is unspecified; inserting or erasing invalidates iterators and references.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class K, class V>
class PtrMap {
    struct Slot {
        K first{};
        V second{};
        bool used = false;
    };

public:
    template <class S>
    class Iter {
    public:
        Iter(S* at, S* end) : at_(at), end_(end) { skip(); }
        S& operator*() const { return *at_; }
        S* operator->() const { return at_; }
        Iter& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(const Iter& o) const { return at_ == o.at_; }
        bool operator!=(const Iter& o) const { return at_ != o.at_; }

    private:
        friend class PtrMap;
        void skip() {
            while (at_ != end_ && !at_->used) ++at_;
        }
        S* at_;
        S* end_;
    };
    using iterator = Iter<Slot>;
    using const_iterator = Iter<const Slot>;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    iterator begin() { return iterator(data(), data() + slots_.size()); }
    iterator end() { return iterator(data() + slots_.size(), data() + slots_.size()); }
    const_iterator begin() const { return const_iterator(data(), data() + slots_.size()); }
    const_iterator end() const { return const_iterator(data() + slots_.size(), data() + slots_.size()); }

    iterator find(K key) {
        std::size_t i;
        return locate(key, i) ? iterator(data() + i, data() + slots_.size()) : end();
    }
    const_iterator find(K key) const {
        std::size_t i;
        return locate(key, i) ? const_iterator(data() + i, data() + slots_.size()) : end();
    }
    std::size_t count(K key) const {
        std::size_t i;
        return locate(key, i) ? 1 : 0;
    }

    V& operator[](K key) {
        std::size_t i;
        if (locate(key, i)) return slots_[i].second;
        if ((size_ + 1) * 2 > slots_.size()) {
            grow();
            locate(key, i);
        }
        Slot& s = slots_[i];
        s.first = key;
        s.second = V{};
        s.used = true;
        ++size_;
        return s.second;
    }

    std::size_t erase(K key) {
        std::size_t i;
        if (!locate(key, i)) return 0;
        eraseAt(i);
        return 1;
    }
    void erase(iterator it) { eraseAt(static_cast<std::size_t>(it.at_ - data())); }

    void clear() {
        slots_.clear();
        size_ = 0;
    }

private:
    Slot* data() { return slots_.data(); }
    const Slot* data() const { return slots_.data(); }

    static std::size_t hash(K key) {
        // Pointers are aligned and allocated close together: mix every bit into the low ones,
        // or runs of neighbouring addresses would pile up in long probe runs.
        std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<std::size_t>(x);
    }

    // True with the key's slot; false with the free slot where it would go.
    bool locate(K key, std::size_t& at) const {
        if (slots_.empty()) {
            at = 0;
            return false;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (!slots_[i].used) {
                at = i;
                return false;
            }
            if (slots_[i].first == key) {
                at = i;
                return true;
            }
        }
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.resize(old.empty() ? 16 : old.size() * 2);
        size_ = 0;
        for (Slot& s : old) {
            if (!s.used) continue;
            std::size_t i;
            locate(s.first, i);
            slots_[i].first = s.first;
            slots_[i].second = std::move(s.second);
            slots_[i].used = true;
            ++size_;
        }
    }

    // Backward-shift deletion: later entries of the run move into the gap when their home slot
    // allows it, so no lookup ever stops early at a hole.
    void eraseAt(std::size_t i) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
            const std::size_t home = hash(slots_[j].first) & mask;
            // Movable when its home is not inside (hole, j].
            const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (between) continue;
            slots_[hole].first = slots_[j].first;
            slots_[hole].second = std::move(slots_[j].second);
            hole = j;
        }
        slots_[hole].used = false;
        slots_[hole].first = K{};
        slots_[hole].second = V{};
        --size_;
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace engine
