// What the board games' fixtures share on top of the mini-game kit's: the effect sounds played and
// the save file as it is on disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/AudioEngine.h"
#include "tests/Classes/minigame/minigame_fixture.h"

namespace plimtest {

class Game : public minitest::Mini {
protected:
    // The effect sounds played since the last clear of the log.
    static std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& call : engine::AudioEngine::getInstance()->calls())
            if (call.op == "playEffect") out.push_back(call.path);
        return out;
    }
    static bool played(const std::string& file) {
        for (const auto& s : sounds())
            if (s == file) return true;
        return false;
    }
    static void clearSounds() { engine::AudioEngine::getInstance()->clearCalls(); }

    // The save file on disk once the saves on their way have landed, and one little-endian int of it.
    std::string savedFile() const { return device.writable.read("savadata.dat"); }
    static std::int32_t intAt(const std::string& bytes, std::size_t off) {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(off + i))) << (8 * i);
        return static_cast<std::int32_t>(u);
    }
};

}  // namespace plimtest
