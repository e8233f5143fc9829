// The update check: at every start the configuration service is asked whether a newer version of
// the app exists; an answer is kept and every field of it is handed to the Java side (doUpdate),
// which decides whether and how to offer it.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace zelto {

struct UpdateInfo {
    std::string version;
    std::string downurl;
    std::string tips;
    std::int32_t flag = 0;   // only 0, 1 and 2 are taken from the service
};

class Update {
public:
    // Looks up the Java class on the calling thread and starts the check on a worker.
    static void check();
    static void _check();   // the worker's body, with no class of its own: it looks one up
    // Hands the fields to "com/libZelto/CoreManagerNative".doUpdate(HashMap).
    static void dealWithOnPlatform(const std::unordered_map<std::string, std::string>& fields);
    static UpdateInfo getUpdateInfo();
    // A status-200 reply's fields (the children of "response"); false when it gives none.
    static bool readReply(const std::string& body, std::unordered_map<std::string, std::string>& fields);

    static UpdateInfo _updateInfo;   // written by the worker under a lock; read it through getUpdateInfo
};

}  // namespace zelto
