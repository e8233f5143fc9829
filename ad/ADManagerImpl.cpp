// The manager's construction and start-up, its property table and the game's callback slots.
#include "ad/ADManagerImpl.h"

#include <cstdlib>
#include <utility>

#include "core/Lexical.h"
#include "core/Preferences.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace zelto {
namespace ad {
namespace {

// The LL suffixes make the product 64-bit: 86400 * 1000000000 is 86,400,000,000,000, far beyond a
// 32-bit int.
constexpr std::int64_t kDayNanos = 86400LL * 1000000000LL;
// The date on which the last day of use was counted. "VideoDay" cannot serve: the video count
// moves it to a new date during a run, and the next start on that date would not count the day.
const char* kTotalDaysDate = "TotalDaysDate";

// Guards s_creator only. s_instance is atomic because registerPlatform reads it without passing
// through the call_once.
std::mutex s_creatorMutex;
ADManagerImpl::PlatformCreator s_creator = nullptr;
std::atomic<ADManagerImpl*> s_instance{nullptr};
std::once_flag s_instanceOnce;

// The number is only stored and compared for equality, so no date arithmetic may be built on it.
int today() { return std::atoi(utils::getDate().c_str()); }

}  // namespace

ADManagerImpl* ADManagerImpl::getInstance() {
    std::call_once(s_instanceOnce, [] {
        // The creator is copied under the lock and called after its release, so a constructor may
        // take s_creatorMutex again. It must not call getInstance, which would wait on this same
        // call_once forever.
        PlatformCreator creator;
        {
            std::lock_guard<std::mutex> lock(s_creatorMutex);
            creator = s_creator;
        }
        ADManagerImpl* made = creator ? creator() : nullptr;
        if (!made) made = new ADManagerImplNone;
        s_instance = made;   // never deleted: detached workers use it until the process ends
    });
    return s_instance.load();
}

bool ADManagerImpl::registerPlatform(PlatformCreator creator) {
    std::lock_guard<std::mutex> lock(s_creatorMutex);
    if (s_instance.load()) return false;
    s_creator = creator;
    return true;
}

ADManagerImpl::ADManagerImpl() = default;

// Brings the stored day counters up to date first, then sets the banner defaults and the play
// time. A second caller on another thread waits here until the first has finished.
void ADManagerImpl::init() {
    std::call_once(initOnce_, [this] {
        const std::int64_t now = platform::clock::steadyNanos();
        startTime = now;
        // Puts the last opening 24 hours into the past, so that time measured from it is long at
        // start and not zero. The signed type also holds a result below zero.
        lastOpenTime = now - kDayNanos;

        Preferences* prefs = Preferences::getInstance();
        const int day = today();
        const int videoDay = prefs->getValue<int>("VideoDay", 0);
        totalDays = prefs->getValue<int>("TotalDays", 0);
        // Installs that counted by "VideoDay" carry on from it.
        const int countedDay = prefs->getValue<int>(kTotalDaysDate, videoDay);
        bool changed = false;
        // On a first start both dates read 0, so TotalDays goes from 0 to 1 and the video count
        // starts at 0. The test is for a different date, not a later one, so a clock set back
        // counts a day too.
        if (day != countedDay) {
            totalDays += 1;
            prefs->setValue<int>("TotalDays", totalDays);
            prefs->setValue<int>(kTotalDaysDate, day);
            changed = true;
        }
        // Tested apart from the day count: if the video count already moved "VideoDay" to today in
        // an earlier run, the day is still counted above while today's video number is kept.
        if (day != videoDay) {
            prefs->setValue<int>("VideoDay", day);
            prefs->setValue<int>("VideoDayOpenNum", 0);
            changed = true;
        }
        if (changed) prefs->flush();
        // Read after the reset above, so a new day yields 0 and a restart on the same day carries
        // on from the stored number.
        videoDayOpenNum = prefs->getValue<int>("VideoDayOpenNum", 0);

        setBannerType(0);
        setBannerAlignment(BANNER_V_ALIGNMENT_DEFAULT, BANNER_H_ALIGNMENT_DEFAULT);
        totalSeconds = prefs->getValue<int>("TotalSeconds", 0);
        updateTimes();
        platform::random::seed(static_cast<unsigned int>(platform::clock::wallSeconds()));
    });
}

// The returned pointer shares ownership, so a caller can go on using its configuration after
// setConfig has put another in force.
std::shared_ptr<ADConfig> ADManagerImpl::getAdConfig() {
    std::lock_guard<std::mutex> lock(mutex_);
    return adConfig;
}

void ADManagerImpl::setConfig(std::shared_ptr<ADConfig> config) {
    std::lock_guard<std::mutex> lock(mutex_);
    adConfig = std::move(config);
}

// --- properties ---

void ADManagerImpl::setBannerType(int type) { setProperty("BannerType", std::to_string(type)); }

// The type lives as decimal text in the property table, so setProperty with the key "BannerType"
// changes it too.
int ADManagerImpl::getBannerType() {
    int v = 0;
    lexical::lexical_convert(getProperty("BannerType"), v);
    return v;
}

void ADManagerImpl::setBannerAlignment(BannerVAlignment v, BannerHAlignment h) {
    setProperty("BannerVAlignment", std::to_string(static_cast<int>(v)));
    setProperty("BannerHAlignment", std::to_string(static_cast<int>(h)));
}

void ADManagerImpl::getBannerAlignment(BannerVAlignment& v, BannerHAlignment& h) {
    int vi = 0, hi = 0;
    lexical::lexical_convert(getProperty("BannerVAlignment"), vi);
    lexical::lexical_convert(getProperty("BannerHAlignment"), hi);
    v = static_cast<BannerVAlignment>(vi);
    h = static_cast<BannerHAlignment>(hi);
}

void ADManagerImpl::setProperty(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    properties[key] = value;
}

// Returns a copy, since a reference into the table could not be used after the lock is released. A
// missing key and a key set to empty text look the same to the caller.
std::string ADManagerImpl::getProperty(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

// --- callback slots ---

void ADManagerImpl::setAdStatusChangedCallback(AdStatusChangedCallback callback) {
    if (!callback) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied, not moved, because the loop below still calls the parameter.
        adStatusChangedCallback = callback;
    }
    // The game learns the current state of every item.
    for (const auto& item : itemList.snapshot()) {
        // Runs without mutex_ and over a snapshot, so the callback may call back into the manager,
        // even to replace itself, without blocking on that lock.
        if (item) callback(item.get());
    }
}

// An empty function is stored like any other and so clears the slot.
void ADManagerImpl::setAddGameCoinCallback(AddGameCoinCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    addGameCoinCallback = std::move(callback);
}

void ADManagerImpl::setAwakenCallback(AwakenCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    awakenCallback = std::move(callback);
}

void ADManagerImpl::addAdReadyChangedCallback(const std::string& name, AdReadyChangedCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    // emplace leaves an existing entry alone, so the callback added first under a name wins.
    adReadyChangedCallbacks.emplace(name, std::move(callback));
}

void ADManagerImpl::removeAdReadyChangedCallback(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    adReadyChangedCallbacks.erase(name);
}

void ADManagerImpl::addAdPositionListener(const std::string& name, AdPositionListener callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    adPositionListeners.emplace(name, std::move(callback));
}

void ADManagerImpl::removeAdPositionListener(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    adPositionListeners.erase(name);
}

// --- read access ---

std::vector<std::shared_ptr<ADSourceItem>> ADManagerImpl::getManualCheckItems() {
    // This list is guarded by the item list's mutex and not by mutex_; code that changes it must
    // take the same one.
    std::lock_guard<std::mutex> lock(itemList.mutex);
    return manualCheckItems;
}

std::vector<ADCachePtr> ADManagerImpl::getCaches() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cacheList.caches;
}

std::vector<std::string> ADManagerImpl::getBannerAgents() { return mBannerAgents; }

// Null while no banner item is set. The shared pointer keeps the item alive if the manager picks
// another one meanwhile.
std::shared_ptr<ADSourceItem> ADManagerImpl::getBannerItem() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bannerItem;
}

}  // namespace ad
}  // namespace zelto
