// The count and the log of entries made and destroyed by NodeAllocator (NodePool.h): one for the
// process, behind a lock.
#include "Classes/bubble/board/NodePool.h"

#include <array>

namespace bubble_pool {

namespace {

// The last changes, the one numbered n (counting from 1) at n % kLogged.
constexpr unsigned long kLogged = 256;

struct Log {
    std::mutex mutex;
    unsigned long count = 0;
    std::array<EntryChange, kLogged> changes{};
};

Log& log() {
    static Log* l = new Log;   // never destroyed: containers may outlive statics
    return *l;
}

}  // namespace

void noteEntryChange(const void* entry, bool made) {
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    ++l.count;
    l.changes[l.count % kLogged] = EntryChange{entry, made};
}

bool entryChangesSince(unsigned long since, std::vector<EntryChange>& out, unsigned long& now) {
    out.clear();
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    now = l.count;
    if (since > l.count || l.count - since > kLogged) return false;
    for (unsigned long n = since + 1; n <= l.count; ++n) out.push_back(l.changes[n % kLogged]);
    return true;
}

}  // namespace bubble_pool
