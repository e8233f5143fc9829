/*
 * Reads a candy level's tile map into a flat list of tile ids, reporting each failure as a logged,
 * empty list.
 */
#include "Classes/minigame/tgLevelManager.h"

#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/effects/TileMap.h"

tgLevelManager* tgLevelManager::getInstance() {
    static tgLevelManager instance;
    return &instance;
}

std::vector<int> tgLevelManager::getMapByLevel(int level) const {
    std::vector<int> ids;
    // The range keeps %04d at four digits: level 7 becomes "tgmap/1010007.tmx", 17 characters,
    // well within the buffer.
    if (level < 0 || level > 9999) {
        engine::log("tgLevelManager: no map for level %d", level);
        return ids;
    }
    char file[32];
    std::snprintf(file, sizeof file, "tgmap/101%04d.tmx", level);
    engine::TileMap* map = engine::TileMap::create(file);
    engine::TileLayer* layer = map ? map->getLayer("layer 1") : nullptr;
    if (!layer) {
        engine::log("tgLevelManager: %s has no layer \"layer 1\"", file);
        return ids;
    }
    const int width = static_cast<int>(layer->getLayerSize().width);
    const int height = static_cast<int>(layer->getLayerSize().height);
    ids.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The loop order fixes the index callers rely on: with a height of 9, tile (2, 3) lands at 2 *
    // 9 + 3 = 21.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            ids.push_back(static_cast<int>(layer->getTileGIDAt(engine::Vec2(static_cast<float>(x), static_cast<float>(y)))));
    return ids;
}
