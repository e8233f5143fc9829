/*
 * Offers the ad manager to scripts in types they can handle. Calls go straight on to ADManager,
 * with plain ints standing in for its enums. Callbacks that receive an ad item or a position event
 * are wrapped in a lambda, which keeps a copy of the script's function and converts the arguments
 * when the event arrives. Callbacks whose arguments need no conversion are passed on as they are.
 */
#include "script/JAd.h"

#include <memory>
#include <new>
#include <utility>

#include "ad/ADManager.h"

namespace jzelto {
namespace {

using zelto::ad::ADManager;
using zelto::ad::ADSourceItem;

// Each adapter owns its own heap-held copy of the script callback; the kit keeps the adapter.
template <class F>
std::shared_ptr<const F> hold(const F& callback) {
    // The script's function is copied once, here. The lambdas capture the shared pointer, so
    // copying an adapter shares that one function instead of copying it again.
    return std::make_shared<const F>(callback);
}

zelto::ad::OpenCallback openAdapter(const JAdOpenCallback& callback) {
    auto script = hold(callback);
    return [script](ADSourceItem* item, int result) {
        // An empty callback is wrapped like any other, so ADManager still receives a callable
        // adapter; this check turns the call into a no-op before an item copy is made.
        if (!*script) return;
        (*script)(JADSourceItem::from(item), result);
    };
}

}  // namespace

// Returns null when memory runs out instead of throwing. The new item is autoreleased, so the
// caller does not release it and must retain it to keep it for longer.
JADSourceItem* JADSourceItem::create() {
    auto* item = new (std::nothrow) JADSourceItem;
    if (!item) return nullptr;
    item->autorelease();
    return item;
}

// Takes a snapshot: later changes to the ad item do not show in the copy, and writes to the copy
// do not reach the ad item. A null item, or a failed allocation, gives null, so script callbacks
// must expect a null item. An item in use with status 2 becomes isUsed 1, status 2.
JADSourceItem* JADSourceItem::from(const ADSourceItem* item) {
    if (!item) return nullptr;
    JADSourceItem* copy = create();
    if (!copy) return nullptr;
    copy->id = item->id;
    copy->isUsed = item->getIsUsed() ? 1 : 0;
    copy->status = item->getStatus();
    return copy;
}

// Both init methods end in the same ADManager::init, so a script that calls both runs it twice.
void JAd::init() { ADManager::init(); }
void JADManager::init() { ADManager::init(); }
int JADManager::getBannerType() { return ADManager::getBannerType(); }

engine::Size JADManager::getScreenSize() {
    const zelto::ad::ScreenSize size = ADManager::getScreenSize();
    return engine::Size(size.width, size.height);
}

void JADManager::setBannerType(int type) { ADManager::setBannerType(type); }

// The numbers must be values of the two enums, vertical first; the casts do no range check.
void JADManager::setBannerAlignment(int vertical, int horizontal) {
    ADManager::setBannerAlignment(static_cast<zelto::ad::BannerVAlignment>(vertical),
                                  static_cast<zelto::ad::BannerHAlignment>(horizontal));
}

void JADManager::setAdStatusChangedCallback(const JAdStatusCallback& callback) {
    auto script = hold(callback);
    ADManager::setAdStatusChangedCallback([script](ADSourceItem* item) {
        if (!*script) return;
        (*script)(JADSourceItem::from(item));
    });
}

void JADManager::setAddGameCoinCallback(const JAdCoinCallback& callback) {
    auto script = hold(callback);
    ADManager::setAddGameCoinCallback([script](ADSourceItem* item, int value1, int value2, std::string text) {
        // The text arrives by value and is not used afterwards, so it can be moved on to the
        // script.
        if (!*script) return;
        (*script)(JADSourceItem::from(item), value1, value2, std::move(text));
    });
}

// No ad item is involved, so the function goes on unwrapped, and an empty one reaches ADManager as
// empty.
void JADManager::setAwakenCallback(const std::function<void()>& callback) { ADManager::setAwakenCallback(callback); }

void JADManager::addAdReadyChangedCallback(const std::string& position, const std::function<void(bool)>& callback) {
    ADManager::addAdReadyChangedCallback(position, callback);
}

void JADManager::removeAdReadyChangedCallback(const std::string& position) {
    ADManager::removeAdReadyChangedCallback(position);
}

void JADManager::addAdPositionListener(const std::string& position, const std::function<void(int)>& callback) {
    auto script = hold(callback);
    ADManager::addAdPositionListener(position, [script](zelto::ad::AdPositionListenerEvent event) {
        // Scripts get the event as its enum number, so renumbering AdPositionListenerEvent changes
        // what they see.
        if (!*script) return;
        (*script)(static_cast<int>(event));
    });
}

void JADManager::removeAdPositionListener(const std::string& position) {
    ADManager::removeAdPositionListener(position);
}
bool JADManager::isAdTypeExist(const std::string& type) { return ADManager::isAdTypeExist(type); }
bool JADManager::isAdReady(const std::string& position) { return ADManager::isAdReady(position); }
bool JADManager::isAdReady(const std::string& position, const std::string& type) {
    return ADManager::isAdReady(position, type);
}
bool JADManager::isAdOpen(const std::string& position) { return ADManager::isAdOpen(position); }
void JADManager::openAd(const std::string& position) { ADManager::openAd(position); }
void JADManager::openAd(const std::string& position, int a, int b, int c, int d) {
    ADManager::openAd(position, a, b, c, d);
}
// This method and the two below differ in name but all call ADManager::openAd, where the arguments
// pick the overload: a number, a callback, or both.
void JADManager::openAdO(const std::string& position, int n) { ADManager::openAd(position, n); }
void JADManager::openAdC(const std::string& position, const JAdOpenCallback& callback) {
    ADManager::openAd(position, openAdapter(callback));
}
void JADManager::openAdOC(const std::string& position, int n, const JAdOpenCallback& callback) {
    // Each call builds its own adapter, so opening the same position twice keeps two separate
    // copies of the callback.
    ADManager::openAd(position, n, openAdapter(callback));
}
void JADManager::closeAd(const std::string& position) { ADManager::closeAd(position); }
std::string JADManager::getAdPositionParam(const std::string& position, const std::string& key) {
    return ADManager::getAdPositionParam(position, key);
}
int JADManager::getVideoLimitOpenNum() { return ADManager::getVideoLimitOpenNum(); }
void JADManager::setCustomVideoLimitNum(int n) { ADManager::setCustomVideoLimitNum(n); }
bool JADManager::isAdBeOpenInLevel(const std::string& position, int level) {
    return ADManager::isAdBeOpenInLevel(position, level);
}

}  // namespace jzelto
