// The push bridge's static facade over the Java side's push service (com/libPH/PHManagetNative).
#pragma once
#include <map>
#include <set>
#include <string>

namespace zelto {
namespace push {

class PushManager {
public:
    static void init(bool flag);
    static void setDisplayNotificationNumber(int count);
    static void addTag(const std::set<std::string>& tags);
    static void removeTag(const std::set<std::string>& tags);
    static void resetTag();
    static void addAlias(const std::string& alias, int type);
    // Empty on this platform.
    static std::map<std::string, std::string> getPushInfomations();
};

class PushManagerImpl {
public:
    // Created once, under a once-flag, as the Android implementation; lives for the process.
    static PushManagerImpl* getInstance();
    virtual ~PushManagerImpl();

    virtual void init(bool) {}
    virtual void setDisplayNotificationNumber(int) {}
    virtual void addTag(const std::set<std::string>&) {}
    virtual void removeTag(const std::set<std::string>&) {}
    virtual void resetTag() {}
    virtual void addAlias(const std::string&, int) {}
    virtual std::map<std::string, std::string> getPushInfomations() { return {}; }

protected:
    PushManagerImpl() = default;
};

class PushManagerImplAndroid : public PushManagerImpl {
public:
    void init(bool flag) override;
    void setDisplayNotificationNumber(int count) override;
    void addTag(const std::set<std::string>& tags) override;
    void removeTag(const std::set<std::string>& tags) override;
    void resetTag() override;
    void addAlias(const std::string& alias, int type) override;
};

}  // namespace push
}  // namespace zelto
