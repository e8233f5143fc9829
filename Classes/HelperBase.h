// The registry of the games' entry classes: each class registers itself by name during static
// initialisation through a ClassInfo record, and the scene manager finds a game's class under its
// flag + "Helper". A flag without a class gets the generic normalHelper.
#pragma once
#include <map>
#include <string>

#include "platform/engine/Types.h"

namespace jzelto {

class HelperBase;
using HelperCreator = HelperBase* (*)();

class ClassInfo {
public:
    ClassInfo(const std::string& className, HelperCreator creator);
    virtual ~ClassInfo() = default;

    std::string m_className;
    HelperCreator m_objectConstructor;
};

class HelperBase {
public:
    virtual ClassInfo* GetClassInfo() const { return &ms_classinfo; }
    // Turns the screen to the game's shape, sets its design resolution and, for a script game
    // (type exactly "js"), runs its start script.
    virtual void enterGame();
    virtual void backMain();

    virtual std::string getGameFlag() const { return gameFlag_; }
    virtual void setGameFlag(std::string v) { gameFlag_ = std::move(v); }
    virtual std::string getGameType() const { return gameType_; }
    virtual void setGameType(std::string v) { gameType_ = std::move(v); }
    virtual std::string getGameName() const { return gameName_; }
    virtual void setGameName(std::string v) { gameName_ = std::move(v); }
    virtual engine::Size getGameSize() const { return gameSize_; }
    virtual void setGameSize(engine::Size v) { gameSize_ = v; }
    virtual std::string getEnterEventStr() const { return enterEventStr_; }
    virtual void setEnterEventStr(std::string v) { enterEventStr_ = std::move(v); }
    virtual std::string getBeganJs() const { return beganJs_; }
    virtual void setBeganJs(std::string v) { beganJs_ = std::move(v); }
    virtual int getDesignResolution() const { return designResolution_; }
    virtual void setDesignResolution(int v) { designResolution_ = v; }
    virtual int getIsGameMain() const { return isGameMain_; }
    virtual void setIsGameMain(int v) { isGameMain_ = v; }

    static bool Register(ClassInfo* info);
    static HelperBase* getHelperIns(std::string flag);
    static HelperBase* CreateObject() { return nullptr; }
    // The registered names, in order (for tests and the trace).
    static std::map<std::string, ClassInfo*>& registry();

    static ClassInfo ms_classinfo;

protected:
    HelperBase() = default;
    ~HelperBase() = default;

private:
    std::string gameFlag_;
    std::string gameType_;
    std::string gameName_;
    engine::Size gameSize_;
    std::string enterEventStr_;
    std::string beganJs_;
    int designResolution_ = 0;
    int isGameMain_ = 0;
};

class normalHelper : public HelperBase {
public:
    static normalHelper* getInstance();
    static HelperBase* CreateObject() { return getInstance(); }
    ClassInfo* GetClassInfo() const override { return &ms_classinfo; }

    static ClassInfo ms_classinfo;
};

}  // namespace jzelto
