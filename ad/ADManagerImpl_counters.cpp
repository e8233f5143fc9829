// Counters that outlive a run (days of use, foreground seconds, videos today), the 5-second
// timer worker behind the banner refresh and the timed reload, and the manager's questions about
// the configuration and the pool.
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "ad/ADManagerImpl.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/Thread.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "platform/workers.h"

namespace zelto {
namespace ad {
namespace {

// Foreground time, banner age and reload time advance in one worker that ticks every five seconds;
// saving, opening and reloading are handed to the main thread. Questions about positions and
// limits go to the configuration in force and get a negative, zero or empty answer when there is
// none. Questions about showing items read the cache under mutex_ or the pool under
// itemList.mutex.
const char* kTag = "ADLog";
constexpr int kMaxStoredSeconds = 360000;

bool isShowingStatus(int s) { return s == ADSourceItem::STATUS_OPENING || s == ADSourceItem::STATUS_OPENED; }

}  // namespace

// Each call starts another worker, and two of them would count ten seconds for every five, so this
// is to be called once.
void ADManagerImpl::updateTimes() {
    platform::startWorker([this] {
        for (;;) {
            platform::clock::sleepSeconds(5);
            if (platform::workersStopping()) return;
            // While activeStatus is 0 the total, banner and reload counters all stand still, and
            // later go on from where they were.
            if (activeStatus == 0) continue;
            const int seconds = totalSeconds += 5;
            // Past this bound the total still grows in memory but is no longer saved.
            if (seconds <= kMaxStoredSeconds) {
                Thread::runOnAppMainThread([seconds] {
                    Preferences* prefs = Preferences::getInstance();
                    prefs->setValue<int>("TotalSeconds", seconds);
                    prefs->flush();
                });
            }
            const std::shared_ptr<ADConfig> config = getAdConfig();
            if (bannerOpen && config) {
                const int up = bannerSeconds += 5;
                // With an interval of 12 and a counter starting at 0, the ticks give 5, 10 and 15,
                // so the refresh comes at 15. An interval below 1 turns it off.
                if (config->BannerUpdateInterval >= 1 && up >= config->BannerUpdateInterval) {
                    // Lowered before the open is queued, so the next tick does not go on counting
                    // and queue a second one.
                    bannerOpen = false;
                    Thread::runOnAppMainThread([this] {
                        platform::startWorker([this] {
                            Thread::runOnAppMainThread([this] { openAd("banner", 0, OpenCallback()); });
                        });
                    });
                }
            }
            if (config && config->ReloadInterval >= 1) {
                const int counted = reloadSeconds += 5;
                // Strictly greater, unlike the banner test: an interval of 30 reloads at 35.
                if (counted > config->ReloadInterval) {
                    reloadSeconds = 0;
                    Thread::runOnAppMainThread([this] {
                        log2(kTag, "updateTimes  reloadAllFailedAD");
                        reloadAllFailedAD();
                    });
                }
            }
        }
    });
}

int ADManagerImpl::getVideoLimitOpenNum() {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return 0;
    // Passed on before the day's counters are looked at; callers must tell -1 from a number of
    // openings left.
    if (config->VideoLimitNum == -1) return -1;
    Preferences* prefs = Preferences::getInstance();
    const int day = std::atoi(utils::getDate().c_str());
    // The first question of a new day clears the count in memory and in the preferences together;
    // openAdResult does the same if a video result comes first.
    if (prefs->getValue<int>("VideoDay", 0) != day) {
        videoDayOpenNum = 0;
        prefs->setValue<int>("VideoDay", day);
        prefs->setValue<int>("VideoDayOpenNum", 0);
        prefs->flush();
    }
    // A limit of 10 with 3 videos opened leaves 7. A limit of 2 with 3 opened gives 0, since -1
    // has its own meaning above.
    return std::max(config->VideoLimitNum - videoDayOpenNum, 0);
}

void ADManagerImpl::setCustomVideoLimitNum(int n) {
    // Written into the configuration object in force, so another configuration brings its own
    // limit.
    if (const std::shared_ptr<ADConfig> config = getAdConfig()) config->VideoLimitNum = n;
}

int ADManagerImpl::getClickLimitNum() {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    return config ? config->clickLimitNum : 0;
}

bool ADManagerImpl::isAdTypeExist(const std::string& type) {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return false;
    return std::any_of(config->adSources.begin(), config->adSources.end(),
                       [&](const std::shared_ptr<ADSource>& s) { return s->havePlacement(type); });
}

bool ADManagerImpl::isAdReady(const std::string& name) {
    log2(kTag, "isAdReady  adPositionName = %s ", name.c_str());
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return false;
    const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition(name);
    if (!position) return false;
    for (const std::string& agent : position->agents) {
        if (itemList.getSourceItemReady(agent, position->type, name)) return true;
    }
    return false;
}

bool ADManagerImpl::isAdReady(const std::string& name, const std::string& type) {
    log2(kTag, "isAdReady  adPositionName = %s  type = %s ", name.c_str(), type.c_str());
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return false;
    const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition(name);
    if (!position || position->type != type) return false;
    return isAdReady(name);
}

bool ADManagerImpl::isAdOpen(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& c : cacheList.findItems(name)) {
        if (c->item && isShowingStatus(c->item->getStatus())) return true;
    }
    return false;
}

bool ADManagerImpl::isAdOpened() {
    std::lock_guard<std::mutex> lock(itemList.mutex);
    for (const auto& e : itemList.items) {
        if (!e || !isShowingStatus(e->getStatus())) continue;
        const std::string type = e->type();
        // A showing banner or msg item does not count here.
        if (type == "plaque" || type == "video" || type == "splash") return true;
    }
    return false;
}

bool ADManagerImpl::isAwakenADSuitable() { return !isAdOpened(); }

bool ADManagerImpl::isAdBeOpenInLevel(const std::string& name, int level) {
    if (level < 0) return isAdReady(name);
    const std::string start = getAdPositionParam(name, "startLevel");
    const std::string interval = getAdPositionParam(name, "intervalLevel");
    const std::string end = getAdPositionParam(name, "endLevel");
    log2(kTag, "-----isAdBeOpenInLevel--------%s,%s,%s,%d", name.c_str(), start.c_str(), interval.c_str(), level);
    // Without both a start and an interval the level does not matter, even when an end is set.
    if (start.empty() || interval.empty()) return isAdReady(name);
    const int s = std::atoi(start.c_str());
    const int i = std::atoi(interval.c_str());
    const int e = std::atoi(end.c_str());
    // With start 3, interval 2 and end 9, levels 3, 5, 7 and 9 pass, 4 falls between the steps and
    // 11 lies past the end. An empty or zero end sets no upper bound.
    if (level < s) return false;
    if (e >= 1 && level > e) return false;
    if (i != 0 && (level - s) % i != 0) return false;
    return isAdReady(name);
}

std::string ADManagerImpl::getAdPositionParam(const std::string& name, const std::string& key) {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return std::string();
    const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition(name);
    return position ? position->getValue(key) : std::string();
}

std::shared_ptr<ADSourceItem> ADManagerImpl::getSourceItemByID(int id) {
    std::lock_guard<std::mutex> lock(itemList.mutex);
    for (const auto& e : itemList.items) {
        if (e && e->getId() == id) return e;
    }
    return nullptr;
}

// Takes mutex_, so the caller must not hold it. A null item, an item not in the cache and an entry
// without a position all give "notfind".
std::string ADManagerImpl::getDefaultADName(ADSourceItem* item) {
    if (!item) return "notfind";
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& c : cacheList.caches) {
        if (c && c->item.get() == item) return c->position ? c->position->name : std::string("notfind");
    }
    return "notfind";
}

// The temporary shared pointer lasts to the end of the expression, which keeps the item valid
// during the lookup.
std::string ADManagerImpl::getPositionName(int id) { return getDefaultADName(getSourceItemByID(id).get()); }

}  // namespace ad
}  // namespace zelto
