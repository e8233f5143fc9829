/*
 * Answers script questions about the device and app by asking the SysConfig singleton on every
 * call. Nothing is cached here, so two calls in a row may differ if the configuration changed in
 * between. Most methods return the kit's answer as it is; the elapsed time is cast to unsigned,
 * and five getters at the end return a constant empty text without consulting the configuration.
 */
#include "script/JSysConfig.h"

#include "core/SysConfig.h"

namespace jzelto {
namespace {
// The single point of access to the configuration; the pointer is used at once and never stored or
// deleted here.
zelto::SysConfig* config() { return zelto::SysConfig::getInstance(); }
}  // namespace

int JSysConfig::getNetState() { return config()->getNetState(); }
std::string JSysConfig::getExtPath() { return config()->getExtPath(); }
std::string JSysConfig::getWritablePath() { return config()->getWritablePath(); }
std::string JSysConfig::getImsi() { return config()->getImsi(); }
std::string JSysConfig::getImei() { return config()->getImei(); }
std::string JSysConfig::getLsn() { return config()->getLsn(); }
std::string JSysConfig::getMacaddress() { return config()->getMacaddress(); }
std::string JSysConfig::getMobile() { return config()->getMobile(); }
std::string JSysConfig::getMoilemodel() { return config()->getMoilemodel(); }
std::string JSysConfig::getSystemVersion() { return config()->getSystemVersion(); }
std::string JSysConfig::getAppid() { return config()->getAppid(); }
std::string JSysConfig::getPrjid() { return config()->getPrjid(); }
std::string JSysConfig::getMmid() { return config()->getMmid(); }
std::string JSysConfig::getMmAppid() { return config()->getMmAppid(); }
int JSysConfig::getPayTimes() { return config()->getPayTimes(); }
std::string JSysConfig::getPackage() { return config()->getPackage(); }
std::string JSysConfig::getAppName() { return config()->getAppName(); }
std::string JSysConfig::getAppVersion() { return config()->getAppVersion(); }
std::string JSysConfig::getCountry() { return config()->getCountry(); }
int JSysConfig::getCountryIndex() { return config()->getCountryIndex(); }
bool JSysConfig::get_app_installed(const std::string& packageName) { return config()->get_app_installed(packageName); }
bool JSysConfig::isRoot() { return config()->isRoot(); }
// The cast fixes the script-facing type at 64 bits unsigned; a non-negative count keeps its value.
std::uint64_t JSysConfig::get_ElapsedRealtime() { return static_cast<std::uint64_t>(config()->get_ElapsedRealtime()); }
std::string JSysConfig::genAppJsonString() { return config()->genAppJsonString(); }
std::string JSysConfig::getDateString() { return config()->getDateString(); }
// Unlike the getters around it, this one hands a text to the kit and reports no result back.
void JSysConfig::setStringToPasterBoard(const std::string& text) { config()->setStringToPasterBoard(text); }
std::string JSysConfig::getAdvertisingId() { return config()->getAdvertisingId(); }
std::string JSysConfig::getChannel() { return config()->getChannel(); }
// From here on the answers are fixed, so a script has to treat an empty text as not available.
std::string JSysConfig::getWeChatOpenId() { return std::string(); }
std::string JSysConfig::getWeChatSecret() { return std::string(); }
std::string JSysConfig::getAppDownloadURL() { return std::string(); }
std::string JSysConfig::getFbInviteURL() { return std::string(); }
std::string JSysConfig::getFbImageURL() { return std::string(); }

}  // namespace jzelto
