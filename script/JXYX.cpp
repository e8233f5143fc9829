/*
 * Copies the XYXManager configuration into a script object and forwards exposure reports. The item
 * records are split into parallel text lists, so a script reads one item by using the same index
 * in each.
 */
#include "script/JXYX.h"

#include <new>

#include "services/XYXConfig.h"
#include "services/XYXManager.h"

namespace jzelto {

void JXYXManager::init() { zelto::XYXManager::getInstance()->init(); }

JXYXConfig* JXYXManager::getConfig() {
    const zelto::XYXConfig* config = zelto::XYXManager::getInstance()->getConfig();
    if (!config) return nullptr;
    auto* copy = new (std::nothrow) JXYXConfig;
    if (!copy) return nullptr;
    copy->loaded = config->loaded;
    copy->adShowUrl = config->getAdShowUrl();
    copy->adClickUrl = config->getAdClickUrl();
    for (const zelto::XYXItem* item : config->adItems) {
        // A null item still adds an empty text to all six lists, keeping the indexes aligned: with
        // the second of three items null, every list has three entries and "" at index 1.
        copy->iconList.push_back(item ? item->getIcon() : std::string());
        copy->imageList.push_back(item ? item->getImage() : std::string());
        copy->linkUrlList.push_back(item ? item->getLinkUrl() : std::string());
        copy->openList.push_back(item ? item->getOpen() : std::string());
        copy->paramList.push_back(item ? item->getParam() : std::string());
        copy->plist.push_back(item ? item->getPlist() : std::string());
    }
    copy->autorelease();
    return copy;
}

std::vector<std::string> JXYXManager::getGameList() {
    const zelto::XYXConfig* config = zelto::XYXManager::getInstance()->getConfig();
    // Without a configuration this gives an empty list, where getConfig gives null.
    return config ? config->gameList : std::vector<std::string>();
}

void JXYXManager::exposure(std::string url, std::string name) {
    zelto::XYXManager::getInstance()->exposure(url, name);
}

}  // namespace jzelto
