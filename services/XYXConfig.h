// Cross-promotion configuration: the promoted items (icons that open a picture, a web page, a mini
// program, the market or a download), the positions where icons may appear, the game list, free
// extra parameters (the two report addresses among them) and the daily gate on created icons.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace zelto {

// One promoted item: a bag of text attributes, filled once by the reader.
class XYXItem {
public:
    std::string getValue(const std::string& key) const;
    // A key already present keeps its first value.
    void setValue(const std::string& key, const std::string& value);

    std::string getIcon() const { return getValue("icon"); }
    std::string getImage() const { return getValue("image"); }
    std::string getLinkUrl() const { return getValue("linkUrl"); }
    std::string getOpen() const { return getValue("open"); }
    std::string getParam() const { return getValue("param"); }
    std::string getPlist() const { return getValue("plist"); }
    std::string getAtlas() const { return getValue("atlas"); }
    // 1 frame animation ("plist"), 2 atlas (shown blank), 3 video (icon ends in ".mp4"), 0 picture.
    int getType() const;

private:
    std::unordered_map<std::string, std::string> values_;
};

class XYXConfig {
public:
    XYXConfig() = default;
    ~XYXConfig();
    XYXConfig(const XYXConfig&) = delete;
    XYXConfig& operator=(const XYXConfig&) = delete;

    // Reads the file once (archives first, then the file system); true once loaded.
    bool loadFile(const std::string& name);
    // The same from a text already in memory (a downloaded reply).
    bool loadData(const std::string& text);
    // Takes over what another configuration read (parsed on a worker), when this one has not
    // loaded yet; this object stays the one handed out.
    void adopt(XYXConfig& other);

    bool isPositionEnabled(const std::string& name) const;
    std::string getData() const { return data; }
    std::string getExtraParam(const std::string& key) const;
    std::string getAdShowUrl() const { return getExtraParam("adShow"); }
    std::string getAdClickUrl() const { return getExtraParam("adClick"); }
    // The daily gate: false once "showTimes" icons were created today; each true result counts.
    bool checkAndShowIcon();

    bool loaded = false;
    std::vector<XYXItem*> adItems;      // owned
    std::vector<XYXItem*> videoItems;   // owned
    std::vector<std::string> gameList;
    std::unordered_map<std::string, std::string> extraParams;
    std::string data;
    std::vector<std::string> adPositions;
};

}  // namespace zelto
