// The candy game's tile maps: an input is written as the map of level 1 ("tgmap/1010001.tmx")
// and read as the level list reads it, through the engine's tile-map reader, its layer "layer 1"
// and every tile of it. The map and its layers are let go after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/minigame/tgLevelManager.h"
#include "platform/engine/Ref.h"
#include "tests/fuzz/asset_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::AssetFolder assets("assets/plim", {});
    const char* const map = "tgmap/1010001.tmx";
    assets.write(map, std::string(reinterpret_cast<const char*>(data), size));
    tgLevelManager::getInstance()->getMapByLevel(1);
    engine::AutoreleasePool::getInstance()->drain();
    assets.restore(map);
    return 0;
}
