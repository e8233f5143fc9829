/*
 * Gives the game a static front to the ad system: each call is forwarded to the single
 * ADManagerImpl instance, and no state is kept here beyond the flag that guards the start. init
 * starts that instance and links it to the app's active status. Results come back unchanged, and
 * callbacks are taken by value and moved on, so the caller's own copy is not needed afterwards.
 */
#include "ad/ADManager.h"

#include <mutex>
#include <utility>

#include "core/CoreManager.h"

namespace zelto {
namespace ad {
namespace {
// The instance is fetched on every call instead of being stored, so this file has no pointer of
// its own to set up or to clear.
ADManagerImpl* impl() { return ADManagerImpl::getInstance(); }
}  // namespace

void ADManager::init() {
    // Once per process: a second start would add a second timer worker and active listener.
    static std::once_flag once;
    // Threads that arrive during the first start wait until it has finished. If the start throws,
    // the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        impl()->init();
        // The listener is added after the instance has started, so a status change cannot reach it
        // through this path earlier. It captures nothing and looks the instance up when called.
        CoreManager::addActiveListener([](int value) { ADManagerImpl::getInstance()->setActiveStatus(value); });
    });
}
int ADManager::getBannerType() { return impl()->getBannerType(); }
ScreenSize ADManager::getScreenSize() { return impl()->getScreenSize(); }
void ADManager::setBannerType(int type) { impl()->setBannerType(type); }
void ADManager::setBannerAlignment(BannerVAlignment v, BannerHAlignment h) { impl()->setBannerAlignment(v, h); }
void ADManager::setAdStatusChangedCallback(AdStatusChangedCallback callback) {
    impl()->setAdStatusChangedCallback(std::move(callback));
}
void ADManager::setAddGameCoinCallback(AddGameCoinCallback callback) { impl()->setAddGameCoinCallback(std::move(callback)); }
void ADManager::setAwakenCallback(AwakenCallback callback) { impl()->setAwakenCallback(std::move(callback)); }
void ADManager::addAdReadyChangedCallback(const std::string& positionName, AdReadyChangedCallback callback) {
    impl()->addAdReadyChangedCallback(positionName, std::move(callback));
}
void ADManager::removeAdReadyChangedCallback(const std::string& positionName) {
    impl()->removeAdReadyChangedCallback(positionName);
}
void ADManager::addAdPositionListener(const std::string& positionName, AdPositionListener callback) {
    impl()->addAdPositionListener(positionName, std::move(callback));
}
void ADManager::removeAdPositionListener(const std::string& positionName) { impl()->removeAdPositionListener(positionName); }
bool ADManager::isAdTypeExist(const std::string& type) { return impl()->isAdTypeExist(type); }
bool ADManager::isAdReady(const std::string& positionName) { return impl()->isAdReady(positionName); }
bool ADManager::isAdReady(const std::string& positionName, const std::string& type) {
    return impl()->isAdReady(positionName, type);
}
bool ADManager::isAdOpen(const std::string& positionName) { return impl()->isAdOpen(positionName); }
bool ADManager::isAdOpened() { return impl()->isAdOpened(); }
void ADManager::openAd(const std::string& positionName) { impl()->openAd(positionName); }
void ADManager::openAd(const std::string& positionName, int width, int height, int x, int y) {
    impl()->openAd(positionName, width, height, x, y);
}
// The overloads differ only in what they pass on; choosing defaults for a missing size, parameter
// or callback is left to the instance.
void ADManager::openAd(const std::string& positionName, OpenCallback callback) {
    impl()->openAd(positionName, std::move(callback));
}
void ADManager::openAd(const std::string& positionName, int openParam) { impl()->openAd(positionName, openParam); }
void ADManager::openAd(const std::string& positionName, int openParam, OpenCallback callback) {
    impl()->openAd(positionName, openParam, std::move(callback));
}
// The second argument is fixed to false here, so users of this front cannot choose it.
void ADManager::closeAd(const std::string& positionName) { impl()->closeAd(positionName, false); }
std::string ADManager::getAdPositionParam(const std::string& positionName, const std::string& key) {
    return impl()->getAdPositionParam(positionName, key);
}
int ADManager::getVideoLimitOpenNum() { return impl()->getVideoLimitOpenNum(); }
void ADManager::setCustomVideoLimitNum(int n) { impl()->setCustomVideoLimitNum(n); }
bool ADManager::isAdBeOpenInLevel(const std::string& positionName, int level) {
    return impl()->isAdBeOpenInLevel(positionName, level);
}
void ADManager::setActiveStatus(int status) { impl()->setActiveStatus(status); }
void ADManager::setMsgColor(int colour) { impl()->setMsgColor(colour); }

}  // namespace ad
}  // namespace zelto

// C linkage keeps the symbol name unmangled and default visibility exports it, so it can be found
// by name from outside the library. It shares the once-only guard, so calling it besides the C++
// init is harmless.
extern "C" __attribute__((visibility("default"))) void zelto_ad_ADManager_init() { zelto::ad::ADManager::init(); }
