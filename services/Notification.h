// Local notifications scheduled through the Java side. Each gets a 32-bit id from its delay and
// text; up to 30 scheduled ids are kept in the preferences ("NotificationId_0" to "_29") so that
// cancelAll reaches them after a restart too.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace zelto {
namespace notification {

// Repeat interval codes, passed to Java unchanged.
enum NotifyInteeval : std::int32_t {
    NOTIFY_ONCE = 0,
    NOTIFY_MINUTE = 1,
    NOTIFY_HOUR = 2,
    NOTIFY_DAY = 3,
    NOTIFY_WEEK = 4,
};

constexpr int kSlots = 30;

// MurmurHash64A of the bytes with the seed.
std::uint64_t murmurHash64A(const void* data, std::size_t length, std::uint64_t seed);
// The id of a notification: the low 32 bits of the hash of the delay in decimal followed by the text.
std::uint32_t makeId(std::int64_t delay, const std::string& text);

std::uint32_t notify(std::string text, std::int64_t delay, NotifyInteeval interval,
                     std::unordered_map<std::string, std::string> extra);
void cancel(std::uint32_t id);
void cancelAll();

}  // namespace notification
}  // namespace zelto
