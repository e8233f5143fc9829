// The analytics bridge's implementation, reached through getInstance (created once under a
// once-flag as the Android implementation, living for the process). The base forwards nothing;
// DataTJManagerImplAndroid calls Java.
#pragma once
#include "tj/DataTJManager.h"

namespace zelto {
namespace tj {

class DataTJManagerImpl {
public:
    static DataTJManagerImpl* getInstance();
    virtual ~DataTJManagerImpl();

    virtual void init() {}
    virtual void profileSignIn(const char*, const char*) {}
    virtual void profileSignOff() {}
    virtual void setUserLevel(int) {}
    virtual void pay(double, double, int) {}
    virtual void pay(double, const char*, int, double, int) {}
    virtual void buy(const char*, int, double) {}
    virtual void use(const char*, int, double) {}
    virtual void bonus(double, int) {}
    virtual void bonus(const char*, int, double, int) {}
    virtual void startLevel(const char*) {}
    virtual void finishLevel(const char*, const char*) {}
    virtual void failLevel(const char*, const char*) {}
    virtual void event(const char*, const char*) {}
    virtual void event(const char*, const Attributes&) {}
    virtual void event(const char*, const Attributes&, int) {}
    virtual void setFirstLaunchEvent(const Attributes&) {}

protected:
    DataTJManagerImpl() = default;
};

}  // namespace tj
}  // namespace zelto
