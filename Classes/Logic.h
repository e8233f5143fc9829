// The game box's small helpers: play counters (Logic), the two wall-clock marks (Time),
// analytics reports of game-box moments (Tj) and text, layout, orientation, ad and analytics
// tools (Tool).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {
class Node;
}
namespace zelto {
namespace ad {
class ADSourceItem;
}
}  // namespace zelto

namespace jzelto {

// Counts the different games entered in this process and on this calendar day; the day's games
// are remembered in the settings store under their flags, the day itself under "remberDate".
class Logic {
public:
    static Logic* getInstance();
    void initDate();
    void eachPlayGameEnterCheck(std::string flag);
    void dayPlayGameEnterCheck(std::string flag);
    bool isNewDay() const { return newDay_; }

private:
    Logic();
    std::map<std::string, bool> runSet_;
    std::map<std::string, bool> daySet_;
    bool newDay_ = false;
};

class Time {
public:
    static Time* getInstance();
    void saveFirstEnterTime();
    void saveEnterTime();
    int64_t getGameDTime() const;   // seconds since the game list was read
    int64_t getModeDTime() const;   // seconds since the last game entry
    static int64_t now();           // whole seconds of the wall clock
    bool hasEntered() const { return entered_; }   // a game was entered in this process

private:
    Time() = default;
    bool entered_ = false;
    int64_t enterTime_ = 0;
    int64_t firstEnterTime_ = 0;
};

class Tj {
public:
    static Tj* getInstance();
    void enterModeTimeTj();
    void enterGameTimeTj();
    void eachPlayNumTj(int n);
    void dayPlayNumTj(int n);
    void onBtnClickTj(std::string position);
    void onBtnShowTj(std::string position);
    void onBtnCompleteTj(std::string position);
    void onLevelTj(std::string kind, std::string level);

private:
    Tj();
};

class Tool {
public:
    using AdCallback = std::function<void(zelto::ad::ADSourceItem*, int)>;

    static Tool* getInstance();
    Tool* init() { return this; }
    std::vector<std::string> splitStr(std::string text, std::string separator);
    bool strToBool(const std::string& text);
    // Black when fewer than three texts are given.
    engine::Color3B convertToRgb(std::vector<std::string> texts);
    std::string getStrByXml(std::string file, int index, std::string key);
    void setOrientation(bool portrait);
    void openAd(const std::string& position, const AdCallback& callback);
    void closeAd(const std::string& position);
    void adaptateScreen(engine::Node* node);
    void adaptateScreenP(engine::Node* node, bool portrait);
    void tjEvent(const char* name, const char* value = nullptr);
    engine::Node* getChildByName(engine::Node* node, std::string name);

    // The app's activity class, whose static setOrientation(Z)V turns the screen.
    static const char* activityClass();

private:
    Tool() = default;
};

}  // namespace jzelto
