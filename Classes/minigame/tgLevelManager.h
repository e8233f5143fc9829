// The candy game's level in play; one object for the process.
#pragma once
#include <vector>

class tgLevelManager {
public:
    static constexpr int kLastLevel = 99;
    static tgLevelManager* getInstance();
    int currentLevel = 1;

    // The tile ids of layer "layer 1" of "tgmap/101%04d.tmx", column by column (index
    // x * height + y, y from the top row); empty (and logged) when the map or the layer is missing.
    std::vector<int> getMapByLevel(int level) const;

private:
    tgLevelManager() = default;
};
