// One loadable ad instance (a placement of a source) and the manager's pool of them; the pairing
// of an opened item with its ad position. Every status change is reported to the manager's status
// hub at once, on the calling thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ad/ADConfig.h"

namespace zelto {
namespace ad {

class ADSourceItem : public std::enable_shared_from_this<ADSourceItem> {
public:
    enum staus_type : int {
        STATUS_NEW = 0,
        STATUS_LOADING = 1,
        STATUS_LOAD_SUCCESS = 3,
        STATUS_LOAD_FAIL = 4,
        STATUS_OPENING = 6,
        STATUS_OPENED = 7,
        STATUS_CLOSING = 8,
        STATUS_CLOSED = 9,
    };

    // An empty item, made for reports that have no item of their own; its id is 0.
    ADSourceItem();
    // Takes the next id (1 for the first item of the process) and the current steady time.
    ADSourceItem(std::shared_ptr<ADSource> source, std::shared_ptr<ADSource::placement> placement);

    int getId() const { return id; }
    bool getIsUsed() const { return isUsed.load(); }
    int getStatus() const { return status.load(); }
    const std::shared_ptr<ADSource>& getSource() const { return source; }
    const std::shared_ptr<ADSource::placement>& getPlacement() const { return placement; }
    // Placement type and source fixagent, "" for an empty item.
    std::string type() const;
    std::string sourceName() const;
    int priority() const;

    void setStatus(int code);   // any code, reported even when unchanged
    void setStatusLoading();
    void setStatusLoadFail();      // from 1 or 3
    void setStatusLoadSuccess();   // from 1 or 4
    void setStatusOpening();
    void setStatusOpened();     // from 3 or 6
    void setStatusClosing();    // from 6 or 7
    void setStatusClosed();     // from anything but 9
    void openResultSuccess();
    void openResultFail();
    void openResult(int result);
    void onClicked();
    void setManualCheckStatus();
    std::int64_t getGenaratedTime() const { return generatedTime; }
    // The placement's map, then "fixagent", "agent", "id" and "status", none replacing a key.
    ValueMap getValueMap() const;

    int id = 0;
    std::atomic<bool> isUsed{false};
    std::shared_ptr<ADSource> source;
    std::shared_ptr<ADSource::placement> placement;
    std::atomic<int> status{STATUS_NEW};
    std::atomic<bool> resultReported{false};
    std::int64_t generatedTime = 0;

private:
    void changeTo(int code);
};
using ADSourceItemPtr = std::shared_ptr<ADSourceItem>;

class ADSourceItemList {
public:
    void addEle(const ADSourceItemPtr& item);      // before the first item of the same source
    void remove(const ADSourceItemPtr& item);      // the first entry holding it
    std::vector<ADSourceItemPtr> getItems(const std::string& sourceName, const std::string& type);
    std::vector<ADSourceItemPtr> getSourceItems(const std::string& sourceName, const std::string& type,
                                                ADSourceItem::staus_type status);
    // The best unused item of that source and type serving the position: lowest positive
    // priority, else the first. Asked for load-fail, empty when a better item is loaded.
    ADSourceItemPtr getSourceItem(const std::string& sourceName, const std::string& type,
                                  const std::string& positionName, ADSourceItem::staus_type status);
    ADSourceItemPtr getSourceItemReady(const std::string& sourceName, const std::string& type,
                                       const std::string& positionName);
    std::vector<ADSourceItemPtr> snapshot();
    size_t size();

    std::vector<ADSourceItemPtr> items;
    std::mutex mutex;   // held by every operation and by the manager's own walks over items
};

class ADCache {
public:
    ADCache() = default;
    // Marks the item used: it is paired with the position it was opened for.
    ADCache(std::shared_ptr<ADSourceItem> item, std::shared_ptr<ADPosition> position);

    std::shared_ptr<ADSourceItem> item;
    std::shared_ptr<ADPosition> position;
};
using ADCachePtr = std::shared_ptr<ADCache>;

// No lock of its own: the manager guards it.
class ADCacheList {
public:
    std::vector<ADCachePtr> findItems(const std::string& positionName) const;

    std::vector<ADCachePtr> caches;
};

}  // namespace ad
}  // namespace zelto
