// TMX tile maps: map and tile sizes and named layers whose tile ids count y from the top row.
#pragma once
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/effects/TmxParser.h"

namespace engine {

class TileLayer : public Node {
public:
    const Size& getLayerSize() const { return layerSize_; }
    // The gid at (x, y), y counted from the top row; 0 when empty or outside; flip bits masked.
    uint32_t getTileIdAt(const Vec2& tile) const;
    uint32_t getTileGIDAt(const Vec2& tile) const { return getTileIdAt(tile); }
    const std::string& getLayerName() const { return layer_.name; }
    std::string describeKind() const override { return "TileLayer"; }

private:
    friend class TileMap;
    TileLayer() = default;
    TmxLayer layer_;
    Size layerSize_;
};

class TileMap : public Node {
public:
    // Null when the file is missing or not a usable map.
    static TileMap* create(const std::string& tmxFile);
    const Size& getMapSize() const { return mapSize_; }     // in tiles
    const Size& getTileSize() const { return tileSize_; }   // in points
    TileLayer* getLayer(const std::string& name) const;
    const TmxMap& getData() const { return map_; }
    std::string describeKind() const override { return "TileMap"; }

private:
    TileMap() = default;
    TmxMap map_;
    Size mapSize_, tileSize_;
};

}  // namespace engine
