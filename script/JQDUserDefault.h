// The script facade of the game's settings store (QDUserDefault): every call takes the store's
// singleton (made and loaded on first use) and runs its operation of the same name.
#pragma once
#include <string>

namespace jzelto {

class JQDUserDefault {
public:
    static bool setFileName(const char* name);
    static bool init();
    static void save();
    static void setBoolForKey(const char* key, bool value);
    static bool getBoolForKey(const char* key, bool defaultValue);
    static void setDoubleForKey(const char* key, double value);
    static double getDoubleForKey(const char* key, double defaultValue);
    static void setIntegerForKey(const char* key, int value);
    static int getIntegerForKey(const char* key, int defaultValue);
    static void setStringForKey(const char* key, std::string value);
    static std::string getStringForKey(const char* key, std::string defaultValue);
};

}  // namespace jzelto
