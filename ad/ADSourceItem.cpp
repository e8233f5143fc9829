/*
 * Carries an ad item through its states and keeps the pool in which items are searched. A status
 * change is stored and then passed at once to ADManagerImpl, and several setters ignore changes
 * that do not fit the current state. The pool guards its list with its own mutex and its queries
 * pass over items marked as used, a mark set when an ADCache is built around an item. The cache
 * search takes no lock, so its caller must hold the one that protects the list.
 */
#include "ad/ADSourceItem.h"

#include <algorithm>

#include "ad/ADManagerImpl.h"
#include "core/Utils.h"
#include "platform/clock.h"

namespace zelto {
namespace ad {
namespace {

// Counted up before use, so the first id is 1. Items built by the default constructor take no
// number from it.
std::atomic<int> s_lastId{0};

// limitname is a comma-separated list of positions: "level,shop" serves shop but not home. A list
// without names serves every position.
bool servesPosition(const ADSource::placement& p, const std::string& positionName) {
    const std::vector<std::string> names = utils::splitString(p.limitname, ",");
    return names.empty() || std::find(names.begin(), names.end(), positionName) != names.end();
}

}  // namespace

ADSourceItem::ADSourceItem() = default;

// The time is stamped at construction, before loading starts, so it includes the time the load
// takes.
ADSourceItem::ADSourceItem(std::shared_ptr<ADSource> source_, std::shared_ptr<ADSource::placement> placement_)
    : id(++s_lastId), source(std::move(source_)), placement(std::move(placement_)),
      generatedTime(platform::clock::steadyNanos()) {}

std::string ADSourceItem::type() const { return placement ? placement->type : std::string(); }
std::string ADSourceItem::sourceName() const { return source ? source->fixagent : std::string(); }
// An item without a placement gets 0, which the selection treats as unranked.
int ADSourceItem::priority() const { return placement ? placement->priority : 0; }

// The status is stored first, so the manager sees the new value. The call runs at once on the
// caller's thread and may load further ads, which locks the pool, so do not change a status while
// holding the pool's mutex.
void ADSourceItem::changeTo(int code) {
    status = code;
    ADManagerImpl::getInstance()->onAdSourceItemStatusChanged(this);
}

void ADSourceItem::setStatus(int code) { changeTo(code); }
void ADSourceItem::setStatusLoading() { changeTo(STATUS_LOADING); }

void ADSourceItem::setStatusLoadFail() {
    const int s = status;
    // A loaded item may still turn to failed, and a failed one to loaded below. Once the item is
    // opening or later, load results are ignored.
    if (s == STATUS_LOADING || s == STATUS_LOAD_SUCCESS) changeTo(STATUS_LOAD_FAIL);
}

void ADSourceItem::setStatusLoadSuccess() {
    const int s = status;
    if (s == STATUS_LOADING || s == STATUS_LOAD_FAIL) changeTo(STATUS_LOAD_SUCCESS);
}

void ADSourceItem::setStatusOpening() { changeTo(STATUS_OPENING); }

void ADSourceItem::setStatusOpened() {
    const int s = status;
    if (s == STATUS_LOAD_SUCCESS || s == STATUS_OPENING) changeTo(STATUS_OPENED);
}

void ADSourceItem::setStatusClosing() {
    const int s = status;
    if (s == STATUS_OPENING || s == STATUS_OPENED) changeTo(STATUS_CLOSING);
}

void ADSourceItem::setStatusClosed() {
    // A repeated close is dropped, so the manager is not told again.
    if (status != STATUS_CLOSED) changeTo(STATUS_CLOSED);
}

void ADSourceItem::openResultSuccess() {
    // exchange sets the flag and returns the old value in one step, so repeated successes are
    // reported once. changeTo is used directly, so the item becomes opened whatever its state was.
    if (resultReported.exchange(true)) return;
    changeTo(STATUS_OPENED);
    ADManagerImpl::getInstance()->openAdResult(this, 0);
}

void ADSourceItem::openResultFail() {
    // A failure that follows a reported success is dropped. The flag is read here but not set.
    if (resultReported) return;
    changeTo(STATUS_CLOSED);
    ADManagerImpl::getInstance()->openAdResult(this, 1);
}

// Passes the result straight on, touching neither the status nor the reported flag.
void ADSourceItem::openResult(int result) { ADManagerImpl::getInstance()->openAdResult(this, result); }
void ADSourceItem::onClicked() { ADManagerImpl::getInstance()->onAdSourceItemClicked(this); }
void ADSourceItem::setManualCheckStatus() { ADManagerImpl::getInstance()->setManualCheckAd(this); }

ValueMap ADSourceItem::getValueMap() const {
    ValueMap map;
    if (placement) map = placement->getValueMap();
    if (source) {
        map.emplace("fixagent", source->fixagent);
        map.emplace("agent", source->agent);
    }
    map.emplace("id", std::to_string(id));
    map.emplace("status", std::to_string(status.load()));
    return map;
}

// --- pool ---

void ADSourceItemList::addEle(const ADSourceItemPtr& item) {
    if (!item) return;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string name = item->sourceName();
    // A new item goes in front of the first one of its source, or at the end if there is none:
    // adding B2 to A1, B1 gives A1, B2, B1. Searches run from the front, so they meet the newest
    // item of a source first.
    auto it = std::find_if(items.begin(), items.end(), [&](const ADSourceItemPtr& e) { return e && e->sourceName() == name; });
    items.insert(it, item);
}

void ADSourceItemList::remove(const ADSourceItemPtr& item) {
    std::lock_guard<std::mutex> lock(mutex);
    // Removing an item that is no longer in the pool does nothing, so callers need not check
    // first.
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) items.erase(it);
}

std::vector<ADSourceItemPtr> ADSourceItemList::getItems(const std::string& sourceName, const std::string& type) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<ADSourceItemPtr> out;
    for (const auto& e : items) {
        if (e && !e->isUsed && e->sourceName() == sourceName && e->type() == type) out.push_back(e);
    }
    return out;
}

std::vector<ADSourceItemPtr> ADSourceItemList::getSourceItems(const std::string& sourceName, const std::string& type,
                                                              ADSourceItem::staus_type status) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<ADSourceItemPtr> out;
    for (const auto& e : items) {
        if (e && !e->isUsed && e->sourceName() == sourceName && e->type() == type && e->status == status) out.push_back(e);
    }
    return out;
}

ADSourceItemPtr ADSourceItemList::getSourceItem(const std::string& sourceName, const std::string& type,
                                                const std::string& positionName, ADSourceItem::staus_type status) {
    std::lock_guard<std::mutex> lock(mutex);
    ADSourceItemPtr candidate;
    ADSourceItemPtr bestLoaded;
    // When failed items are asked for, the best ranked loaded item of the same source and type is
    // tracked too, whichever positions it serves.
    const bool askFail = status == ADSourceItem::STATUS_LOAD_FAIL;
    for (const auto& e : items) {
        if (!e || e->isUsed || !e->placement || !e->source) continue;
        if (e->source->fixagent != sourceName || e->placement->type != type) continue;
        // Read once, so the comparisons below agree even if the status changes meanwhile.
        const int s = e->status;
        const int prio = e->placement->priority;
        if (askFail && s == ADSourceItem::STATUS_LOAD_SUCCESS && prio >= 1 &&
            (!bestLoaded || prio < bestLoaded->placement->priority)) {
            bestLoaded = e;
        }
        if (s != status || !servesPosition(*e->placement, positionName)) continue;
        // The first match is kept until one with a better positive priority appears: priorities 0,
        // 3, 2 end with 2. On equal priorities the earlier item stays.
        if (!candidate) {
            candidate = e;
        } else if (prio >= 1) {
            const int cp = candidate->placement->priority;
            if (cp == 0 || cp > prio) candidate = e;
        }
    }
    // A failed item is not worth retrying while a better one is loaded: loaded 1 against failed 2
    // gives null, loaded 2 against failed 1 gives the failed item. A failed item of priority 0 is
    // not held back.
    if (askFail && bestLoaded && candidate && bestLoaded->placement->priority < candidate->placement->priority) {
        return nullptr;
    }
    return candidate;
}

ADSourceItemPtr ADSourceItemList::getSourceItemReady(const std::string& sourceName, const std::string& type,
                                                     const std::string& positionName) {
    return getSourceItem(sourceName, type, positionName, ADSourceItem::STATUS_LOAD_SUCCESS);
}

std::vector<ADSourceItemPtr> ADSourceItemList::snapshot() {
    // Returns a copy, so the caller can walk it without holding the mutex.
    std::lock_guard<std::mutex> lock(mutex);
    return items;
}

size_t ADSourceItemList::size() {
    std::lock_guard<std::mutex> lock(mutex);
    return items.size();
}

// --- caches ---

ADCache::ADCache(std::shared_ptr<ADSourceItem> item_, std::shared_ptr<ADPosition> position_) {
    // The mark must be set before the move below, which leaves item_ empty.
    if (item_) item_->isUsed = true;
    item = std::move(item_);
    position = std::move(position_);
}

std::vector<ADCachePtr> ADCacheList::findItems(const std::string& positionName) const {
    std::vector<ADCachePtr> out;
    for (const auto& c : caches) {
        // Entries without a position are passed over, so they cannot be found by name.
        if (c && c->position && c->position->name == positionName) out.push_back(c);
    }
    return out;
}

}  // namespace ad
}  // namespace zelto
