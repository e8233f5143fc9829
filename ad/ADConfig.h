// The ad configuration: the ad networks the app has accounts with (sources), the ad units each
// serves (placements), the game's named ad positions with their opening rules, and the global
// limits. Built once from one XML document; afterwards only VideoLimitNum changes (the custom
// video limit). Every record is shared, so items and lists keep what they use alive on their own.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

namespace zelto {
namespace ad {

using ValueMap = std::unordered_map<std::string, std::string>;

class ADSource {
public:
    class placement {
    public:
        placement() = default;
        std::string getValue(const std::string& key) const;   // extra parameter, "" when none
        void setValue(const std::string& key, const std::string& value);
        // The extra parameters, then "type", "code" and "ad_sid" where not already present.
        ValueMap getValueMap() const;

        std::string type;
        std::string code;
        std::string limitname;   // "" or position names joined by ","
        ValueMap params;
        std::string ad_sid;
        int priority = 0;        // 0: none; 1 and up: lower is preferred within its type
    };
    using PlacementPtr = std::shared_ptr<placement>;

    ADSource() = default;
    ADSource(const std::string& name, const std::string& appid, const std::string& appkey);

    // Within one type: prioritised placements first in ascending priority, then the others, each
    // in insertion order; types keep their relative insertion order.
    void insertPlacement(const PlacementPtr& p);
    bool havePlacement(const std::string& type) const;
    // The first placement of that type whose limitname is empty or names the position.
    PlacementPtr getPlacement(const std::string& type, const std::string& positionName) const;
    std::vector<PlacementPtr> getPlacements(const std::string& type) const;
    // "agent", "appid", "appkey", "fixagent": what the platform's ad layer receives.
    ValueMap getValueMap() const;
    // Whether the source has a placement of priority 1 or more of "plaque", "video" or "msg".
    bool hasPriority(const std::string& type) const;

    std::string agent;      // fixagent less a "666"-style suffix: the network the platform knows
    std::string appid;
    std::string appkey;
    std::string fixagent;   // the configured name; sources are looked up by it
    std::vector<PlacementPtr> placements;
    bool hasBannerPriority = false;
    bool hasPlaquePriority = false;
    bool hasVideoPriority = false;
    bool hasMsgPriority = false;
};
using ADSourcePtr = std::shared_ptr<ADSource>;

class ADSourceList : public std::vector<ADSourcePtr> {
public:
    ADSourceList getSourceList(const std::string& type) const;   // sources with a placement of it
    ADSourcePtr geADSource(const std::string& name) const;       // by fixagent
};

class ADPosition {
public:
    ADPosition() = default;
    std::string getValue(const std::string& key) const;
    void setValue(const std::string& key, const std::string& value);
    void setAgent(const std::string& text);          // split at ","
    void setAgentPercent(const std::string& text);   // split at ",", each piece atoi'd, appended

    std::string name;
    std::string type;
    int showmodel = 0;     // 1: agents by descending percent; otherwise a weighted draw
    int rate = 0;          // percent of requests let through
    int delaytime = 0;     // seconds after the manager started
    int delaydays = 0;     // days of use
    int delaysecond = 0;   // seconds of play time
    std::vector<std::string> agents;
    std::vector<int> agentPercents;
    ValueMap params;
};
using ADPositionPtr = std::shared_ptr<ADPosition>;

class ADPositionList : public std::vector<ADPositionPtr> {
public:
    ADPositionPtr getAdPosition(const std::string& name) const;
};

class ADConfig {
public:
    // Null for an empty text or a document that is not a valid configuration.
    static std::shared_ptr<ADConfig> createFromXml(const std::string& text);

    bool parseAdConfigXml(const std::string& text);
    bool parseAdSources(const boost::property_tree::ptree& node);
    bool parseAdPositions(const boost::property_tree::ptree& node);
    // Same non-empty md5, or else the same document text.
    bool isConfigEqual(const ADConfig& other) const;

    std::string xmlText;
    ADSourceList adSources;
    ADPositionList adPositions;
    int VideoLimitNum = -1;
    int Debug = 0;
    int update = 300;
    int clickLimitNum = 0;
    int PlaqueLimitInterval = 2;
    int SplashLimitInterval = 2;
    int BannerUpdateInterval = 0;
    int ReloadInterval = -1;
    int AdOpenLimitInterval = 0;
    std::string md5;
};
using ADConfigPtr = std::shared_ptr<ADConfig>;

}  // namespace ad
}  // namespace zelto
