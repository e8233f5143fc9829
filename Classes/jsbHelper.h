// The game box's GameHelperInterface: scene operations go to the scene manager, commands become
// analytics reports, common-UI scripts and the cross-promotion icon group; coins, score and sound
// are inert here.
#pragma once
#include <string>

#include "script/GameHelper.h"

namespace jzelto {

class jsbHelper : public GameHelperInterface {
public:
    static jsbHelper* getInstance();
    jsbHelper* init();

    void runScene(std::string flag) override;
    bool isGameMain() override;
    std::string getGameMainStr() override;
    void backMain() override;
    std::string getCurrentSceneStr() override;
    void sumbitUserScore(int, int) override {}
    bool effectEnable() override { return false; }
    bool musicEnable() override { return false; }
    void addCoin(int) override {}
    void subCoin(int) override {}
    int getCoin() override { return 0; }
    std::string getCurrenetResStr() override;
    void callCFunc(std::string command, std::string argument) override;
    std::string getTempCurrentSceneStr() override { return tempCurrentSceneStr_; }
    void setTempCurrentSceneStr(std::string scene) override { tempCurrentSceneStr_ = std::move(scene); }

    virtual ~jsbHelper() = default;

private:
    jsbHelper() = default;
    void pushIcon(const std::string& argument);
    std::string tempCurrentSceneStr_;
};

}  // namespace jzelto
