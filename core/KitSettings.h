// Values the service kit needs but must not bake in: the request cipher's key, the signing
// constant and service addresses. Each has a built-in default; an environment variable
// ("ZELTO_" + the name upper-cased, "." as "_", e.g. ZELTO_AES_KEY) or a setter replaces it.
#pragma once
#include <string>

namespace zelto {

class KitSettings {
public:
    // Known names.
    static constexpr const char* kAesKey = "aes.key";                 // 16 characters
    static constexpr const char* kSignConstant = "sign.constant";     // 8 decimal digits
    static constexpr const char* kTimeService = "time.service";       // base address, no trailing "/"

    // A value set here, else the environment's, else the default ("" for unknown names).
    static std::string get(const std::string& name);
    static void set(const std::string& name, const std::string& value);
    static void clear(const std::string& name);   // back to the environment or the default
};

}  // namespace zelto
