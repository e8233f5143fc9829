/*
 * Keeps a log of what the ad manager asks of the platform and plays the platform's answers back to
 * it. A request is copied into a PlatformCall on the calling thread and appended under the mutex;
 * readers get copies taken under the same mutex. The report methods go the other way: they find
 * the item by id, or walk the pool, and pass the status, click or result to the item or the
 * manager.
 */
#include "tests/ad/recording_platform.h"

namespace adtest {
namespace {

// Registered when the test program loads, after the library's own registrations.
const bool s_registered =
    zelto::ad::ADManagerImpl::registerPlatform([]() -> zelto::ad::ADManagerImpl* { return new RecordingPlatform; });

}  // namespace

// Copies the item's values at once, so an entry keeps the status of that moment after the item
// moves on or is gone. A null item gives id 0, no text and status 0.
PlatformCall RecordingPlatform::callOf(const char* op, zelto::ad::ADSourceItem* item) {
    PlatformCall c;
    c.op = op;
    c.id = item ? item->getId() : 0;
    c.text = item ? item->type() : std::string();
    c.status = item ? item->getStatus() : 0;
    c.thread = std::this_thread::get_id();
    return c;
}

RecordingPlatform* RecordingPlatform::get() {
    (void)s_registered;
    // Null when the singleton is of another class.
    return dynamic_cast<RecordingPlatform*>(zelto::ad::ADManagerImpl::getInstance());
}

void RecordingPlatform::loadAdSourceOnPlatform(zelto::ad::ADSource* source) {
    PlatformCall c;
    c.op = "source";
    c.text = source ? source->fixagent : std::string();
    c.thread = std::this_thread::get_id();
    record(c);
}

void RecordingPlatform::loadAdOnPlatform(zelto::ad::ADSourceItem* item) { record(callOf("load", item)); }

void RecordingPlatform::openAdOnPlatform(zelto::ad::ADSourceItem* item, int openParam, int width, int height, int x,
                                         int y) {
    PlatformCall c = callOf("open", item);
    c.args = {openParam, width, height, x, y};
    record(c);
}

void RecordingPlatform::closeAdOnPlatform(zelto::ad::ADSourceItem* item) { record(callOf("close", item)); }
void RecordingPlatform::checkAdOnPlatform(zelto::ad::ADSourceItem* item) { record(callOf("check", item)); }

void RecordingPlatform::openResult2Android(zelto::ad::ADSourceItem* item, int result) {
    PlatformCall c = callOf("result", item);
    c.args = {result};
    record(c);
}

void RecordingPlatform::record(PlatformCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<PlatformCall> RecordingPlatform::calls(const std::string& op) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PlatformCall> out;
    for (const auto& c : calls_) {
        if (op.empty() || c.op == op) out.push_back(c);
    }
    return out;
}

std::vector<int> RecordingPlatform::ids(const std::string& op) {
    std::vector<int> out;
    // Takes no lock here: calls locks the mutex itself, and a std::mutex must not be locked twice
    // by one thread.
    for (const auto& c : calls(op)) out.push_back(c.id);
    return out;
}

void RecordingPlatform::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void RecordingPlatform::reportStatus(int id, int status) {
    // An id that finds no item is ignored.
    if (auto item = getSourceItemByID(id)) item->setStatus(status);
}

void RecordingPlatform::reportResult(int id, int result) { openAdResult(getSourceItemByID(id).get(), result); }

void RecordingPlatform::reportClick(int id) {
    if (auto item = getSourceItemByID(id)) item->onClicked();
}

void RecordingPlatform::loadAll(int code) {
    // Goes over snapshot() rather than the pool's own list because setStatus runs the status
    // callback, which may change the pool during the loop.
    for (const auto& item : getItemList().snapshot()) {
        if (item->getStatus() == zelto::ad::ADSourceItem::STATUS_LOADING) item->setStatus(code);
    }
}

}  // namespace adtest
