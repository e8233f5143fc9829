// The manager's reaction side: the status hub every item status change runs through, clicks,
// open results, rewards, wake-ups, ad statistics, the manual-check worker and the splash choice.
// These run on whatever thread reports the event; game code is reached only through tasks on
// the main thread.
#include <cstdlib>
#include <thread>
#include <utility>

#include "ad/ADManagerImpl.h"
#include "channel/QNTJ.h"
#include "core/CoreManager.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/Thread.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/workers.h"

namespace zelto {
namespace ad {
namespace {

// Ad events are turned into main-thread tasks here: a handler copies the callbacks it needs under
// mutex_, releases the lock and posts tasks that hold their own copies. Status changes and clicks
// reach the listeners of every position of the item's type, while an open result goes to the one
// callback stored under the item's position name. A failed load also starts the source's next
// placement. Apart from this, a worker checks registered items once a minute, and the splash is
// drawn by weight among the agents of its position.
const char* kTag = "ADLog";

// Keeps a pool item alive inside a posted task (an item that leaves the pool meanwhile stays
// valid); an item that no shared pointer owns is the caller's and is used as it is.
struct HeldItem {
    // For an item that no shared pointer owns, weak_from_this gives an empty pointer instead of
    // throwing. Then nothing is held, and the caller must keep the item alive until the posted
    // task has run.
    explicit HeldItem(ADSourceItem* p) : keep(p ? p->weak_from_this().lock() : nullptr), item(p) {}
    std::shared_ptr<ADSourceItem> keep;
    ADSourceItem* item;
};

void post(Thread::Task task) { Thread::runOnAppMainThread(task); }

using PositionPtr = std::shared_ptr<ADPosition>;

// Runs `each` for every callback (keyed by position name) once per position of that name whose
// type is the item's.
template <typename Callback, typename Each>
void forPositionsOfType(const std::unordered_map<std::string, Callback>& callbacks, const ADConfig& config,
                        const std::string& type, Each each) {
    // The match is by type, not by the position that showed the ad: with listeners on two banner
    // positions, one banner event reaches both.
    for (const auto& entry : callbacks)
        for (const auto& position : config.adPositions)
            if (position->name == entry.first && position->type == type) each(entry.second, position);
}

}  // namespace

// Without a configuration the event is dropped whole, with no fallback load, no time stamp and no
// callback.
void ADManagerImpl::onAdSourceItemStatusChanged(ADSourceItem* item) {
    if (!item) return;
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return;
    const int status = item->getStatus();
    const std::string type = item->type();
    const std::string sid = item->placement ? item->placement->ad_sid : std::string();
    HeldItem held(item);

    if (status == ADSourceItem::STATUS_LOAD_FAIL) {
        log2(kTag, "onAdSourceItemStatusChanged   LoadFail    %s", sid.c_str());
        priorityFallback(item);
    } else if (status == ADSourceItem::STATUS_LOAD_SUCCESS) {
        log2(kTag, "onAdSourceItemStatusChanged   LoadSuccess    %s", sid.c_str());
    }

    if (status == ADSourceItem::STATUS_OPENED || status == ADSourceItem::STATUS_CLOSED) {
        const std::int64_t now = platform::clock::steadyNanos();
        // Both opening and closing set the stamp, so time measured from it starts at the later of
        // the two.
        if (type != "banner" && type != "msg") lastOpenTime = now;
        if (type == "plaque") lastPlaqueTime = now;
        else if (type == "splash") lastSplashTime = now;

        std::unordered_map<std::string, AdPositionListener> listeners;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listeners = adPositionListeners;
        }
        forPositionsOfType(listeners, *config, type, [&](const AdPositionListener& listener, const PositionPtr&) {
            post([held, listener] {
                // The status when the task runs: a 7 followed by a 9 is heard as two closes.
                const int now_status = held.item->getStatus();
                if (!listener) return;
                // If the item has moved on to some other status by now, the listener hears
                // nothing.
                if (now_status == ADSourceItem::STATUS_OPENED) listener(AD_POSITION_OPENED);
                else if (now_status == ADSourceItem::STATUS_CLOSED) listener(AD_POSITION_CLOSED);
            });
        });
    }

    std::unordered_map<std::string, AdReadyChangedCallback> readyCallbacks;
    AdStatusChangedCallback statusCallback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        readyCallbacks = adReadyChangedCallbacks;
        statusCallback = adStatusChangedCallback;
    }
    forPositionsOfType(readyCallbacks, *config, type, [&](const AdReadyChangedCallback& callback, const PositionPtr& pos) {
        // Posted on every status change, not just loads. Readiness is asked inside the task, so
        // the callback gets the state at that moment.
        post([this, callback, pos] {
            if (callback) callback(isAdReady(pos->name));
        });
    });
    if (statusCallback) {
        post([held, statusCallback] { statusCallback(held.item); });
    }
}

// After a prioritised placement failed to load, load the source's next placement of that type,
// unless an item at least as good is already loading or loaded.
void ADManagerImpl::priorityFallback(ADSourceItem* item) {
    if (!item->placement || !item->source) return;
    const int failed = item->placement->priority;
    const std::string type = item->placement->type;
    // Only placements with a priority of 1 or more fall back, so a failed placement of priority 0
    // ends the chain.
    if (failed < 1 || !item->source->hasPriority(type)) return;
    std::shared_ptr<ADSource::placement> next;
    for (const auto& p : item->source->getPlacements(type)) {
        // The first match in the source's order wins. With priorities listed as 1, 2, 0, a failed
        // 1 leads to 2 and a failed 2 leads to 0.
        if (p->priority <= 0 || p->priority > failed) {
            next = p;
            break;
        }
    }
    if (!next) return;
    bool blocked = false;
    for (const auto& other : itemList.getItems(item->source->fixagent, type)) {
        const int s = other->getStatus();
        const int prio = other->priority();
        // If the next priority is 2, an item of priority 1 or 2 that is loading or loaded blocks
        // the load, while a loaded one of priority 3 or 0 is marked used.
        if ((s == ADSourceItem::STATUS_LOADING || s == ADSourceItem::STATUS_LOAD_SUCCESS) && prio >= 1 &&
            prio <= next->priority) {
            blocked = true;
        } else if (s == ADSourceItem::STATUS_LOAD_SUCCESS && (prio == 0 || prio > next->priority) && next->priority >= 1) {
            other->isUsed = true;
        }
    }
    if (!blocked) loadAd(item->source, next);
}

void ADManagerImpl::onAdSourceItemClicked(ADSourceItem* item) {
    if (!item) return;
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return;
    const std::string type = item->type();
    std::unordered_map<std::string, AdPositionListener> listeners;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners = adPositionListeners;
    }
    forPositionsOfType(listeners, *config, type, [&](const AdPositionListener& listener, const PositionPtr&) {
        post([listener] {
            if (listener) listener(AD_POSITION_CLICKED);
        });
    });
}

void ADManagerImpl::openAdResult(ADSourceItem* item, int result) {
    if (!item) return;
    // Looked up now and not in the task, because the item may have left the cache by the time the
    // task runs.
    const std::string name = getDefaultADName(item);
    HeldItem held(item);
    post([this, held, result, name] {
        if (held.item->type() == "video" && result == 0) {
            Preferences* prefs = Preferences::getInstance();
            const int day = std::atoi(utils::getDate().c_str());
            // A new day may begin without a call to getVideoLimitOpenNum. Without this reset, the
            // first video after a day with 4 would be stored as 5 instead of 1.
            if (prefs->getValue<int>("VideoDay", 0) != day) {
                videoDayOpenNum = 0;
                prefs->setValue<int>("VideoDay", day);
                prefs->setValue<int>("VideoDayOpenNum", 0);
            }
            videoDayOpenNum += 1;
            prefs->setValue<int>("VideoDayOpenNum", videoDayOpenNum);
            prefs->flush();
        }
        OpenCallback callback;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = openCallbacks.find(name);
            if (it != openCallbacks.end() && it->second) {
                // Moved out, so one openAd callback is answered once; a second result under the
                // same name finds it empty.
                callback = std::move(it->second);
                // Emptied before the call, so an openAd made by the callback keeps its own.
                it->second = OpenCallback();
            }
        }
        // Called after mutex_ is released, since the callback may ask the manager something that
        // takes it, such as isAdOpen.
        if (callback) callback(held.item, result);
    });
    // Runs at once on the reporting thread, so it may come before the game's callback.
    openResult2Android(item, result);
    if (bannerOpen && result == 1 && item->type() == "banner" && getBannerItem()) {
        log2(kTag, "open banner fail retry");
        post([this] {
            platform::startWorker([this] {
                post([this] {
                    // Asked again because the banner may have been closed while the retry was on
                    // its way.
                    if (bannerOpen) reOpenFailBanner();
                });
            });
        });
    }
}

void ADManagerImpl::addGameCoin(ADSourceItem* item, int value1, int value2, const std::string& text) {
    AddGameCoinCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback = addGameCoinCallback;
    }
    // With no callback set, the reward is dropped and not kept for later.
    if (!callback) return;
    HeldItem held(item);
    post([callback, held, value1, value2, text] { callback(held.item, value1, value2, text); });
}

void ADManagerImpl::awakenGame() {
    post([this] {
        AwakenCallback callback;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Read when the task runs, so a callback set in the meantime still counts; a set
            // callback replaces the opening of "game_awaken".
            callback = awakenCallback;
        }
        if (callback) callback();
        else openAd("game_awaken", 0, OpenCallback());
    });
}

void ADManagerImpl::adTJ(int id, int kind, int flag) {
    std::shared_ptr<ADSourceItem> item = getSourceItemByID(id);
    // An id no longer in the pool is not reported.
    if (!item || !item->placement) return;
    postADStatus(item->placement->ad_sid, getDefaultADName(item.get()), kind, flag, item->placement->type, std::string());
}

void ADManagerImpl::postADStatus(const std::string& sid, const std::string& positionName, int kind, int flag,
                                 const std::string& type, const std::string& param) {
    QNTJ::getInstance()->adStatusReport(sid, positionName, kind, flag, type, param);
}

// 0 stops the counters of updateTimes; another value lets them run.
void ADManagerImpl::setActiveStatus(int status) { activeStatus = status; }

void ADManagerImpl::setActive(int status) { CoreManager::setActive(status); }

void ADManagerImpl::setManualCheckAd(ADSourceItem* item) {
    manualCheckAdInitial();
    std::lock_guard<std::mutex> lock(itemList.mutex);
    for (const auto& e : itemList.items) {
        // Only items found in the pool are registered. The stored shared pointer keeps the item
        // alive even after it leaves the pool.
        if (e.get() == item) manualCheckItems.push_back(e);
    }
}

void ADManagerImpl::manualCheckAdInitial() {
    // However many items are registered, one worker serves them all, and its first check comes 60
    // seconds after the start.
    std::call_once(manualCheckOnce, [this] {
        platform::startWorker([this] {
            for (;;) {
                platform::clock::sleepSeconds(60);
                if (platform::workersStopping()) return;
                std::vector<std::shared_ptr<ADSourceItem>> check;
                {
                    std::lock_guard<std::mutex> lock(itemList.mutex);
                    std::vector<std::shared_ptr<ADSourceItem>> kept;
                    for (const auto& e : manualCheckItems) {
                        const int s = e->getStatus();
                        // An item whose status is outside 1 to 5 at this moment is dropped and
                        // must be registered again to be checked.
                        if (s >= 1 && s <= 5) kept.push_back(e);
                    }
                    manualCheckItems.swap(kept);
                    // The checks run on a copy, outside the lock, because reports that look items
                    // up by id, such as adTJ, need itemList.mutex.
                    check = manualCheckItems;
                }
                for (const auto& e : check) checkAdOnPlatform(e.get());
            }
        });
    });
}

void ADManagerImpl::openSplash() {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return;
    // splashTime is in milliseconds: 3000 allows a splash for 3 seconds after startTime. The cast
    // comes first because 3000 * 1000000 does not fit a 32-bit int.
    if (platform::clock::steadyNanos() - startTime > static_cast<std::int64_t>(splashTime) * 1000000) return;
    const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition("splash");
    if (!position) return;
    // An agent without a listed percent weighs 0.
    auto percentOf = [&](size_t i) { return i < position->agentPercents.size() ? position->agentPercents[i] : 0; };
    int total = 0;
    for (size_t i = 0; i < position->agents.size(); ++i) total += percentOf(i);
    int r = platform::random::next();
    if (total == -1) r = 0;
    else if (total != 0) r %= total;
    int sum = 0;
    for (size_t i = 0; i < position->agents.size(); ++i) {
        sum += percentOf(i);
        // With percents 30 and 70, a draw of 45 is not below 30 but is below 100, so the second
        // agent is taken.
        if (r < sum) {
            const auto items = itemList.getItems(position->agents[i], position->type);
            // If the chosen agent has no item, no splash is shown; the other agents are not tried.
            if (!items.empty()) openSplash(items.front().get());
            return;
        }
    }
}

}  // namespace ad
}  // namespace zelto
