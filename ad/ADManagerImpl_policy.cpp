// The opening policy: whether an ad may be shown at a position now, which item opens, the
// refusal reports, closing a position, and the banner's bookkeeping. Main thread only.
#include <algorithm>
#include <utility>

#include "ad/ADManagerImpl.h"
#include "channel/QNTJ.h"
#include "core/Log.h"
#include "core/Thread.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace zelto {
namespace ad {
namespace {

const char* kTag = "ADLog";
constexpr std::int64_t kSecond = 1000000000LL;

// For a non-negative random number the result lies between 0 and 99, so comparing it with a
// percentage needs no shift.
int draw100() { return platform::random::next() % 100; }

}  // namespace

void ADManagerImpl::openAd(const std::string& name) { openAd(name, 0, OpenCallback()); }
void ADManagerImpl::openAd(const std::string& name, int openParam) { openAd(name, openParam, OpenCallback()); }
void ADManagerImpl::openAd(const std::string& name, OpenCallback callback) { openAd(name, 0, std::move(callback)); }
void ADManagerImpl::openAd(const std::string& name, int openParam, OpenCallback callback) {
    // The four -1 values stand in for size and position when the caller gives none; they are
    // handed on unchanged to the platform.
    openAd(name, openParam, std::move(callback), -1, -1, -1, -1);
}
void ADManagerImpl::openAd(const std::string& name, int width, int height, int x, int y) {
    openAd(name, 0, OpenCallback(), width, height, x, y);
}

// The checks up to the draw return before anything is closed or opened, so a refused call leaves
// the ad on screen alone. After them the order is fixed: close the old ad of this position, choose
// an item, store the callback, open, then refill the pool.
void ADManagerImpl::openAd(const std::string& name, int openParam, OpenCallback callback, int width, int height,
                           int x, int y) {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return reportRefusal(name, callback, AdRefusal::NoConfig);
    const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition(name);
    if (!position) return reportRefusal(name, callback, AdRefusal::NoPosition);
    // A delaydays of 0 turns the check off. With 3, a totalDays of 3 is still refused and 4
    // passes.
    if (position->delaydays != 0 && totalDays <= position->delaydays) {
        log2(kTag, "The AD does not reach the open time and still needs to wait %d day(s)",
             position->delaydays - totalDays);
        return reportRefusal(name, callback, AdRefusal::NotYet);
    }
    const std::int64_t now = platform::clock::steadyNanos();
    if (position->type == "plaque" || position->type == "splash") {
        // This interval is measured from lastOpenTime and shared by plaque and splash; the two
        // checks below then apply each type's own interval.
        if (now - lastOpenTime < static_cast<std::int64_t>(config->AdOpenLimitInterval) * kSecond) {
            log2(kTag, "ADOpenLimitInterval not allow,interval = %d", config->AdOpenLimitInterval);
            return reportRefusal(name, callback, AdRefusal::TooSoon);
        }
        if (position->type == "plaque") {
            const std::int64_t last = lastPlaqueTime;
            // A last time of 0 means no earlier opening to measure from, so the check is skipped.
            // With an interval of 30, a plaque asked for 20 seconds after the last one is refused,
            // and at exactly 30 seconds it passes.
            if (last != 0 && now - last < static_cast<std::int64_t>(config->PlaqueLimitInterval) * kSecond) {
                log2(kTag, "PlaqueLimitInterval not allow,interval = %d", config->PlaqueLimitInterval);
                return reportRefusal(name, callback, AdRefusal::TooSoon);
            }
        } else {
            const std::int64_t last = lastSplashTime;
            if (last != 0 && now - last < static_cast<std::int64_t>(config->SplashLimitInterval) * kSecond) {
                log2(kTag, "SplashLimitInterval not allow,interval = %d", config->SplashLimitInterval);
                return reportRefusal(name, callback, AdRefusal::TooSoon);
            }
        }
    }
    log2(kTag, "ADManagerImpl adPosition->type= %s   adPositionName = %s", position->type.c_str(),
         position->name.c_str());
    // delaytime counts seconds from startTime, while delaysecond below is held against the
    // separate totalSeconds counter. Both must be satisfied, and both apply to every type.
    if (now - startTime < static_cast<std::int64_t>(position->delaytime) * kSecond) {
        log2(kTag, "time not allow, delaytime = %d", position->delaytime);
        return reportRefusal(name, callback, AdRefusal::NotYet);
    }
    if (totalSeconds < position->delaysecond) {
        log2(kTag, "totaltime is less than the adposition delaySecond , delaySecond = %d", position->delaysecond);
        return reportRefusal(name, callback, AdRefusal::NotYet);
    }
    // With draws from 0 to 99, a rate of 30 lets 0 to 29 through, 30 in 100; a rate of 100 refuses
    // nothing and 0 refuses everything. The draw comes last, so no random number is spent on a
    // call refused for another reason.
    if (draw100() >= position->rate) {
        log2(kTag, "the randTate is bellow rate, rate is = %d ", position->rate);
        return reportRefusal(name, callback, AdRefusal::NotDrawn);
    }

    // Called with restoreBanner false, so replacing an open msg does not bring the banner back
    // just before it would be closed again.
    closePosition(name, false, false);
    // Set after closePosition, which clears bannerWanted for a banner. A msg closes the banner
    // with keepBanner true, so the wish survives and closing the msg can open the banner again.
    if (position->type == "banner") bannerWanted = true;
    else if (position->type == "msg") closeAd("banner", true);

    // For the position named banner this also fills bannerItem and mBannerAgents, so it has to
    // follow closePosition, which empties both.
    std::shared_ptr<ADSourceItem> item = getReadyItem(position.get());
    if (!item) {
        // This search decides nothing but the log line: the message is left out while an agent of
        // the position is still loading.
        bool loading = false;
        for (const std::string& agent : position->agents) {
            if (itemList.getSourceItem(agent, position->type, name, ADSourceItem::STATUS_LOADING)) {
                loading = true;
                break;
            }
        }
        if (!loading) log2(kTag, "none AD is Ready");
    }
    // Done even when no item was found, so an empty banner position counts as open and its seconds
    // start from 0.
    if (name == "banner") {
        bannerOpen = true;
        bannerSeconds = 0;
    }
    if (item) {
        log2(kTag, "openAd Agent = %s, Type = %s", item->source ? item->source->agent.c_str() : "", item->type().c_str());
        {
            // The callback is stored before the ad opens, so it is in place if a result arrives
            // during the open call. The lock ends with this block because
            // openAdSourceItemByPosition takes mutex_ itself. A later open of the same name
            // replaces the stored callback.
            std::lock_guard<std::mutex> lock(mutex_);
            openCallbacks[name] = callback;
        }
        openAdSourceItemByPosition(item, openParam, width, height, x, y, name);
        // A successful open is also the moment to retry failures: a banner retries just its own
        // agents, other positions retry the whole pool.
        if (name == "banner") reloadFailedAd(position);
        else reloadAllFailedAD();
        return;
    }
    // A banner without a ready item ends here, with neither a refusal report nor a reload by
    // percentage.
    if (position->type == "banner") return;
    log2(kTag, "OpenAd Fail, Not Find Ready Ad");
    reportRefusal(name, callback, AdRefusal::NoneReady);
    reloadByPercent(position.get());
}

// A refused caller hears the code with the refused position's own item, or an empty one.
void ADManagerImpl::reportRefusal(const std::string& name, const OpenCallback& callback, AdRefusal why) {
    if (!callback) return;
    const int code = static_cast<int>(why);
    std::shared_ptr<ADSourceItem> item;
    if (const std::shared_ptr<ADConfig> config = getAdConfig()) {
        if (const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition(name)) {
            item = getOneADSourceItem(position.get());
        }
    }
    // The callback thus gets a non-null item even when the configuration, the position or a
    // matching pool item is absent.
    if (!item) item = std::make_shared<ADSourceItem>();
    // The lambda holds copies, because the caller's references may be gone when it runs. Its
    // shared pointer keeps the item alive for the callback, which sees a raw pointer and must not
    // keep it.
    Thread::runOnAppMainThread([name, callback, item, code] {
        // Callers for the positions named banner and splash are not told of refusals. The test is
        // on the name, not on the type.
        if (name == "banner" || name == "splash") return;
        callback(item.get(), code);
    });
}

// Retries at most one failed item of the position after an open found nothing ready.
void ADManagerImpl::reloadByPercent(ADPosition* position) {
    if (!position || position->agentPercents.empty()) return;
    const int d = draw100();
    size_t index = 0;
    // With showmodel 1 the percentages are a sort order, not weights, so index stays 0 and the
    // first listed agent is used. Otherwise the draw walks the sums: with 30 and 50, a draw of 40
    // passes 30 and stops at 80, giving index 1, while a draw of 85 reaches nobody and nothing is
    // reloaded.
    if (position->showmodel != 1) {
        int sum = 0;
        bool found = false;
        for (size_t i = 0; i < position->agentPercents.size(); ++i) {
            sum += position->agentPercents[i];
            if (sum > d) {
                index = i;
                found = true;
                break;
            }
        }
        if (!found) return;
    }
    // Guards against a percentage list longer than the agent list.
    if (index >= position->agents.size()) return;
    const std::string& agent = position->agents[index];
    std::shared_ptr<ADSourceItem> item =
        itemList.getSourceItem(agent, position->type, position->name, ADSourceItem::STATUS_LOAD_FAIL);
    if (!item) return;
    // The replacement uses the failed item's own source and placement. The local pointer keeps the
    // failed item alive until it is removed below.
    loadAd(item->source, item->placement);
    log2(kTag, "reload by percent, percent = %d, agent = %s, type = %s, positonname = %s", d + 1, agent.c_str(),
         position->type.c_str(), position->name.c_str());
    itemList.remove(item);
}

void ADManagerImpl::openAdSourceItemByPosition(std::shared_ptr<ADSourceItem> item, int openParam, int width,
                                               int height, int x, int y, const std::string& positionName) {
    if (!item) return;
    std::shared_ptr<ADPosition> position;
    if (const std::shared_ptr<ADConfig> config = getAdConfig()) position = config->adPositions.getAdPosition(positionName);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Building the ADCache marks the item as used, so pool queries stop offering it from here
        // on. The entry is also what closePosition later finds by position name; with a null
        // position it would not be found that way.
        cacheList.caches.push_back(std::make_shared<ADCache>(item, position));
    }
    log2(kTag, "openAdSourceItemByPosition-------   ad_sid  = %s ", item->placement ? item->placement->ad_sid.c_str() : "");
    openAdSourceItem(item.get(), openParam, width, height, x, y);
}

void ADManagerImpl::openAdSourceItem(ADSourceItem* item, int openParam, int width, int height, int x, int y) {
    if (!item) return;
    // Held for the whole call: the status hub and the platform may take it out of the pool.
    const std::shared_ptr<ADSourceItem> keep = item->weak_from_this().lock();
    // The status moves to opening before the platform is called, so closePosition already treats
    // the item as showing if it runs during that call.
    item->setStatusOpening();
    const std::string type = item->type();
    // The interval clock starts at the request to open, whether or not the platform then manages
    // to show the ad.
    if (type == "plaque") lastPlaqueTime = platform::clock::steadyNanos();
    else if (type == "splash") lastSplashTime = platform::clock::steadyNanos();
    openAdOnPlatform(item, openParam, width, height, x, y);
    selfADShowTJ(item->getId());
    log2(kTag, "openAdSourceItem-------   ad_sid  = %s", item->placement ? item->placement->ad_sid.c_str() : "");
    const std::string fixagent = item->sourceName();
    {
        std::lock_guard<std::mutex> lock(itemList.mutex);
        auto& items = itemList.items;
        // Drops the failed items of this source and type, since the load below brings in fresh
        // ones. The lock ends before loadAd, which locks the pool again through addEle.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const std::shared_ptr<ADSourceItem>& e) {
                                       return !e || (e->getStatus() == ADSourceItem::STATUS_LOAD_FAIL &&
                                                     e->type() == type && e->sourceName() == fixagent);
                                   }),
                    items.end());
    }
    // Replaces the item just spent, so the next open of this type has stock.
    loadAd(item->source, type);
}

void ADManagerImpl::selfADShowTJ(int id) {
    const std::shared_ptr<ADSourceItem> item = getSourceItemByID(id);
    if (!item || !item->placement) return;
    QNTJ::getInstance()->adStatusReport(item->placement->ad_sid, getDefaultADName(item.get()), -1, 1,
                                        item->placement->type, std::string());
}

void ADManagerImpl::closeAd(const std::string& name, bool keepBanner) { closePosition(name, keepBanner, true); }

// Entries are copied under mutex_ and closed without it, because the status change calls back into
// the manager and the platform call may do the same. restoreBanner tells a real close from the one
// openAd makes before showing a new ad.
void ADManagerImpl::closePosition(const std::string& name, bool keepBanner, bool restoreBanner) {
    log2(kTag, "ADManagerImpl  closeAd %s", name.c_str());
    std::vector<ADCachePtr> entries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries = cacheList.findItems(name);
    }
    for (const auto& entry : entries) {
        const std::shared_ptr<ADSourceItem>& item = entry->item;
        if (!item) continue;
        const char* agent = item->source ? item->source->agent.c_str() : "";
        const int s = item->getStatus();
        log2(kTag, "closeAdOnPlatform ------ agent = %s  status = %d", agent, s);
        // Entries that are not opening or opened are skipped and stay in the cache list.
        if (s != ADSourceItem::STATUS_OPENING && s != ADSourceItem::STATUS_OPENED) continue;
        log2(kTag, "closeAdOnPlatform ------ agent = %s  status = %d   close  success", agent, s);
        item->setStatusClosing();
        closeAdOnPlatform(item.get());
        itemList.remove(item);
        std::lock_guard<std::mutex> lock(mutex_);
        // The entry is searched for again, because the list may have changed while the mutex was
        // free.
        auto it = std::find(cacheList.caches.begin(), cacheList.caches.end(), entry);
        if (it != cacheList.caches.end()) cacheList.caches.erase(it);
    }
    const std::shared_ptr<ADConfig> config = getAdConfig();
    // Without a configuration the ads have still been closed, but the banner's bookkeeping is left
    // untouched.
    if (!config) return;
    const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition(name);
    if (!position) return;
    if (position->type == "banner") {
        bannerOpen = false;
        mBannerAgents.clear();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bannerItem.reset();
        }
        // keepBanner retains the wish for a banner while it is hidden, which the msg branch below
        // relies on.
        if (!keepBanner) bannerWanted = false;
    } else if (position->type == "msg" && bannerWanted && restoreBanner) {
        // The banner goes through all the checks of openAd again, so it can be refused here.
        openAd("banner", 0, OpenCallback());
    }
}

// Moves from a failed banner to the next agent in mBannerAgents. With the queue A, B, C and A
// failed, A is taken off, its item is closed, a new banner is loaded for A, and B's ready item
// opens. If B has nothing ready, no banner opens.
void ADManagerImpl::reOpenFailBanner() {
    log2(kTag, " reOpenFailBanner   mBannerAgents size = %d ", static_cast<int>(mBannerAgents.size()));
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return;
    const std::shared_ptr<ADPosition> position = config->adPositions.getAdPosition("banner");
    if (!position) return;
    std::shared_ptr<ADSourceItem> failed = getBannerItem();
    if (!mBannerAgents.empty() && failed) {
        const std::string agent = failed->sourceName();
        // With showmodel 1 the queue is a strict order, so a failure from an agent other than the
        // front one does not advance it. In other modes the front need not be the agent that was
        // shown.
        if (position->showmodel == 1 && mBannerAgents.front() != agent) {
            log2(kTag, " reOpenFailBanner   current fail banner agent is  %s , not next  agent", agent.c_str());
            // The loop also removes repeats of the failed agent at the front, so the next try goes
            // to a different one.
            return;
        }
        while (!mBannerAgents.empty() && mBannerAgents.front() == agent) mBannerAgents.erase(mBannerAgents.begin());
    }
    if (!failed) return;
    failed->setStatusClosing();
    closeAdOnPlatform(failed.get());
    // Loads new stock for the failed agent even when the queue has no further agent to open.
    loadAd(failed->source, failed->type());
    if (mBannerAgents.empty()) {
        log2(kTag, " reOpenFailBanner   current fail banner agent is  %s , not next  agent", failed->sourceName().c_str());
        return;
    }
    log2(kTag, " reOpenFailBanner  111  agent = %s", mBannerAgents.front().c_str());
    std::shared_ptr<ADSourceItem> next = itemList.getSourceItemReady(mBannerAgents.front(), "banner", "banner");
    if (next) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before opening, so a failure of this item finds it as the current banner.
            // Its agent stays at the front of the queue, where the checks above expect the failed
            // agent.
            bannerItem = next;
        }
        openAdSourceItemByPosition(next, 0, -1, -1, -1, -1, "banner");
    }
}

}  // namespace ad
}  // namespace zelto
