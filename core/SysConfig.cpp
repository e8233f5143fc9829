/*
 * Holds the platform-neutral half of the configuration: it hands out cached identity values, reads
 * the supported games from an XML file, turns the country into a number and writes the app's
 * identity as JSON. The string getters return copies of members taken without a lock, so those
 * members must be filled before other threads start reading. The country index is worked out on
 * first request and then kept. The JSON is built through the virtual getters, so a subclass that
 * overrides one also changes what is written.
 */
#include "core/SysConfig.h"

#include <cstring>
#include <ctime>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/FileUtils.h"
#include "platform/clock.h"

namespace zelto {
namespace {

// A JSON string literal (quotes included) of text, so that no value can end its string early.
std::string jsonString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The explicit length keeps a NUL inside the text from cutting it short. The writer adds the
    // quotes and escapes what needs it, so a"b becomes "a\"b".
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The position of a code decides its index, so inserting or reordering entries renumbers the
// countries after them; append new codes at the end.
const char* const kCountries[] = {"US", "CA", "MX", "AU", "NZ", "JP", "CN", "SG", "HK", "TW", "ID", "IN", "RU",
                                  "TR", "IL", "ZA", "SA", "AE", "GB", "DK", "SE", "CH", "NO", "LU", "MT", "CY",
                                  "DE", "FR", "AT", "BG", "EE", "SK", "BE", "CZ", "LV", "LT", "NL", "ES", "IT",
                                  "SI", "GR", "IE", "PL", "PT", "FI", "RO", "HU", "KR", "TH", "IS", "HR", "AL"};

}  // namespace

SysConfig::SysConfig() = default;
SysConfig::~SysConfig() = default;

void SysConfig::init() {
    const std::string data = FileUtils::getInstance()->getFileData("ConfigZelto.xml");
    // With no data, the supported games keep the value they had.
    if (data.empty()) return;
    try {
        namespace pt = boost::property_tree;
        std::istringstream in(data);
        pt::ptree doc;
        pt::read_xml(in, doc);
        // An absent element is no error and also leaves the old value, whereas XML that does not
        // parse throws and ends in the catch below, which empties it.
        auto games = doc.get_child_optional("ConfigZelto.SupportGames");
        if (games) m_supportGames = games->data();
    } catch (...) {
        m_supportGames.clear();
    }
}

std::string SysConfig::getExtPath() { return m_extPath; }
std::string SysConfig::getWritablePath() { return m_writablePath; }
std::string SysConfig::getUUID() { return m_uuid; }
std::string SysConfig::getImsi() { return m_imsi; }
std::string SysConfig::getImei() { return m_imei; }
std::string SysConfig::getLsn() { return m_lsn; }
std::string SysConfig::getMacaddress() { return m_macaddress; }
std::string SysConfig::getMobile() { return m_mobile; }
std::string SysConfig::getMoilemodel() { return m_mobileModel; }
std::string SysConfig::getSystemVersion() { return m_systemVersion; }
std::string SysConfig::getOSVersion() { return m_osVersion; }
std::string SysConfig::getAppid() { return m_appid; }
std::string SysConfig::getAppkey() { return m_appkey; }
std::string SysConfig::getPrjid() { return m_prjid; }
std::string SysConfig::getMmid() { return m_mmid; }
std::string SysConfig::getMmAppid() { return m_mmAppid; }
int SysConfig::getPayTimes() { return m_payTimes.load(); }
std::string SysConfig::getPackage() { return m_package; }
std::string SysConfig::getAppName() { return m_appName; }
std::string SysConfig::getAppVersion() { return m_appVersion; }
std::string SysConfig::getCountry() { return m_country; }
std::string SysConfig::getDeviceType() { return m_deviceType; }
std::string SysConfig::getSupportGames() { return m_supportGames; }
std::string SysConfig::getChannel() { return m_channel; }

int SysConfig::getCountryIndex() {
    // -1 marks "not worked out yet" and cannot clash with a result, as those are all positive.
    // Threads racing here merely repeat the same lookup. Once stored, the index does not follow a
    // later change of country.
    if (m_countryIndex.load() == -1) m_countryIndex.store(initCountryIndex());
    return m_countryIndex.load();
}

int SysConfig::initCountryIndex() {
    const std::string country = getCountry();
    const int count = static_cast<int>(sizeof kCountries / sizeof kCountries[0]);
    // The match is exact, letter case included: "US" at k = 0 gives 1, "JP" at k = 5 gives 11,
    // while "us" or an empty country falls through to 13.
    for (int k = 0; k < count; ++k)
        if (country == kCountries[k]) return 2 * k + 1;
    return 13;
}

bool SysConfig::get_app_installed(const std::string&) { return true; }
bool SysConfig::isRoot() { return false; }
void SysConfig::setStringToPasterBoard(const std::string&) {}
std::string SysConfig::getAdvertisingId() { return std::string(); }
int SysConfig::getOrganicType() { return m_organicType.load(); }

std::string SysConfig::genAppJsonString() {
    const std::pair<const char*, std::string> members[] = {
        {"lsn", getLsn()},          {"imsi", getImsi()},     {"mobile", getMobile()},
        {"tavoPrjId", getPrjid()},  {"tavoAppId", getAppid()}, {"tavoAppKey", getAppkey()},
        {"mmChannel", getMmid()},   {"version", getAppVersion()}, {"packageName", getPackage()},
    };
    std::string json = "{";
    bool first = true;
    for (const auto& member : members) {
        if (!first) json += ",";
        first = false;
        json += jsonString(member.first);
        json += " : ";
        json += jsonString(member.second);
    }
    json += "}";
    // The pay count is not among the members written above, so a caller that needs it must read
    // getPayTimes() first.
    m_payTimes.store(0);
    return json;
}

std::string SysConfig::getDateString() {
    std::tm now = platform::clock::localNow();
    char buffer[32] = {0};
    // Every field is zero-padded, so 09:07:03 ends the text as 090703; a four-digit year makes 14
    // characters, well within the buffer.
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &now);
    return buffer;
}

}  // namespace zelto
