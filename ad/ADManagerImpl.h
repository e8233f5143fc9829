// The process-wide ad manager: configuration in force, the item pool, the opening policy with
// its limits and counters, the status hub that tells the game about opened, closed, clicked and
// ready ads, and the result path of an opened ad back to the game on the main thread. The
// platform half (loading, opening and closing ads in the platform's ad layer) is a subclass.
//
// One header for the whole class; its behaviours live in ADManagerImpl_<behaviour>.cpp.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ad/ADConfig.h"
#include "ad/ADSourceItem.h"

namespace zelto {

class MMChnl;

namespace ad {

enum AdPositionListenerEvent : int {
    AD_POSITION_OPENED = 0,
    AD_POSITION_CLOSED = 1,
    AD_POSITION_CLICKED = 2,
};

// Only the platform's ad layer interprets these; the manager keeps them as decimal text.
enum BannerVAlignment : int { BANNER_V_ALIGNMENT_DEFAULT = 2 };
enum BannerHAlignment : int { BANNER_H_ALIGNMENT_DEFAULT = 1 };

struct ScreenSize {
    float width = 0;
    float height = 0;
};

// Why openAd refused a position: the code an open callback hears when no ad was opened.
enum class AdRefusal : int {
    NoConfig = 2,      // no ad configuration is in force
    NoPosition = 3,    // the configuration has no such position
    NotYet = 4,        // the position's days, delay after start or play time are not reached
    TooSoon = 5,       // a plaque or splash within its limit interval of the last one
    NotDrawn = 6,      // the position's rate draw said no
    NoneReady = 7,     // no ad of the position is loaded
};

using OpenCallback = std::function<void(ADSourceItem*, int)>;
using AddGameCoinCallback = std::function<void(ADSourceItem*, int, int, std::string)>;
using AdStatusChangedCallback = std::function<void(ADSourceItem*)>;
using AwakenCallback = std::function<void()>;
using AdReadyChangedCallback = std::function<void(bool)>;
using AdPositionListener = std::function<void(AdPositionListenerEvent)>;

class ADManagerImpl {
public:
    // The one manager, made on first use by the registered platform creator (a subclass whose
    // platform operations do nothing when none is registered). Never destroyed: detached workers
    // keep using it until the process ends.
    static ADManagerImpl* getInstance();
    using PlatformCreator = ADManagerImpl* (*)();
    // The platform's bridge registers its subclass at load; the last registration before the first
    // getInstance wins. False once the manager exists.
    static bool registerPlatform(PlatformCreator creator);

    ADManagerImpl();
    ADManagerImpl(const ADManagerImpl&) = delete;
    ADManagerImpl& operator=(const ADManagerImpl&) = delete;

    // --- platform slots ---
    virtual void init();   // start-up; a second call does nothing
    virtual ScreenSize getScreenSize() = 0;
    virtual void loadAdSourceOnPlatform(ADSource* source) = 0;
    virtual void loadAdOnPlatform(ADSourceItem* item) = 0;
    virtual void openAdOnPlatform(ADSourceItem* item, int openParam, int width, int height, int x, int y) = 0;
    virtual void closeAdOnPlatform(ADSourceItem* item) = 0;
    virtual void closeAllBanner() = 0;
    virtual void checkAdOnPlatform(ADSourceItem* item) { (void)item; }
    virtual std::string getSupportAgents() = 0;
    virtual void openResult2Android(ADSourceItem* item, int result) { (void)item, (void)result; }
    virtual void openSplash();
    virtual void openSplash(ADSourceItem* item) { (void)item; }
    virtual void setMsgColor(int colour) { (void)colour; }

    // --- configuration (loading and refresh) ---
    void initConfig();
    void onMMChnlChanged(MMChnl* chnl);
    void setApiGet(const std::string& url);
    void setApiResp(const std::string& url);

    // --- loading, reload and expiry ---
    void loadAdConfig(std::shared_ptr<ADConfig> config);
    void loadAd(std::shared_ptr<ADSource> source, std::shared_ptr<ADSource::placement> placement);
    void loadAd(std::shared_ptr<ADSource> source, std::string type);
    void loadAd(std::shared_ptr<ADSource> source);
    void reloadFailedAd(std::shared_ptr<ADPosition> position);
    void reloadAllFailedAD();
    void checkAdInvalid();

    // --- opening policy ---
    void openAd(const std::string& name);
    void openAd(const std::string& name, int openParam);
    void openAd(const std::string& name, OpenCallback callback);
    void openAd(const std::string& name, int openParam, OpenCallback callback);
    void openAd(const std::string& name, int width, int height, int x, int y);
    void openAd(const std::string& name, int openParam, OpenCallback callback, int width, int height, int x, int y);
    void closeAd(const std::string& name, bool keepBanner);
    void openAdSourceItemByPosition(std::shared_ptr<ADSourceItem> item, int openParam, int width, int height, int x,
                                    int y, const std::string& positionName);
    void openAdSourceItem(ADSourceItem* item, int openParam, int width, int height, int x, int y);
    void selfADShowTJ(int id);
    void reOpenFailBanner();

    // --- item selection ---
    std::shared_ptr<ADSourceItem> getReadyItem(ADPosition* position);
    std::vector<std::string> randomListByPercent(std::vector<int> percents, std::vector<std::string> agents);
    std::shared_ptr<ADSourceItem> getOneADSourceItem(ADPosition* position);

    // --- facade operations, status hub and results ---
    void setBannerType(int type);
    int getBannerType();
    void setBannerAlignment(BannerVAlignment v, BannerHAlignment h);
    void getBannerAlignment(BannerVAlignment& v, BannerHAlignment& h);
    void setProperty(const std::string& key, const std::string& value);
    std::string getProperty(const std::string& key);
    void setAdStatusChangedCallback(AdStatusChangedCallback callback);
    void setAddGameCoinCallback(AddGameCoinCallback callback);
    void setAwakenCallback(AwakenCallback callback);
    void addAdReadyChangedCallback(const std::string& name, AdReadyChangedCallback callback);
    void removeAdReadyChangedCallback(const std::string& name);
    void addAdPositionListener(const std::string& name, AdPositionListener callback);
    void removeAdPositionListener(const std::string& name);
    void onAdSourceItemStatusChanged(ADSourceItem* item);
    void onAdSourceItemClicked(ADSourceItem* item);
    void openAdResult(ADSourceItem* item, int result);
    void addGameCoin(ADSourceItem* item, int value1, int value2, const std::string& text);
    void awakenGame();
    void adTJ(int id, int kind, int flag);
    void postADStatus(const std::string& sid, const std::string& positionName, int kind, int flag,
                      const std::string& type, const std::string& param);
    void setActiveStatus(int status);
    void setActive(int status);
    void setManualCheckAd(ADSourceItem* item);
    void manualCheckAdInitial();

    // --- counters, limits and readiness ---
    void updateTimes();
    int getVideoLimitOpenNum();
    void setCustomVideoLimitNum(int n);
    int getClickLimitNum();
    bool isAdTypeExist(const std::string& type);
    bool isAdReady(const std::string& name);
    bool isAdReady(const std::string& name, const std::string& type);
    bool isAdOpen(const std::string& name);
    bool isAdOpened();
    bool isAwakenADSuitable();
    bool isAdBeOpenInLevel(const std::string& name, int level);
    std::string getAdPositionParam(const std::string& name, const std::string& key);
    // The pool's own shared pointer, so a caller on a platform thread keeps the item alive.
    std::shared_ptr<ADSourceItem> getSourceItemByID(int id);
    std::string getDefaultADName(ADSourceItem* item);
    std::string getPositionName(int id);

    // Read access for the platform bridge and tests.
    std::shared_ptr<ADConfig> getAdConfig();
    ADSourceItemList& getItemList() { return itemList; }
    std::vector<std::shared_ptr<ADSourceItem>> getManualCheckItems();
    std::vector<ADCachePtr> getCaches();
    std::vector<std::string> getBannerAgents();
    std::shared_ptr<ADSourceItem> getBannerItem();
    bool isBannerOpen() const { return bannerOpen; }
    bool isBannerWanted() const { return bannerWanted; }
    int getTotalDays() const { return totalDays; }
    int getTotalSeconds() const { return totalSeconds; }
    int getVideoDayOpenNum() const { return videoDayOpenNum; }

protected:
    // Not virtual: the singleton is never destroyed.
    ~ADManagerImpl() = default;

    // Members, in the order the manager has always kept them.
    int totalDays = 0;
    AddGameCoinCallback addGameCoinCallback;
    AdStatusChangedCallback adStatusChangedCallback;
    AwakenCallback awakenCallback;
    std::unordered_map<std::string, AdReadyChangedCallback> adReadyChangedCallbacks;
    std::unordered_map<std::string, AdPositionListener> adPositionListeners;
    std::unordered_map<std::string, OpenCallback> openCallbacks;
    std::atomic<std::int64_t> startTime{0};
    std::atomic<std::int64_t> lastPlaqueTime{0};
    std::atomic<std::int64_t> lastSplashTime{0};
    std::atomic<std::int64_t> lastOpenTime{0};
    std::string apiGetUrl;
    std::string apiRespUrl;
    std::shared_ptr<ADConfig> savedConfig;
    std::shared_ptr<ADConfig> defaultConfig;
    std::shared_ptr<ADConfig> netConfig;
    std::shared_ptr<ADConfig> adConfig;   // through getAdConfig() off the main thread
    int debugMode = 0;
    int apiGetStarted = 0;
    ADSourceItemList itemList;
    std::vector<std::shared_ptr<ADSourceItem>> manualCheckItems;   // guarded by itemList.mutex
    ADCacheList cacheList;                                          // guarded by mutex_
    int videoDayOpenNum = 0;
    std::unordered_map<std::string, std::string> properties;       // guarded by mutex_
    std::once_flag manualCheckOnce;
    bool configReportPending = true;
    std::atomic<int> reloadSeconds{0};
    std::atomic<int> activeStatus{1};
    std::atomic<int> totalSeconds{0};
    std::atomic<bool> bannerOpen{false};
    bool bannerWanted = false;
    std::atomic<int> bannerSeconds{0};
    int splashTime = 2000;
    std::vector<std::string> mBannerAgents;
    std::shared_ptr<ADSourceItem> bannerItem;   // guarded by mutex_

    // Guards the callback slots and maps, openCallbacks, cacheList, bannerItem, properties and
    // the configuration pointer, apiGetUrl and netConfig (shared with the refresh worker); held
    // only to copy or store, never while calling out.
    std::mutex mutex_;
    std::once_flag initOnce_;

private:
    void reportRefusal(const std::string& name, const OpenCallback& callback, AdRefusal why);
    void reloadByPercent(ADPosition* position);
    // closeAd; restoreBanner false when a message ad is about to replace what is shown, so the
    // banner is not brought back only to be taken down again.
    void closePosition(const std::string& name, bool keepBanner, bool restoreBanner);
    void priorityFallback(ADSourceItem* item);
    // Whether the source belongs to the configuration in force (a load posted for an earlier
    // configuration then does nothing).
    bool isCurrentSource(const std::shared_ptr<ADSource>& source);
    void setConfig(std::shared_ptr<ADConfig> config);
    // The refresh worker (forever, on its own detached thread) and the main-thread step that
    // applies the newest reply of the ad-configuration service.
    void adConfigFetchLoop(std::string body);
    void applyNetConfig();
};

// With no platform registered: the manager's policy runs, the platform does nothing.
class ADManagerImplNone : public ADManagerImpl {
public:
    ScreenSize getScreenSize() override { return ScreenSize{640, 1136}; }
    void loadAdSourceOnPlatform(ADSource*) override {}
    void loadAdOnPlatform(ADSourceItem*) override {}
    void openAdOnPlatform(ADSourceItem*, int, int, int, int, int) override {}
    void closeAdOnPlatform(ADSourceItem*) override {}
    void closeAllBanner() override {}
    std::string getSupportAgents() override { return std::string(); }
};

}  // namespace ad
}  // namespace zelto
