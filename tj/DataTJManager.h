// The analytics bridge's static facade: every event goes to the Java side's analytics service
// (com/libTJ/DataTJManagerNative). No results; texts are zero-terminated, a null label or level
// reaches Java as null.
#pragma once
#include <map>
#include <string>

namespace zelto {
namespace tj {

using Attributes = std::map<std::string, std::string>;

class DataTJManager {
public:
    static void init();
    static void profileSignIn(const char* userId, const char* provider);
    static void profileSignOff();
    static void setUserLevel(int level);
    static void pay(double cash, double coin, int source);
    static void pay(double cash, const char* item, int count, double price, int source);
    static void buy(const char* item, int count, double price);
    static void use(const char* item, int count, double price);
    static void bonus(double amount, int source);
    static void bonus(const char* item, int count, double price, int source);
    static void startLevel(const char* level);
    static void finishLevel(const char* level, const char* reason);
    static void failLevel(const char* level, const char* reason);
    static void event(const char* id, const char* label);
    static void event(const char* id, const Attributes& attributes);
    static void event(const char* id, const Attributes& attributes, int value);
    // The events of the first launch: event names to empty texts.
    static void setFirstLaunchEvent(const Attributes& attributes);
};

}  // namespace tj
}  // namespace zelto

extern "C" void zelto_tj_DataTJManager_init();
