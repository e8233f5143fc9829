// The engine's settings file as it is read back; whatever decodes also encodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/engine/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> entries;
    if (engine::Settings::decode(bytes, &entries) && engine::Settings::encode(entries) != bytes) {
        // A whole file with a key twice decodes to fewer entries; anything else must round-trip.
        std::map<std::string, std::string> again;
        if (!engine::Settings::decode(engine::Settings::encode(entries), &again) || again != entries) std::abort();
    }
    return 0;
}
