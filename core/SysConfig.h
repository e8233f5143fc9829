// Who the kit is and where it runs: the app's identifiers from its Java side, the device's
// identifiers and system versions, the app's package, name and version, the country, the storage
// paths and a few live questions. Filled once at creation (zelto::SysConfigAndroid on the phone);
// afterwards the getters return cached text and may be called from any thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace zelto {

class SysConfig {
public:
    static SysConfig* getInstance();
    virtual ~SysConfig();

    virtual void init();   // reads "ConfigZelto.xml" (supported games)
    virtual int getNetState() = 0;   // 0 no network, 1 to 4 connected
    virtual std::string getExtPath();
    virtual std::string getWritablePath();
    virtual std::string getUUID();
    virtual std::string getImsi();
    virtual std::string getImei();
    virtual std::string getLsn();
    virtual std::string getMacaddress();
    virtual std::string getMobile();
    virtual std::string getMoilemodel();
    virtual std::string getSystemVersion();
    virtual std::string getOSVersion();
    virtual std::string getAppid();
    virtual std::string getAppkey();
    virtual std::string getPrjid();
    virtual std::string getMmid();
    virtual std::string getMmAppid();
    virtual int getPayTimes();
    virtual std::string getPackage();
    virtual std::string getAppName();
    virtual std::string getAppVersion();
    virtual std::string getCountry();
    virtual std::string getDeviceType();   // "2" on a pad, else "1"
    virtual int getCountryIndex();
    virtual bool get_app_installed(const std::string& packageName);
    virtual bool isRoot();
    virtual std::int64_t get_ElapsedRealtime() = 0;
    // The app's identity as a JSON object; resets the pay times to 0.
    virtual std::string genAppJsonString();
    virtual void setStringToPasterBoard(const std::string& text);
    virtual std::string getAdvertisingId();
    virtual int getOrganicType();

    std::string getSupportGames();
    std::string getChannel();
    std::string getDateString();   // local time now, "YYYYMMDDhhmmss"
    int initCountryIndex();        // 2k + 1 for the k-th known code, else 13 ("CN")

protected:
    SysConfig();

    bool m_initialised = false;
    std::string m_extPath;
    std::string m_writablePath;
    std::string m_uuid;
    std::string m_imsi;
    std::string m_imei;
    std::string m_lsn;
    std::string m_macaddress;
    std::string m_mobile;
    std::string m_mobileModel;
    std::string m_systemVersion;
    std::string m_appid;
    std::string m_appkey;
    std::string m_prjid;
    std::string m_mmid;
    std::string m_mmAppid;
    std::string m_channel;
    std::string m_package;
    std::string m_appName;
    std::string m_appVersion;
    std::string m_osVersion;
    // The three values that change after creation, possibly on worker threads.
    std::atomic<int> m_payTimes{0};
    std::atomic<int> m_organicType{-1};
    std::string m_country;
    std::string m_deviceType;
    std::string m_supportGames;
    std::atomic<int> m_countryIndex{-1};
};

}  // namespace zelto
