// The script facade of cross-promotion: a value copy of the configuration in effect, its items
// as six parallel lists, and the manager.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace jzelto {

class JXYXConfig : public engine::Ref {
public:
    JXYXConfig() = default;
    bool getLoaded() const { return loaded; }
    std::string getAdShowUrl() const { return adShowUrl; }
    std::string getAdClickUrl() const { return adClickUrl; }
    const std::vector<std::string>& getIconList() const { return iconList; }
    const std::vector<std::string>& getImageList() const { return imageList; }
    const std::vector<std::string>& getLinkUrlList() const { return linkUrlList; }
    const std::vector<std::string>& getOpenList() const { return openList; }
    const std::vector<std::string>& getParamList() const { return paramList; }
    const std::vector<std::string>& getPList() const { return plist; }

    bool loaded = false;
    std::string adShowUrl;
    std::string adClickUrl;
    // Entry i of every list belongs to the i-th promoted item ("adlist"), in document order.
    std::vector<std::string> iconList;
    std::vector<std::string> imageList;
    std::vector<std::string> linkUrlList;
    std::vector<std::string> openList;
    std::vector<std::string> paramList;
    std::vector<std::string> plist;
};

class JXYXManager {
public:
    static void init();
    // A new copy of the configuration in effect, autoreleased; null before the manager's init.
    static JXYXConfig* getConfig();
    static std::vector<std::string> getGameList();   // empty when there is no configuration
    static void exposure(std::string url, std::string name);
};

}  // namespace jzelto
