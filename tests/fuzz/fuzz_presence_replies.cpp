// The presence service's replies through the reader of the online check: any text gives one of
// offline, online or unavailable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/rank/CallHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int state = CallHelper::readPresence(text);
    if (state != CallHelper::kOffline && state != CallHelper::kOnline && state != CallHelper::kUnavailable) __builtin_trap();
    return 0;
}
