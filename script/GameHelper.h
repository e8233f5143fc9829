// The scripts' way back into the game box: a static class forwarding to the installed
// GameHelperInterface (the game box installs its own when it starts the script host), plus the
// mini-program launch and the cross-promotion icon layer.
#pragma once
#include <string>

namespace jzelto {

class GameHelperInterface {
public:
    virtual void runScene(std::string scene) = 0;
    virtual bool isGameMain() = 0;
    virtual std::string getGameMainStr() = 0;
    virtual void backMain() = 0;
    virtual std::string getCurrentSceneStr() = 0;
    virtual void sumbitUserScore(int score, int kind) = 0;
    virtual bool effectEnable() = 0;
    virtual bool musicEnable() = 0;
    virtual void addCoin(int n) = 0;
    virtual void subCoin(int n) = 0;
    virtual int getCoin() = 0;
    virtual std::string getCurrenetResStr() = 0;
    virtual void setEffect(bool) {}
    virtual void setMusic(bool) {}
    virtual void callCFunc(std::string command, std::string argument) = 0;
    virtual std::string getTempCurrentSceneStr() = 0;
    virtual void setTempCurrentSceneStr(std::string scene) = 0;

protected:
    ~GameHelperInterface() = default;
};

class GameHelper {
public:
    static GameHelperInterface* gameHelperInterface;   // not owned

    static void runScene(std::string scene);
    static bool isGameMain();
    static std::string getGameMainStr();
    static void backMain();
    static std::string getCurrentSceneStr();
    static void sumbitUserScore(int score, int kind);
    static bool effectEnable();
    static bool musicEnable();
    static void addCoin(int n);
    static void subCoin(int n);
    static int getCoin();
    static std::string getCurrenetResStr();
    static void setEffect(bool on);
    static void setMusic(bool on);
    static void callCFunc(std::string command, std::string argument);

    static bool getEffect();
    static bool getMusic();
    static bool openMiniProgram(std::string programId, std::string path);
    static void createMenuADLayer(int x, int y, std::string parentName = "", int zOrder = 0);
};

}  // namespace jzelto
