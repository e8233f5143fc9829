/*
 * Turns a configuration XML text into item lists, position names, a game list and extra
 * parameters, and answers lookups on them. loadFile fetches the text and passes it to loadData,
 * which does all the parsing; adopt instead takes over the result of another object, so parsing
 * can run on one thread and the hand-over on another. The loaded flag ties them together: once it
 * is set, later loads and adoptions change nothing. checkAndShowIcon also depends on a counter in
 * Preferences that XYXManager zeroes on a new day.
 */
#include "services/XYXConfig.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "core/ReplyDepth.h"
#include "core/FileUtils.h"
#include "core/Preferences.h"
#include "core/Utils.h"

namespace zelto {

namespace {

using boost::property_tree::ptree;

const char* const kItemKeys[] = {"icon", "image", "linkUrl", "open", "param", "plist", "atlas", "json"};

// Element children only: the reader keeps attributes, comments and mixed text under "<...>" keys.
bool isElement(const std::string& key) { return !key.empty() && key[0] != '<'; }

// An element without attributes makes no item.
XYXItem* makeItem(const ptree& element) {
    auto attributes = element.get_child_optional("<xmlattr>");
    if (!attributes || attributes->empty()) return nullptr;
    auto* item = new XYXItem;
    for (const char* key : kItemKeys) {
        const std::string value = attributes->get<std::string>(key, "");
        // Empty attributes are not stored; getValue gives "" for them either way.
        if (!value.empty()) item->setValue(key, value);
    }
    return item;
}

}  // namespace

std::string XYXItem::getValue(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void XYXItem::setValue(const std::string& key, const std::string& value) { values_.emplace(key, value); }

int XYXItem::getType() const {
    // The order decides when several are set: an item with both a plist and an ".mp4" icon is type
    // 1.
    if (!getPlist().empty()) return 1;
    if (!getAtlas().empty()) return 2;
    const std::string icon = getIcon();
    // At least one character must precede the suffix: "a.mp4" has size 5, is compared from index 1
    // and gives 3, while ".mp4" alone gives 0. The match is case-sensitive.
    if (icon.size() >= 5 && icon.compare(icon.size() - 4, 4, ".mp4") == 0) return 3;
    return 0;
}

XYXConfig::~XYXConfig() {
    for (XYXItem* item : adItems) delete item;
    for (XYXItem* item : videoItems) delete item;
}

bool XYXConfig::loadFile(const std::string& name) {
    if (loaded) return true;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    return loadData(files->getFileData(path.empty() ? name : path));
}

bool XYXConfig::loadData(const std::string& text) {
    if (loaded) return true;
    data = text;
    // The depth check runs before read_xml, whose parser recurses into nested elements and could
    // exhaust the stack.
    if (text.empty() || !reply::xmlDepthWithin(text)) return false;   // nested past any real reply
    ptree doc;
    try {
        std::istringstream in(text);
        boost::property_tree::read_xml(in, doc, boost::property_tree::xml_parser::no_comments);
    } catch (const boost::property_tree::ptree_error&) {
        return false;
    }
    auto root = doc.get_child_optional("root");
    if (!root) return false;
    // From here the load counts as successful: a root without sections still gives a loaded, empty
    // configuration.
    loaded = true;

    if (auto adlist = root->get_child_optional("adlist")) {
        for (const auto& child : *adlist)
            if (child.first == "ad")
                if (XYXItem* item = makeItem(child.second)) adItems.push_back(item);
        if (auto videolist = root->get_child_optional("videolist"))
            for (const auto& child : *videolist)
                if (isElement(child.first))
                    if (XYXItem* item = makeItem(child.second)) videoItems.push_back(item);
    }
    if (auto positions = root->get_child_optional("adpositions")) {
        for (const auto& child : *positions) {
            if (!isElement(child.first)) continue;
            auto attributes = child.second.get_child_optional("<xmlattr>");
            if (!attributes || attributes->empty()) continue;
            const std::string name = attributes->get<std::string>("name", "");
            if (!name.empty()) adPositions.push_back(name);
        }
    }
    if (auto games = root->get_child_optional("gamelist")) gameList = utils::splitString(games->data(), ",");
    // A repeated element name keeps its last text here, unlike XYXItem::setValue, which keeps the
    // first.
    if (auto extra = root->get_child_optional("extraparam"))
        for (const auto& child : *extra)
            if (isElement(child.first)) extraParams[child.first] = child.second.data();
    return loaded;
}

void XYXConfig::adopt(XYXConfig& other) {
    if (loaded || !other.loaded) return;
    // Swapping moves the item pointers instead of copying them, so each item still has one owner
    // to delete it.
    adItems.swap(other.adItems);
    videoItems.swap(other.videoItems);
    gameList.swap(other.gameList);
    extraParams.swap(other.extraParams);
    data.swap(other.data);
    adPositions.swap(other.adPositions);
    loaded = true;
}

bool XYXConfig::isPositionEnabled(const std::string& name) const {
    return std::find(adPositions.begin(), adPositions.end(), name) != adPositions.end();
}

std::string XYXConfig::getExtraParam(const std::string& key) const {
    auto it = extraParams.find(key);
    return it == extraParams.end() ? std::string() : it->second;
}

bool XYXConfig::checkAndShowIcon() {
    const std::string limit = getExtraParam("showTimes");
    // No limit applies, so the counter is left untouched.
    if (limit.empty() || limit == "-1") return true;
    Preferences* prefs = Preferences::getInstance();
    const int count = prefs->getValue<int>("XYX_ShowTimes", 0);
    // With "showTimes" at "2", counts 0 and 1 pass and store 1 and 2, and count 2 is refused. Text
    // that does not start with a number reads as 0 and refuses every icon.
    if (count >= std::atoi(limit.c_str())) return false;
    prefs->setValue<int>("XYX_ShowTimes", count + 1);
    prefs->flush();
    return true;
}

}  // namespace zelto
