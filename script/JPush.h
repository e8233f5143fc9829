// The script facade of push: a static mirror of zelto::push::PushManager; tag lists become
// ordered sets of texts.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace jzelto {

class JPushManager {
public:
    static void init(bool flag);
    static void setDisplayNotificationNumber(int count);
    // The list's tags as a set: repeats collapse, byte order.
    static void addTag(const std::vector<std::string>& tags);
    static void removeTag(const std::vector<std::string>& tags);
    static void resetTag();
    static void addAlias(std::string alias, int type);
    static std::map<std::string, std::string> getPushInfomations();
};

// The module's start-up class.
class JPush {
public:
    static void init(bool flag);
};

}  // namespace jzelto
