// Analytics on the phone: one static method of com/libTJ/DataTJManagerNative per event kind.
#pragma once
#include "tj/DataTJManagerImpl.h"

namespace zelto {
namespace tj {

// Overrides each event method of the base, whose own bodies are empty. An event added to the base
// without an override here would compile and then vanish silently. The class adds no fields, and
// the override marks turn a changed base signature into a build error.
class DataTJManagerImplAndroid : public DataTJManagerImpl {
public:
    void init() override;
    void profileSignIn(const char* userId, const char* provider) override;
    void profileSignOff() override;
    void setUserLevel(int level) override;
    void pay(double cash, double coin, int source) override;
    // The argument count separates this from the three-argument pay, so an int passed for cash or
    // price still picks the right overload.
    void pay(double cash, const char* item, int count, double price, int source) override;
    void buy(const char* item, int count, double price) override;
    void use(const char* item, int count, double price) override;
    void bonus(double amount, int source) override;
    void bonus(const char* item, int count, double price, int source) override;
    void startLevel(const char* level) override;
    void finishLevel(const char* level, const char* reason) override;
    void failLevel(const char* level, const char* reason) override;
    void event(const char* id, const char* label) override;
    void event(const char* id, const Attributes& attributes) override;
    void event(const char* id, const Attributes& attributes, int value) override;
    void setFirstLaunchEvent(const Attributes& attributes) override;
};

}  // namespace tj
}  // namespace zelto
