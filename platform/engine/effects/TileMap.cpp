/*
 * Builds a node tree from a TMX file: create() reads and parses the text, then adds one child node
 * per parsed layer. Each layer keeps its own copy of the tile data and answers lookups from it.
 */
#include "platform/engine/effects/TileMap.h"

#include <cmath>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"

namespace engine {

uint32_t TileLayer::getTileIdAt(const Vec2& tile) const {
    // Coordinates round to the nearest tile, so 2.6 means 3. In a layer 10 wide, (3, 2) reads
    // index 23; parseTmx() guarantees width times height gids, so the range check is enough.
    const long x = std::lround(tile.x), y = std::lround(tile.y);
    if (x < 0 || y < 0 || x >= layer_.width || y >= layer_.height) return 0;
    return layer_.gids[static_cast<size_t>(y) * static_cast<size_t>(layer_.width) + static_cast<size_t>(x)] &
           ~kTmxFlagsMask;
}

TileMap* TileMap::create(const std::string& tmxFile) {
    std::string text;
    if (!FileUtils::getInstance()->getContents(tmxFile, &text)) {
        log("tmx: \"%s\": missing or unreadable", tmxFile.c_str());
        return nullptr;
    }
    TmxMap m;
    std::string why;
    if (!parseTmx(text, m, &why)) {
        log("tmx: \"%s\": %s", tmxFile.c_str(), why.c_str());
        return nullptr;
    }
    TileMap* map = initAutoreleased(new TileMap());
    map->map_ = m;
    map->mapSize_ = Size(static_cast<float>(m.width), static_cast<float>(m.height));
    map->tileSize_ = Size(static_cast<float>(m.tileWidth), static_cast<float>(m.tileHeight));
    map->setContentSize(Size(map->mapSize_.width * map->tileSize_.width, map->mapSize_.height * map->tileSize_.height));
    // File order becomes z order, starting at 0.
    int z = 0;
    for (const auto& l : m.layers) {
        auto* layer = new TileLayer();
        layer->init();
        layer->layer_ = l;
        layer->layerSize_ = Size(static_cast<float>(l.width), static_cast<float>(l.height));
        layer->setContentSize(Size(l.width * map->tileSize_.width, l.height * map->tileSize_.height));
        map->addChild(layer, z++, l.name);
        // Drops the reference from new, leaving the layer owned by the map's child list.
        layer->release();
    }
    return map;
}

// With duplicate names the first match among the children is returned.
TileLayer* TileMap::getLayer(const std::string& name) const {
    for (Node* c : getChildren()) {
        auto* l = dynamic_cast<TileLayer*>(c);
        if (l && l->getLayerName() == name) return l;
    }
    return nullptr;
}

}  // namespace engine
