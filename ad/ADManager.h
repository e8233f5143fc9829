// The static ad facade of game code and script bindings; every call forwards to the manager.
#pragma once
#include <string>

#include "ad/ADManagerImpl.h"

namespace zelto {
namespace ad {

// It has no fields and only static members, so callers need no object and all of them share the
// one manager behind it.
class ADManager {
public:
    // Starts the manager (once; later calls do nothing) and forwards the app's active state to it.
    static void init();
    static int getBannerType();
    static ScreenSize getScreenSize();
    // Call it after init: the start-up stores type 0 itself and would overwrite a value set
    // earlier.
    static void setBannerType(int type);
    static void setBannerAlignment(BannerVAlignment v, BannerHAlignment h);
    // The callback runs at once, on the calling thread, for the items already in the pool. An
    // empty callback is ignored, so it cannot clear the slot.
    static void setAdStatusChangedCallback(AdStatusChangedCallback callback);
    static void setAddGameCoinCallback(AddGameCoinCallback callback);
    static void setAwakenCallback(AwakenCallback callback);
    // The first callback of a position stays: a second add under the same name is dropped until
    // removeAdReadyChangedCallback frees the name.
    static void addAdReadyChangedCallback(const std::string& positionName, AdReadyChangedCallback callback);
    static void removeAdReadyChangedCallback(const std::string& positionName);
    // Keeps the first listener of a name, as the ready callbacks do; remove it before adding
    // another.
    static void addAdPositionListener(const std::string& positionName, AdPositionListener callback);
    static void removeAdPositionListener(const std::string& positionName);
    static bool isAdTypeExist(const std::string& type);
    static bool isAdReady(const std::string& positionName);
    static bool isAdReady(const std::string& positionName, const std::string& type);
    static bool isAdOpen(const std::string& positionName);
    static bool isAdOpened();
    static void openAd(const std::string& positionName);
    static void openAd(const std::string& positionName, int width, int height, int x, int y);
    static void openAd(const std::string& positionName, OpenCallback callback);
    static void openAd(const std::string& positionName, int openParam);
    static void openAd(const std::string& positionName, int openParam, OpenCallback callback);
    static void closeAd(const std::string& positionName);
    static std::string getAdPositionParam(const std::string& positionName, const std::string& key);
    static int getVideoLimitOpenNum();
    static void setCustomVideoLimitNum(int n);
    static bool isAdBeOpenInLevel(const std::string& positionName, int level);
    static void setActiveStatus(int status);
    static void setMsgColor(int colour);
};

}  // namespace ad
}  // namespace zelto

// C linkage keeps the name unmangled, so code outside C++ can bind to it.
extern "C" void zelto_ad_ADManager_init();
