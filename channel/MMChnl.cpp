/*
 * Turns an XML document of channel switches into a map of trimmed texts and a set of typed
 * members, and answers lookups from the map. initParam checks and parses the text, then
 * initWithElement fills the map, tests "resultCode" and copies known keys into the members. The
 * local set runs this on the packaged document first and, unless that one is marked final, on the
 * stored one after it, so the later document overrides the earlier.
 */
#include "channel/MMChnl.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/ReplyDepth.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/SysConfig.h"

namespace zelto {
namespace {

using boost::property_tree::ptree;

const char* kTag = "MMChannelLog";

// A missing key keeps the member's current value, but a present one that is not a number sets 0:
// an empty "ad" element turns the default 1 into 0.
void readInt(const std::map<std::string, std::string>& values, const char* key, std::int32_t& member) {
    auto it = values.find(key);
    if (it != values.end()) member = std::atoi(it->second.c_str());
}

void readText(const std::map<std::string, std::string>& values, const char* key, std::string& member) {
    auto it = values.find(key);
    if (it != values.end()) member = it->second;
}

}  // namespace

bool MMChnl::initParam(const std::string& text) {
    if (text.empty()) return false;
    ptree doc;
    // The reader recurses once per level: a reply nested past any real one is unreadable.
    bool parsed = reply::xmlDepthWithin(text);
    try {
        std::istringstream in(text);
        if (parsed) boost::property_tree::read_xml(in, doc, boost::property_tree::xml_parser::no_comments);
    } catch (const boost::property_tree::ptree_error&) {
        parsed = false;
    }
    bool accepted = false;
    if (parsed) {
        if (auto response = doc.get_child_optional("response")) {
            // Cleared only once a "response" is found, so an unreadable document costs no values.
            // The typed members are not reset: a key the new document lacks keeps its earlier
            // member value.
            m_mmchnlValues.clear();
            accepted = initWithElement(&*response);
        }
    }
    m_mmchnl = text;
    return accepted;
}

bool MMChnl::initWithElement(void* element) {
    const ptree& response = *static_cast<const ptree*>(element);
    for (const auto& child : response) {
        if (child.first == "<xmlattr>") continue;   // attributes of "response", not keys
        // Trimming removes the line breaks and indentation around a value, which the exact
        // comparison with "1" in getRedPacket depends on. When a key occurs twice, the last one
        // stays.
        m_mmchnlValues[child.first] = boost::algorithm::trim_copy(child.second.data());
    }
    auto result = m_mmchnlValues.find("resultCode");
    if (result != m_mmchnlValues.end()) {
        const int code = std::atoi(result->second.c_str());
        // A missing or zero code counts as success. On any other code the map already holds this
        // document's keys, while the typed members keep their old values.
        if (code != 0) {
            log2(kTag, "init MMChnlNet Fail, resultCode = %d", code);
            return false;
        }
    }
    const auto& v = m_mmchnlValues;
    readInt(v, "mm", mm);
    readInt(v, "tavo", tavo);
    readInt(v, "more", more);
    readInt(v, "gift", gift);
    readInt(v, "audit", audit);
    readText(v, "headline", headline);
    readText(v, "bonus", bonus);
    readText(v, "activity", activity);
    readInt(v, "wxshare", wxshare);
    auto ts = v.find("timestamp");
    if (ts != v.end()) timestamp = std::atoll(ts->second.c_str());
    readText(v, "timesegment", timesegment);
    readText(v, "giftSequence", giftSequence);
    readText(v, "adSequence", adSequence);
    readInt(v, "giftDelay", giftDelay);
    readInt(v, "freeBtn", freeBtn);
    readInt(v, "lottery", lottery);
    readInt(v, "wxpay", wxpay);
    readInt(v, "wxred", wxred);
    readInt(v, "ad", ad);
    readText(v, "apiGet", apiGet);
    readText(v, "apiResp", apiResp);
    return true;
}

const char* MMChnl::getValueForKey(const char* key) const {
    if (!key) return nullptr;
    // Tested before the map, so an element named "redpacket" in the document is never returned.
    if (std::strcmp(key, "redpacket") == 0) return getRedPacket();
    auto it = m_mmchnlValues.find(key);
    return it == m_mmchnlValues.end() ? nullptr : it->second.c_str();
}

const char* MMChnl::getRedPacket() const {
    auto cash = m_mmchnlValues.find("cash");
    // Compares text, so "01" does not count as on. With "cash" at "1", a missing "organicType"
    // gives "1", while "organicType" at "1" leaves the answer to SysConfig.
    if (cash == m_mmchnlValues.end() || cash->second != "1") return "0";
    auto organic = m_mmchnlValues.find("organicType");
    if (organic == m_mmchnlValues.end() || organic->second != "1") return "1";
    return SysConfig::getInstance()->getOrganicType() == 1 ? "1" : "0";
}

bool MMChnlLocal::genMMChnl() {
    if (inited) return true;
    const std::string packaged = FileUtils::getInstance()->getFileData("MMChnl.xml");
    if (!packaged.empty() && initParam(packaged)) {
        inited = true;
        const char* debugValue = getValueForKey("Debug");
        if (debugValue && std::atoi(debugValue) == 1) return true;   // a final packaged set
    }
    // Reached when the packaged set is absent, refused or not marked with Debug 1. If nothing is
    // stored, a packaged set that was accepted stays in use.
    const std::string stored = Preferences::getInstance()->getValue<std::string>("MMChnl", "");
    if (initParam(stored)) {
        inited = true;
        return true;
    }
    return false;
}

// The text is stored without being parsed; whether it is accepted shows only when genMMChnl reads
// it back.
void MMChnlLocal::saveMMChnlToFile(const std::string& text) {
    Preferences* prefs = Preferences::getInstance();
    prefs->setValue<std::string>("MMChnl", text);
    prefs->flush();
}

}  // namespace zelto
