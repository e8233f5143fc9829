// The script facade of sharing: a static mirror of zelto::share::ShareManager. A script request is
// a plain map of texts laid over the kit's defaults; share and invite results, which the platform
// reports on a thread of its own, reach scripts on the main thread.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/engine/Ref.h"

namespace jzelto {

class JShareInfo : public engine::Ref {
public:
    static JShareInfo* create();   // empty, autoreleased; null when it cannot be allocated

    bool init() { return true; }
    std::unordered_map<std::string, std::string> getParams() const { return params; }
    void setParams(const std::unordered_map<std::string, std::string>& values) { params = values; }

    std::unordered_map<std::string, std::string> params;

protected:
    JShareInfo() = default;
};

class JWXShareData : public engine::Ref {
public:
    static JWXShareData* create();

    bool init() { return true; }

    std::string resultCode;
    std::string resultMsg;
    std::string url;
    std::string title;
    std::string content;

protected:
    JWXShareData() = default;
};

using JShareCallback = std::function<void(int, std::string)>;   // result code, text

class JShareManager {
public:
    static void init();
    // A null request counts as one with no parameters: the kit's defaults alone.
    static void share(JShareInfo* info, const JShareCallback& callback);
    static void invite(JShareInfo* info, const JShareCallback& callback);
    static bool inviteEnable(JShareInfo* info);
    static bool isShareAvailable(JShareInfo* info);
    // Blocks for the request to the configuration service.
    static JWXShareData* getWXShare(int level, int score);
};

// The module's start-up class.
class JShare {
public:
    static void init();
};

}  // namespace jzelto
