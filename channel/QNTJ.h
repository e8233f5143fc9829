// Ad statistics: ad configuration and ad status reports to the data service (each one GET with a
// Base64 query, sent on a worker of its own), numbered analytics events forwarded to the Java
// analytics bridge, and ad shows forwarded to the Java data bridge.
#pragma once
#include <string>

namespace zelto {

class QNTJ {
public:
    // The singleton (its Android form), created once; never null, never destroyed.
    static QNTJ* getInstance();

    virtual ~QNTJ() = default;
    virtual void init() {}
    virtual void dataEyeShow(std::string adSid, std::string adPos, std::string adType, std::string param) = 0;
    virtual void fbClicked() = 0;
    virtual void umengAdReport(std::string key) { (void)key; }
    // The event keys of a code: 0 "ad_cfg_req_old", 1 "ad_cfg_get_old", 2 both "ad_cfg_req_*",
    // 3 both "ad_cfg_get_*", 4 "pv_sdk_init", 5 "pv_mmc_req", 6 "pv_mmc_get",
    // 7 "pv_mmc_get_fail", 8 "pv_mmc_parse_success"; any other code sends nothing.
    virtual void umengAdReport(int code);

    // "/admsg/postpoint/v1" of the data service with pid, lsn, imei and the post type.
    void adConfigReport(int postType);
    void splashReport();   // adConfigReport(1)
    // type -1 "selfShowpost", 0 "reqpost", 1 "showpost" (forwards dataEyeShow first),
    // 2 "clickpost" (calls fbClicked); sent only for the ad types "plaque" and "video".
    void adStatusReport(std::string adSid, std::string adPos, int type, int flag, std::string adType,
                        std::string param);
    // Sends the address on a detached worker: up to 5 GETs, spaced 1, 2, 4 and 8 s, until a 200.
    void getReport(std::string url);
    void adStatusReportDelay() {}
};

class QNTJAndroid : public QNTJ {
public:
    using QNTJ::umengAdReport;
    // Looks up "com/libTJ/DataTJManagerNative".adShowTJ and "com/libZelto/ZeltoUmengTJ".event.
    void init() override;
    void dataEyeShow(std::string adSid, std::string adPos, std::string adType, std::string param) override;
    void fbClicked() override {}
    void umengAdReport(std::string key) override;
};

// The kit's in-app review entry; there is nothing to show on this platform.
class InAppAppraise {
public:
    static bool startAppraise() { return true; }
    static bool startComment() { return true; }
};

}  // namespace zelto
