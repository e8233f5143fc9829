// The social bridge's static facade over the Java side's social platforms
// (com/libSocial/SocialManagerNative). Type 1 is WeChat.
#pragma once
#include <string>

namespace zelto {
namespace social {

class SocialManager {
public:
    static void init();
    // Whether the social platform of that type can be used on this device; false without Java.
    static bool isSupportSocialAgent(int type);
    // Opens the mini program with that id and path in the platform's app.
    static void launchMiniProgram(int type, const std::string& programId, const std::string& path);
};

class SocialManagerImpl {
public:
    // Created once, under a once-flag, as the Android implementation; lives for the process.
    static SocialManagerImpl* getInstance();
    virtual ~SocialManagerImpl();

    virtual void init() {}
    virtual bool isSupportSocialAgent(int) { return false; }
    virtual void launchMiniProgram(int, const std::string&, const std::string&) {}

protected:
    SocialManagerImpl() = default;
};

class SocialManagerImplAndroid : public SocialManagerImpl {
public:
    void init() override;
    bool isSupportSocialAgent(int type) override;
    void launchMiniProgram(int type, const std::string& programId, const std::string& path) override;
};

}  // namespace social
}  // namespace zelto
