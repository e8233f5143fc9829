/*
 * Turns one XML text into ad sources with their placements, ad positions and global limits, and
 * answers lookups on them. createFromXml builds an object and lets parseAdConfigXml walk the
 * children of the root element in document order, handing the two large sections to their own
 * parsers. Placements are sorted as they are inserted, and the lookups rely on this: they scan
 * from the front and take the first match. A lookup that finds nothing gives an empty string or a
 * null pointer. No lock is taken here, so callers that share a configuration between threads must
 * order their own access.
 */
#include "ad/ADConfig.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "core/Lexical.h"
#include "core/ReplyDepth.h"
#include "core/Utils.h"

namespace zelto {
namespace ad {
namespace {

using boost::property_tree::ptree;

// A decimal integer with optional white space around it; anything else is not an integer.
bool parseInt(const std::string& text, int& out) {
    // The range from b to e shrinks from both ends past white space. The casts to unsigned char
    // are needed because the character tests are undefined for negative values.
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return false;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    // A sign without digits is refused. The output is written only on success, so a caller's
    // default survives any failure.
    if (b == e) return false;
    long long value = 0;
    for (size_t i = b; i < e; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
        // The limit is tested after each digit, so a long run of digits cannot overflow the wider
        // type. One past INT_MAX is let through because -2147483648 needs that magnitude; the
        // range test after the sign refuses +2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

const ptree* attributes(const ptree& node) {
    // Boost's XML reader keeps the attributes of an element in a child with this name. The
    // returned pointer leads into the tree and is valid only while the tree lives.
    auto it = node.find("<xmlattr>");
    return it == node.not_found() ? nullptr : &it->second;
}

std::string attr(const ptree* attrs, const char* name) {
    if (!attrs) return std::string();
    auto it = attrs->find(name);
    return it == attrs->not_found() ? std::string() : it->second.data();
}

int intAttr(const ptree* attrs, const char* name) {
    // A missing attribute and one that is not a whole number both read as 0. A priority of "2x"
    // therefore means no priority, not 2.
    int v = 0;
    return parseInt(attr(attrs, name), v) ? v : 0;
}

template <typename Fn>
void forFirstExtraParam(const ptree& node, Fn&& set) {
    // Only the first such element counts, and its parameters are its attributes; later ones are
    // ignored.
    auto it = node.find("extraparam");
    if (it == node.not_found()) return;
    if (const ptree* attrs = attributes(it->second)) {
        for (const auto& a : *attrs) set(a.first, a.second.data());
    }
}

bool servesPosition(const std::string& limitname, const std::string& positionName) {
    // A list without names sets no limit. Otherwise the position must equal one entry in full, so
    // "home" does not match "home2".
    const std::vector<std::string> names = utils::splitString(limitname, ",");
    return names.empty() || std::find(names.begin(), names.end(), positionName) != names.end();
}

}  // namespace

// --- placement ---

std::string ADSource::placement::getValue(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

void ADSource::placement::setValue(const std::string& key, const std::string& value) { params[key] = value; }

ValueMap ADSource::placement::getValueMap() const {
    ValueMap map = params;
    map.emplace("type", type);
    map.emplace("code", code);
    map.emplace("ad_sid", ad_sid);
    return map;
}

// --- source ---

ADSource::ADSource(const std::string& name, const std::string& appid_, const std::string& appkey_)
    : agent(name), appid(appid_), appkey(appkey_), fixagent(name) {
    // One network configured under several names (its plain name and e.g. name + "666") is
    // served by the platform as one network.
    if (!name.empty()) {
        // The configured name stays in fixagent and only agent is shortened: "net666" gives agent
        // "net". The search stops at the first hit, so at most three characters are removed.
        for (const char* suffix : {"666", "777", "888", "999", "555"}) {
            if (name.find(suffix) != std::string::npos) {
                agent = name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string();
                break;
            }
        }
    }
}

void ADSource::insertPlacement(const PlacementPtr& p) {
    if (!p) return;
    // Placements without a priority go to the end, which keeps them in insertion order and behind
    // the prioritised ones of their type. They do not set the flags below.
    if (p->priority <= 0) {
        placements.push_back(p);
        return;
    }
    if (p->type == "banner") hasBannerPriority = true;
    else if (p->type == "plaque") hasPlaquePriority = true;
    else if (p->type == "video") hasVideoPriority = true;
    else if (p->type == "msg") hasMsgPriority = true;
    for (auto it = placements.begin(); it != placements.end(); ++it) {
        const placement& q = **it;
        // The new placement goes before the first one of its type with a larger number or none.
        // With priorities 1, 3, 0 present, a 2 lands before the 3, and another 3 lands between the
        // old 3 and the 0, so equals keep their order. Other types are stepped over.
        if (q.type == p->type && (q.priority > p->priority || q.priority <= 0)) {
            placements.insert(it, p);
            return;
        }
    }
    placements.push_back(p);
}

bool ADSource::havePlacement(const std::string& type) const {
    return std::any_of(placements.begin(), placements.end(), [&](const PlacementPtr& p) { return p->type == type; });
}

ADSource::PlacementPtr ADSource::getPlacement(const std::string& type, const std::string& positionName) const {
    for (const auto& p : placements) {
        // The first match is also the preferred one, because insertPlacement keeps each type in
        // priority order.
        if (p->type == type && servesPosition(p->limitname, positionName)) return p;
    }
    return nullptr;
}

std::vector<ADSource::PlacementPtr> ADSource::getPlacements(const std::string& type) const {
    std::vector<PlacementPtr> out;
    for (const auto& p : placements) {
        if (p->type == type) out.push_back(p);
    }
    return out;
}

ValueMap ADSource::getValueMap() const {
    return ValueMap{{"agent", agent}, {"appid", appid}, {"appkey", appkey}, {"fixagent", fixagent}};
}

bool ADSource::hasPriority(const std::string& type) const {
    if (type == "plaque") return hasPlaquePriority;
    if (type == "video") return hasVideoPriority;
    if (type == "msg") return hasMsgPriority;
    return false;
}

ADSourceList ADSourceList::getSourceList(const std::string& type) const {
    ADSourceList out;
    for (const auto& s : *this) {
        if (s->havePlacement(type)) out.push_back(s);
    }
    return out;
}

ADSourcePtr ADSourceList::geADSource(const std::string& name) const {
    for (const auto& s : *this) {
        // The full configured name is compared, since several sources can share one shortened
        // agent. With duplicates the first wins.
        if (s->fixagent == name) return s;
    }
    return nullptr;
}

// --- position ---

std::string ADPosition::getValue(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

void ADPosition::setValue(const std::string& key, const std::string& value) { params[key] = value; }

void ADPosition::setAgent(const std::string& text) { agents = utils::splitString(text, ","); }

void ADPosition::setAgentPercent(const std::string& text) {
    // Each piece adds exactly one entry, so entries keep the order of the pieces. Unlike setAgent,
    // this appends, and a second call would lengthen the list.
    for (const std::string& piece : utils::splitString(text, ",")) {
        int v = 0;
        lexical::lexical_convert(piece, v);
        agentPercents.push_back(v);
    }
}

ADPositionPtr ADPositionList::getAdPosition(const std::string& name) const {
    for (const auto& p : *this) {
        if (p->name == name) return p;
    }
    return nullptr;
}

// --- configuration ---

std::shared_ptr<ADConfig> ADConfig::createFromXml(const std::string& text) {
    if (text.empty()) return nullptr;
    auto config = std::make_shared<ADConfig>();
    // A document that fails part way leaves a half-filled object, which is dropped here and never
    // reaches the caller.
    if (!config->parseAdConfigXml(text)) return nullptr;
    return config;
}

bool ADConfig::parseAdConfigXml(const std::string& text) {
    if (text.empty()) return false;
    if (!reply::xmlDepthWithin(text)) return false;   // nested past any real configuration
    // The text is kept as received because isConfigEqual falls back to comparing it.
    xmlText = text;
    ptree doc;
    // The reader throws on malformed XML; that becomes a plain false so that callers need no
    // handler.
    try {
        std::istringstream in(text);
        boost::property_tree::read_xml(in, doc);
    } catch (...) {
        return false;
    }
    auto rootIt = doc.find("root");
    if (rootIt == doc.not_found()) return false;
    bool haveSources = false;
    bool havePositions = false;
    struct Scalar {
        const char* name;
        int* field;
    };
    // Each name is tied to the member it fills. A new plain number needs only an entry here; one
    // with a lower bound also needs a case in the loop below.
    const Scalar scalars[] = {{"VideoLimitNum", &VideoLimitNum},       {"PlaqueLimitInterval", &PlaqueLimitInterval},
                              {"SplashLimitInterval", &SplashLimitInterval}, {"BannerUpdateInterval", &BannerUpdateInterval},
                              {"AdOpenLimitInterval", &AdOpenLimitInterval}, {"Debug", &Debug},
                              {"ReloadInterval", &ReloadInterval},     {"update", &update}};
    // Document order matters, since a bad number stops the loop. If Debug holds "x" and stands
    // between the sources and the positions, the positions are never read and the result is false.
    for (const auto& child : rootIt->second) {
        const std::string& name = child.first;
        if (name == "adsources") {
            parseAdSources(child.second);
            haveSources = true;
            continue;
        }
        if (name == "adpositions") {
            parseAdPositions(child.second);
            havePositions = true;
            continue;
        }
        if (name == "md5") {
            if (!child.second.data().empty()) md5 = child.second.data();
            continue;
        }
        const Scalar* scalar = nullptr;
        for (const Scalar& s : scalars) {
            if (name == s.name) scalar = &s;
        }
        if (!scalar) continue;
        int v = 0;
        // A scalar that is not a number ends the reading; what came before decides.
        if (!parseInt(child.second.data(), v)) break;
        // These two intervals are raised to at least 2, so 0 becomes 2 and 5 stays 5.
        if (scalar->field == &PlaqueLimitInterval || scalar->field == &SplashLimitInterval) {
            *scalar->field = std::max(v, 2);
        } else if (scalar->field == &update) {
            // A value below 1 is ignored and the earlier one stays, which is 300 by default.
            if (v >= 1) update = v;
        } else {
            *scalar->field = v;
        }
    }
    // Both sections must have been present, though either may be empty.
    return haveSources && havePositions;
}

bool ADConfig::parseAdSources(const ptree& node) {
    for (const auto& child : node) {
        if (child.first != "adsource") continue;
        const ptree* attrs = attributes(child.second);
        // A source without attributes is skipped together with its placements.
        if (!attrs || attrs->empty()) continue;
        auto source = std::make_shared<ADSource>(attr(attrs, "agent"), attr(attrs, "appid"), attr(attrs, "appkey"));
        adSources.push_back(source);
        for (const auto& pl : child.second) {
            if (pl.first != "placement") continue;
            auto p = std::make_shared<ADSource::placement>();
            const ptree* pa = attributes(pl.second);
            p->type = attr(pa, "type");
            p->code = attr(pa, "code");
            p->ad_sid = attr(pa, "ad_sid");
            p->limitname = attr(pa, "limitname");
            p->priority = intAttr(pa, "priority");
            forFirstExtraParam(pl.second, [&](const std::string& k, const std::string& v) { p->params[k] = v; });
            // Insertion comes last because it sorts by type and priority and sets the flags from
            // them; changing either field later would not move the placement.
            source->insertPlacement(p);
        }
    }
    return true;
}

bool ADConfig::parseAdPositions(const ptree& node) {
    for (const auto& child : node) {
        if (child.first != "adposition") continue;
        const ptree* attrs = attributes(child.second);
        if (!attrs || attrs->empty()) continue;
        auto position = std::make_shared<ADPosition>();
        adPositions.push_back(position);
        position->name = attr(attrs, "name");
        position->type = attr(attrs, "type");
        position->rate = intAttr(attrs, "rate");
        position->delaytime = intAttr(attrs, "delaytime");
        position->delaydays = intAttr(attrs, "delaydays");
        position->delaysecond = intAttr(attrs, "delaysecond");
        position->setAgent(attr(attrs, "agent"));
        // The attribute is spelled this way in the documents that are read, so the key must stay
        // as it is.
        position->setAgentPercent(attr(attrs, "agentpecent"));
        position->showmodel = intAttr(attrs, "showmodel");
        forFirstExtraParam(child.second, [&](const std::string& k, const std::string& v) { position->setValue(k, v); });
    }
    return true;
}

bool ADConfig::isConfigEqual(const ADConfig& other) const {
    // Two empty checksums prove nothing, hence the first test. Differing checksums do not settle
    // it either: identical text still counts as equal.
    if (!md5.empty() && md5 == other.md5) return true;
    return xmlText == other.xmlText;
}

}  // namespace ad
}  // namespace zelto
