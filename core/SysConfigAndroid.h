// Identity on the phone: the app's Java class com/google/extra/platform/Utils, the packaged
// "ConfigZelto.xml" and "feedata.xml", and the system properties.
#pragma once
#include <jni.h>

#include "core/SysConfig.h"

namespace zelto {

class SysConfigAndroid : public SysConfig {
public:
    SysConfigAndroid();
    ~SysConfigAndroid() override;

    // Runs its Java part until that completes once; an early return (no Java environment, no
    // class) leaves the values empty and a later call tries again.
    void init() override;
    int getNetState() override;
    bool get_app_installed(const std::string& packageName) override;
    bool isRoot() override;
    std::int64_t get_ElapsedRealtime() override;
    void setStringToPasterBoard(const std::string& text) override;
    std::string getAdvertisingId() override;
    int getOrganicType() override;

    // Kept for the process: the class and the live getters' method ids.
    static jclass jclass_utils;
    static jmethodID jmethodID_get_netState;
    static jmethodID jmethodID_get_app_installed;
    static jmethodID jmethodID_getOrganicType;
};

}  // namespace zelto
