// The candy game's level in play; one object for the process.
#pragma once

class tgLevelManager {
public:
    static constexpr int kLastLevel = 99;
    static tgLevelManager* getInstance();
    int currentLevel = 1;

private:
    tgLevelManager() = default;
};
