// The script facade of analytics: a static mirror of zelto::tj::DataTJManager. Texts are passed on
// as zero-terminated texts; a script's text need only live for the call.
#pragma once
#include <map>
#include <string>

namespace jzelto {

class JDataTJManager {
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
    static void event1(const char* id);   // the event without a label: a null label
    static void event2(const char* id, const char* label);
    static void eventMap(const char* id, const std::map<std::string, std::string>& attributes);
    static void eventMap3(const char* id, const std::map<std::string, std::string>& attributes, int value);
};

// The module's start-up class.
class JTj {
public:
    static void init();
};

}  // namespace jzelto
