// The script facade of advertising: a static mirror of zelto::ad::ADManager whose callbacks hand
// scripts a small value copy of the kit's ad item (JADSourceItem), never the kit's own item.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace zelto {
namespace ad {
class ADSourceItem;
}
}  // namespace zelto

namespace jzelto {

// One ad item as a callback saw it: id, used flag and status copied at that moment.
class JADSourceItem : public engine::Ref {
public:
    // A new item with every field 0, in the autorelease pool; null when it cannot be allocated.
    static JADSourceItem* create();
    // A copy of the kit item, autoreleased; null for a null kit item (a reward reported for an
    // item the pool no longer has).
    static JADSourceItem* from(const zelto::ad::ADSourceItem* item);

    bool init() { return true; }
    int getId() const { return id; }
    int getIsUsed() const { return isUsed; }
    int getStatus() const { return status; }

    int id = 0;
    int isUsed = 0;
    int status = 0;

protected:
    JADSourceItem() = default;
};

using JAdStatusCallback = std::function<void(JADSourceItem*)>;
using JAdCoinCallback = std::function<void(JADSourceItem*, int, int, std::string)>;
using JAdOpenCallback = std::function<void(JADSourceItem*, int)>;

class JADManager {
public:
    static void init();
    static int getBannerType();
    static engine::Size getScreenSize();
    static void setBannerType(int type);
    static void setBannerAlignment(int vertical, int horizontal);
    static void setAdStatusChangedCallback(const JAdStatusCallback& callback);
    static void setAddGameCoinCallback(const JAdCoinCallback& callback);
    static void setAwakenCallback(const std::function<void()>& callback);
    static void addAdReadyChangedCallback(const std::string& position, const std::function<void(bool)>& callback);
    static void removeAdReadyChangedCallback(const std::string& position);
    static void addAdPositionListener(const std::string& position, const std::function<void(int)>& callback);
    static void removeAdPositionListener(const std::string& position);
    static bool isAdTypeExist(const std::string& type);
    static bool isAdReady(const std::string& position);
    static bool isAdReady(const std::string& position, const std::string& type);
    static bool isAdOpen(const std::string& position);
    static void openAd(const std::string& position);
    static void openAd(const std::string& position, int a, int b, int c, int d);
    static void openAdO(const std::string& position, int n);
    static void openAdC(const std::string& position, const JAdOpenCallback& callback);
    static void openAdOC(const std::string& position, int n, const JAdOpenCallback& callback);
    static void closeAd(const std::string& position);
    static std::string getAdPositionParam(const std::string& position, const std::string& key);
    static int getVideoLimitOpenNum();
    static void setCustomVideoLimitNum(int n);
    static bool isAdBeOpenInLevel(const std::string& position, int level);
};

// The module's start-up class.
class JAd {
public:
    static void init();
};

}  // namespace jzelto
