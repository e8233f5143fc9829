/*
 * Resolves a setting by name in three steps: an override held in memory, then an environment
 * variable, then a compiled-in default. The overrides sit in one process-wide map whose mutex is
 * taken by get, set and clear, so these may be called from different threads. Numeric limits go
 * through getSize, which builds on get and falls back to the default when the text is unusable.
 */
#include "core/KitSettings.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace zelto {
namespace {

struct SettingsState {
    std::mutex mutex;
    std::map<std::string, std::string> overrides;
};

// A function-local static is built once even if two threads arrive together, and is ready for
// callers that run during static initialisation.
SettingsState& state() {
    // Never destroyed: detached workers may still read a setting while the process exits.
    static SettingsState* s = new SettingsState;
    return *s;
}

const char* builtIn(const std::string& name) {
    // The channel-switch server and the order-log reader agree on these values.
    if (name == KitSettings::kAesKey) return "zeltoChnlKey2016";
    if (name == KitSettings::kSignConstant) return "20160601";
    if (name == KitSettings::kTimeService) return "https://time.zelto.com";
    if (name == KitSettings::kConfigService) return "https://config.zelto.com";
    if (name == KitSettings::kConfigServiceOverseas) return "https://config-global.zelto.com";
    if (name == KitSettings::kDataService) return "https://data.zelto.com";
    if (name == KitSettings::kCashService) return "https://hb.zelto.com:6601";
    if (name == KitSettings::kCashSignKey) return "zlhb2016";
    if (name == KitSettings::kRealNameService) return "https://realname.zelto.com";
    if (name == KitSettings::kTavoAdService) return "http://ad.tavo.zelto.com:8080";
    if (name == KitSettings::kGameService) return "http://game.zelto.com:6502";
    if (name == KitSettings::kGameServerRoot) return "https://game.zelto.com:8998/";
    if (name == KitSettings::kUserServer) return "http://user.zelto.com:8998";
    if (name == KitSettings::kPresenceServer) return "http://chat.zelto.com:9090";
    if (name == KitSettings::kRankServer) return "http://rank.zelto.com:8998";
    if (name == KitSettings::kRankMaxReply) return "1048576";
    if (name == KitSettings::kRankMaxAvatar) return "1048576";
    if (name == KitSettings::kRankMaxRows) return "1000";
    if (name == KitSettings::kHttpMaxBody) return "16777216";
    if (name == KitSettings::kAdConfigMaxReply) return "1048576";
    if (name == KitSettings::kChannelMaxReply) return "1048576";
    if (name == KitSettings::kCrossPromotionMaxReply) return "8388608";
    if (name == KitSettings::kCashMaxReply) return "8388608";
    if (name == KitSettings::kCsvMaxIdCount) return "10000";
    return "";
}

// "rank.max.rows" becomes "ZELTO_RANK_MAX_ROWS". The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string environmentName(const std::string& name) {
    std::string out = "ZELTO_";
    for (char c : name) out += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string KitSettings::get(const std::string& name) {
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.overrides.find(name);
        // The string is copied while the lock is still held. An empty override counts as set and
        // hides both later sources.
        if (it != s.overrides.end()) return it->second;
    }
    if (const char* env = std::getenv(environmentName(name).c_str())) return env;
    return builtIn(name);
}

// Zero doubles as the parser's failure value, so "0", "", "-5" and "12k" all give the default.
// That default is the built-in one: a bad override does not fall through to the environment. An
// unknown name gives 0.
std::size_t KitSettings::getSize(const std::string& name) {
    auto parse = [](const std::string& text) -> std::size_t {
        // Eighteen digits stay below 10^18, which a 64-bit size_t holds without overflow.
        if (text.empty() || text.size() > 18) return 0;
        std::size_t n = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return 0;
            n = n * 10 + static_cast<std::size_t>(c - '0');
        }
        return n;
    };
    const std::size_t n = parse(get(name));
    return n > 0 ? n : parse(builtIn(name));
}

void KitSettings::set(const std::string& name, const std::string& value) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overrides[name] = value;
}

void KitSettings::clear(const std::string& name) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overrides.erase(name);
}

}  // namespace zelto
