// Reader of the TMX tile-map subset the games ship: map and tile sizes, tilesets (first gid only)
// and named layers whose data is CSV, or base64 with optional zlib/gzip compression.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct TmxTileset {
    std::string name;
    uint32_t firstGid = 1;
    int tileWidth = 0;
    int tileHeight = 0;
};

struct TmxLayer {
    std::string name;
    int width = 0;
    int height = 0;
    // Row-major from the top row, as stored in the file: gids[y * width + x], flip bits kept.
    std::vector<uint32_t> gids;
};

struct TmxMap {
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    std::string orientation = "orthogonal";
    std::vector<TmxTileset> tilesets;
    std::vector<TmxLayer> layers;
};

// The flip and rotation flags that sit in a gid's top bits.
constexpr uint32_t kTmxFlagsMask = 0xF0000000u;

// Parses a TMX document; false (with a reason in error) when it is not a map this reader can use
// or a layer's data does not hold width × height tiles.
bool parseTmx(const std::string& xml, TmxMap& out, std::string* error = nullptr);

}  // namespace engine
