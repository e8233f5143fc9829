// The process-wide owner of the cross-promotion configurations: the packaged one, the one cached
// by a download of an earlier run and the one downloaded in this run (from the channel value
// "pushUrl"), the daily reset of the icon count, and the exposure reports of icons.
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "services/XYXConfig.h"

namespace zelto {

class FileUtils;
class MMChnl;

class XYXManager {
public:
    static XYXManager* getInstance();   // never null, never destroyed

    // Resets the daily count on a new day; the first call also creates and loads the
    // configurations and listens to the channel switches. Later calls (the script core, the
    // script class and Java all start it) keep what is loaded.
    void init();

    // The remote configuration once loaded, else the cached one once loaded, else the local one;
    // null before init. Configurations live as long as the process, so the pointer stays valid.
    XYXConfig* getConfig();
    XYXConfig* getLocalConfig();
    XYXConfig* getCachedConfig();
    XYXConfig* getRemoteConfig();

    void setStoragePath(const std::string& path);
    void loadLocalConfig(const std::string& name);
    void onMMChnlChanged(MMChnl* channel);
    // Fetches a configuration on a worker; it becomes the remote one on the main thread.
    void downloadRemoteConfig(const std::string& url);
    // Reports one presentation or tap of the icon `name` to `url` on a worker.
    void exposure(const std::string& url, const std::string& name);

    // The text of the first loaded of remote, cached and local; "" when none is loaded.
    std::string getConfigString();

    // The lower-cased file stem of an address or path ("a/b/GameIcon.PNG" gives "gameicon").
    static std::string nameKey(const std::string& name);
    // The report address: "?t=" and the name key, then "&k=" and the project id, appended as they are.
    static std::string exposureUrl(const std::string& url, const std::string& name);
    // The request address of the remote configuration for a "pushUrl" value.
    static std::string remoteConfigUrl(const std::string& pushUrl);

    std::unique_ptr<XYXConfig> localConfig;
    std::unique_ptr<XYXConfig> cachedConfig;
    std::unique_ptr<XYXConfig> remoteConfig;
    FileUtils* fileUtils = nullptr;
    std::string storagePath;
    std::string cachedConfigPath;
    bool inited = false;

private:
    XYXManager();
    void resetDailyCount();
    void loadConfigsLocked(const std::string& name);
    // The downloaded text on the main thread.
    void remoteConfigArrived(XYXConfig& parsed);

    // Guards the three configurations while they are created, loaded and chosen.
    std::mutex mutex_;
};

}  // namespace zelto
