/*
 * Holds the property table, a mutex-guarded map that starts from defaults() and can be changed or
 * reset at run time. systemPropertyGet is the C-style reader on top of systemProperty, which
 * returns a copy made under the lock.
 */
#include "platform/android/properties.h"

#include <cstring>
#include <map>
#include <mutex>

namespace android {
namespace {

std::map<std::string, std::string> defaults() {
    return {
        {"ro.product.model", "GB-Phone 7"},
        {"ro.product.brand", "gamebox"},
        {"ro.product.manufacturer", "gamebox"},
        {"ro.build.version.sdk", "30"},
        {"ro.build.version.release", "11"},
    };
}

struct PropertyState {
    std::mutex mutex;
    std::map<std::string, std::string> values = defaults();
};

PropertyState& state() {
    static PropertyState s;
    return s;
}

}  // namespace

int systemPropertyGet(const char* name, char* value) {
    if (!value) return 0;
    // Emptied before the name is checked, so a null name still leaves a terminated string.
    value[0] = '\0';
    if (!name) return 0;
    std::string v = systemProperty(name);
    // One byte is kept for the zero: a 100-byte value is cut to n = 91 and ends at value[91].
    size_t n = v.size() < static_cast<size_t>(kPropertyValueMax - 1) ? v.size() : kPropertyValueMax - 1;
    std::memcpy(value, v.data(), n);
    value[n] = '\0';
    return static_cast<int>(n);
}

std::string systemProperty(const std::string& name) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.values.find(name);
    return it == s.values.end() ? std::string() : it->second;
}

void setSystemProperty(const std::string& name, const std::string& value) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values[name] = value;
}

void resetSystemProperties() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Replaces the whole map, so names added by setSystemProperty disappear too.
    s.values = defaults();
}

}  // namespace android
