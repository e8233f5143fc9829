// The script facade of the device and app identity: each getter asks the kit's configuration at
// the time of the call; the five social and download addresses are always empty here.
#pragma once
#include <cstdint>
#include <string>

namespace jzelto {

class JSysConfig {
public:
    static int getNetState();
    static std::string getExtPath();
    static std::string getWritablePath();
    static std::string getImsi();
    static std::string getImei();
    static std::string getLsn();
    static std::string getMacaddress();
    static std::string getMobile();
    static std::string getMoilemodel();
    static std::string getSystemVersion();
    static std::string getAppid();
    static std::string getPrjid();
    static std::string getMmid();
    static std::string getMmAppid();
    static int getPayTimes();
    static std::string getPackage();
    static std::string getAppName();
    static std::string getAppVersion();
    static std::string getCountry();
    static int getCountryIndex();
    static bool get_app_installed(const std::string& packageName);
    static bool isRoot();
    static std::uint64_t get_ElapsedRealtime();
    static std::string genAppJsonString();
    static std::string getDateString();
    static void setStringToPasterBoard(const std::string& text);
    static std::string getAdvertisingId();
    static std::string getChannel();
    static std::string getWeChatOpenId();
    static std::string getWeChatSecret();
    static std::string getAppDownloadURL();
    static std::string getFbInviteURL();
    static std::string getFbImageURL();
};

}  // namespace jzelto
