// The game box's switchboard: the game list "xml/gameItem.xml" read at start-up, one GameItem and
// one entry class per game flag, the main game, and the entry into a game (play counts, search
// paths, archives, the entry class's enterGame and the "<flag>_enter" event).
#pragma once
#include <map>
#include <string>

#include "platform/engine/Types.h"

namespace engine {
class Scene;
}

namespace jzelto {

class HelperBase;

struct GameItem {
    std::string gameFlag;
    std::string gameName;
    std::string gameType;
    engine::Size gameSize;
    std::string beganJs;
    int designResolution = 0;
    int isGameMain = 0;
    int index = 0;
    std::string resPath;
};

class SceneManger {
public:
    static SceneManger* getInstance();

    void init();
    // An unknown flag changes nothing: the running game keeps its search paths and scene.
    void runScene(std::string flag);
    void backMain();
    void addLayer(std::string name);
    GameItem getGameItem(std::string flag) const;
    // The entry class of the current game (by its flag), or null.
    HelperBase* getCurrentHelper() const;
    std::string getCurrentSceneStr() const { return currentSceneStr_; }
    int getCurrentIndex() const { return currentIndex_; }
    const std::map<std::string, GameItem>& getGameItems() const { return items_; }
    const std::map<std::string, HelperBase*>& getHelpers() const { return helpers_; }

    void pushScene(engine::Scene* scene);
    void popScene();
    void replaceScene(engine::Scene* scene);

    virtual std::string getCurrentGameFlag() const { return currentGameFlag_; }
    virtual void setCurrentGameFlag(std::string flag) { currentGameFlag_ = std::move(flag); }
    virtual std::string getGameMainStr() const { return gameMainStr_; }
    virtual void setGameMainStr(std::string flag) { gameMainStr_ = std::move(flag); }

    // One list entry, or false (with a log line) when it lacks a key or a two-number size.
    static bool parseItem(const std::map<std::string, std::string>& dict, GameItem* item);

private:
    SceneManger() = default;
    ~SceneManger() = default;
    void mountUpdateArchive(const std::string& writable);

    std::string currentGameFlag_;
    std::string gameMainStr_;
    std::string assetRoot_;
    std::string currentSceneStr_;
    std::map<std::string, HelperBase*> helpers_;
    std::map<std::string, GameItem> items_;
    int currentIndex_ = 0;
};

}  // namespace jzelto
