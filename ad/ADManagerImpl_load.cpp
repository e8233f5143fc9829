// Turning a configuration into ad items and keeping the pool stocked: applying a configuration,
// loading placements, replacing failed items and items that waited too long to be shown.
#include <algorithm>
#include <set>
#include <thread>
#include <utility>

#include "ad/ADManagerImpl.h"
#include "channel/QNTJ.h"
#include "core/Log.h"
#include "core/Thread.h"
#include "platform/clock.h"
#include "platform/workers.h"

namespace zelto {
namespace ad {
namespace {

// The log tag shared by the messages of this part.
const char* kTag = "ADLog";
// 1800 seconds, or 30 minutes, in nanoseconds. The LL suffixes keep the product in 64 bits, since
// 1.8e12 does not fit in 32.
constexpr std::int64_t kStaleNanos = 1800LL * 1000000000LL;

// A detached worker that hands one step to the main thread, so the step runs after the current
// one has returned.
void postFromWorker(Thread::Task step) {
    platform::startWorker([step = std::move(step)] { Thread::runOnAppMainThread(step); });
}

// The status is read once into a local, so both comparisons judge the same value even if it
// changes in between.
bool isShowing(const ADSourceItem& item) {
    const int s = item.getStatus();
    return s == ADSourceItem::STATUS_OPENING || s == ADSourceItem::STATUS_OPENED;
}

}  // namespace

// Compares pointers, not contents: a source object from a replaced configuration fails the test
// even if the new one has a source with the same fixagent. Posted steps ask this before they load,
// because the configuration can change between posting and running. With no configuration or a
// null source the answer is false.
bool ADManagerImpl::isCurrentSource(const std::shared_ptr<ADSource>& source) {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config || !source) return false;
    return std::find(config->adSources.begin(), config->adSources.end(), source) != config->adSources.end();
}

// Trims the pool and the cache list to what is on screen, installs the configuration, announces
// its sources to the platform, then loads each type that a position uses.
void ADManagerImpl::loadAdConfig(std::shared_ptr<ADConfig> config) {
    const std::shared_ptr<ADConfig> current = getAdConfig();
    // An equal configuration leaves the pool, the loads under way and configReportPending as they
    // are. A null one gets past this test and empties the pool further down.
    if (current && config && current->isConfigEqual(*config)) return;

    // Items on screen stay findable by id, with their position, until their result or close
    // arrives: dropping them would lose a rewarded video's result. They are used, so no query
    // picks them for the new configuration.
    {
        std::lock_guard<std::mutex> lock(itemList.mutex);
        std::vector<std::shared_ptr<ADSourceItem>> kept;
        for (const auto& e : itemList.items) {
            if (e && isShowing(*e)) kept.push_back(e);
        }
        itemList.items.swap(kept);
        manualCheckItems.clear();
    }
    {
        // The cache list and adConfig change under one hold of mutex_, so code holding that mutex
        // does not meet the new configuration with the old entries. The pool's own mutex was
        // released before this, so the two are not nested.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<ADCachePtr> kept;
        for (const auto& c : cacheList.caches) {
            if (c && c->item && isShowing(*c->item)) kept.push_back(c);
        }
        cacheList.caches.swap(kept);
        adConfig = config;
    }
    // By now the null configuration is installed and the pool holds just the items on screen, so
    // passing null works as a reset with nothing loaded after it.
    if (!config) {
        log2(kTag, "AdConfig empty");
        return;
    }
    log2(kTag, "loadAdInitial SourceListSize = %lu, PositionListSize = %lu",
         static_cast<unsigned long>(config->adSources.size()), static_cast<unsigned long>(config->adPositions.size()));
    // The platform hears of every source before the first placement load is started below.
    for (const auto& source : config->adSources) {
        log2(kTag, "loadAdInitial loadAdSource Agent = %s", source->fixagent.c_str());
        loadAdSourceOnPlatform(source.get());
    }

    // The set makes a type shared by several positions load once: positions of type plaque, plaque
    // and banner give two passes, banner first because the set is sorted.
    std::set<std::string> types;
    for (const auto& position : config->adPositions) types.insert(position->type);
    for (const std::string& type : types) {
        const ADSourceList sources = config->adSources.getSourceList(type);
        const size_t n = sources.size();
        if (n == 0) continue;
        // A lone source is asked several times to build up stock: three rounds for plaque without
        // hasPlaquePriority, two for banner, one otherwise. A round covers the placements of the
        // type, or just the first one for a type with priority.
        if (n == 1) {
            int k = 1;
            if (type == "plaque") k = sources[0]->hasPlaquePriority ? 1 : 3;
            else if (type == "banner") k = 2;
            for (int i = 0; i < k; ++i) loadAd(sources[0], type);
        } else if (n == 2) {
            // With two sources, plaque gets one extra round from the first source without
            // hasPlaquePriority. If that is the first source, the loads run first, first, second;
            // if both have the flag, each loads once.
            if (type == "plaque") {
                if (!sources[0]->hasPlaquePriority) loadAd(sources[0], "plaque");
                else if (!sources[1]->hasPlaquePriority) loadAd(sources[1], "plaque");
            }
            loadAd(sources[0], type);
            loadAd(sources[1], type);
        } else {
            // With three or more sources the loads are spread over separate main thread steps
            // instead of running in one go. Each lambda holds its own copies of source and type,
            // since the loop variables are gone when it runs.
            for (size_t i = 0; i < n; ++i) {
                std::shared_ptr<ADSource> source = sources[i];
                postFromWorker([this, source, type] {
                    if (isCurrentSource(source)) loadAd(source, type);
                });
            }
        }
    }

    // Clearing the flag makes this report go out once. The early returns for an equal or null
    // configuration leave it pending for a later call.
    if (configReportPending) {
        QNTJ::getInstance()->adConfigReport(3);
        configReportPending = false;
    }
}

void ADManagerImpl::loadAd(std::shared_ptr<ADSource> source, std::shared_ptr<ADSource::placement> placement) {
    if (!source || !placement) return;
    log2(kTag, "loadAd Agent = %s, Type = %s  ad_sid = %s", source->fixagent.c_str(), placement->type.c_str(),
         placement->ad_sid.c_str());
    auto item = std::make_shared<ADSourceItem>(source, placement);
    // The item must be in the pool before its status changes: setStatusLoading calls the manager
    // at once, and the platform gets just a raw pointer. After this method returns, the pool's
    // reference keeps the item alive.
    itemList.addEle(item);
    item->setStatusLoading();
    loadAdOnPlatform(item.get());
}

void ADManagerImpl::loadAd(std::shared_ptr<ADSource> source, std::string type) {
    if (!source) return;
    // For plaque, video and msg with priority, one call starts just the first placement of the
    // type in list order; otherwise every placement of the type is loaded.
    const bool single = (type == "plaque" || type == "video" || type == "msg") && source->hasPriority(type);
    // A copy: loading runs the status hub, which may load the next placement of this source.
    const std::vector<std::shared_ptr<ADSource::placement>> placements = source->placements;
    for (const auto& p : placements) {
        if (p->type != type) continue;
        loadAd(source, p);
        if (single) break;
    }
}

// Loads every placement whatever its type, with no regard to priority.
void ADManagerImpl::loadAd(std::shared_ptr<ADSource> source) {
    if (!source) return;
    const std::vector<std::shared_ptr<ADSource::placement>> placements = source->placements;
    for (const auto& p : placements) loadAd(source, p);
}

void ADManagerImpl::reloadFailedAd(std::shared_ptr<ADPosition> position) {
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config || !position) return;
    for (const std::string& agent : position->agents) {
        // The result is also null when the agent has a loaded item of this type with a smaller
        // positive priority than the failed one. The failed item then stays in the pool and
        // nothing is reloaded.
        std::shared_ptr<ADSourceItem> failed =
            itemList.getSourceItem(agent, position->type, position->name, ADSourceItem::STATUS_LOAD_FAIL);
        if (!failed) continue;
        // Removed before the lookups below, so the failed entry goes even when the configuration
        // no longer has the agent or a fitting placement.
        itemList.remove(failed);
        std::shared_ptr<ADSource> source = config->adSources.geADSource(agent);
        if (!source) continue;
        // The placement is looked up again by type and position name, so it need not be the one
        // that failed.
        std::shared_ptr<ADSource::placement> placement = source->getPlacement(position->type, position->name);
        if (!placement) continue;
        log2(kTag, "reloadFailedAd:agent=%s,type=%s,name=%s", agent.c_str(), position->type.c_str(),
             position->name.c_str());
        postFromWorker([this, source, placement] {
            if (isCurrentSource(source)) loadAd(source, placement);
        });
    }
}

void ADManagerImpl::reloadAllFailedAD() {
    // Reset ahead of the configuration check, so the count starts again even when there is nothing
    // to load.
    reloadSeconds = 0;
    const std::shared_ptr<ADConfig> config = getAdConfig();
    if (!config) return;
    std::vector<std::shared_ptr<ADSource>> sources;
    std::vector<std::string> types;
    {
        std::lock_guard<std::mutex> lock(itemList.mutex);
        // Failed items are collected first and erased after the loop, because erasing inside it
        // would invalidate the loop's iterators.
        std::vector<std::shared_ptr<ADSourceItem>> removed;
        for (const auto& e : itemList.items) {
            if (!e || e->getStatus() != ADSourceItem::STATUS_LOAD_FAIL) continue;
            removed.push_back(e);
            std::shared_ptr<ADSource> source = config->adSources.geADSource(e->sourceName());
            // An item whose source is gone from the configuration is still removed, but gets no
            // replacement.
            if (!source) continue;
            const std::string type = e->type();
            const std::string limitname = e->placement ? e->placement->limitname : std::string();
            // One priority flag of any type makes all failures of this source merge per type. If
            // two plaque items of such a source failed, a single load by type is queued, so the
            // same first placement is not started twice.
            const bool merges = source->hasPlaquePriority || source->hasVideoPriority || source->hasMsgPriority;
            bool repeat = false;
            if (merges) {
                for (size_t i = 0; i < sources.size(); ++i) {
                    if (sources[i]->fixagent == source->fixagent && types[i] == type) repeat = true;
                }
            }
            if (repeat) {
                log2(kTag, "reloadAllFailedAD: ignore  this   agent = %s   limitname = %s   type = %s ",
                     e->sourceName().c_str(), limitname.c_str(), type.c_str());
                continue;
            }
            // The two vectors run in parallel: types[i] belongs to sources[i], so they must grow
            // together.
            sources.push_back(source);
            types.push_back(type);
            log2(kTag, "reloadAllFailedAD:  agent = %s   limitname = %s   type = %s ", e->sourceName().c_str(),
                 limitname.c_str(), type.c_str());
        }
        for (const auto& r : removed) {
            auto it = std::find(itemList.items.begin(), itemList.items.end(), r);
            if (it != itemList.items.end()) itemList.items.erase(it);
        }
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        std::shared_ptr<ADSource> source = sources[i];
        std::string type = types[i];
        postFromWorker([this, source, type] {
            if (isCurrentSource(source)) loadAd(source, type);
        });
    }
}

// Replaces loaded items whose age is over the limit; one of exactly 30 minutes still stays. Items
// in other states are left alone, so an ad on screen is not pulled away.
void ADManagerImpl::checkAdInvalid() {
    const std::int64_t now = platform::clock::steadyNanos();
    std::vector<std::shared_ptr<ADSourceItem>> stale;
    {
        std::lock_guard<std::mutex> lock(itemList.mutex);
        for (const auto& e : itemList.items) {
            if (e && e->getStatus() == ADSourceItem::STATUS_LOAD_SUCCESS && now - e->getGenaratedTime() > kStaleNanos) {
                stale.push_back(e);
            }
        }
    }
    // This runs after the pool's mutex is released, since remove and loadAd both lock it again and
    // a std::mutex cannot be taken twice by one thread.
    for (const auto& e : stale) {
        log2(kTag, "Abandon adSourceItem:agent = %s,type = %s", e->source ? e->source->agent.c_str() : "",
             e->type().c_str());
        itemList.remove(e);
        // Reloads the very placement that went stale, not the whole type, so the stock of that
        // placement keeps its size.
        loadAd(e->source, e->placement);
    }
}

}  // namespace ad
}  // namespace zelto
