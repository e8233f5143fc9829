// The mini-game kit: the box's start-up, screen adaptation, button feel, analytics counters, CSV
// and pattern readers and the record's log file. Main thread only unless said.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {
class Layer;
class Node;
namespace ui {
class Button;
class TextAtlas;
}  // namespace ui
}  // namespace engine

class kt {
public:
    using Action = std::function<void()>;

    // ---- start-up (kt_preLoad.cpp)
    // Start-up of the box, run at each entry: screen values, the record (read on the first call),
    // configuration tables, the day's counters, the lobby's button order, the shared sprite frames
    // and the pay-result handler.
    static void preLoad();
    // Where the button-order download goes (set by the splash scene's address).
    static void setButtonOrderUrl(const std::string& url);
    static void applyButtonOrder(const std::string& body, int status);
    // Tests start the box over: the record is read again at the next preLoad.
    static void resetForTest();

    // ---- the rest (kt.cpp)
    static engine::ui::Button* FW(engine::Node* parent, const std::string& name, Action action);
    static engine::Vec2 posChange(const engine::Vec2& point);
    // The digit label `child` of the node `holder` somewhere under `layout`, or null.
    static engine::ui::TextAtlas* digitsOf(engine::Node* layout, const std::string& holder, const std::string& child);
    static void backToMain();
    static void winAdCb();

    static std::map<int, std::vector<int>> getDataFromReset(const std::string& path);
    static std::map<int, std::vector<std::string>> getDataFromCsv(const std::string& path);
    static std::map<std::pair<int, char>, std::string> getDataFromCsv2(const std::string& path);
    static std::vector<int> getIntByString(const std::string& text);

    static engine::Node* guidePerson(const std::vector<std::string>& keys, int size, bool withHint);
    static bool showOfLevelwin(int level);
    static void levelUMCount(int level, int stage);
    static void clickUMCount(int n);
    static const char* clickKey(int n);   // null for an unknown number
    static void xialuoUMCount(int n);
    static void consumeUMCount(int kind);
    static void payUMCount(int id, int stage);
    static void LogText(const std::string& text);
    static void LogShow(int seconds, const std::string& text);
    static void LogShow(const std::string& text);
    static void openAdIcon(engine::Layer* layer);
    static void layTouchElimit(engine::Node* node);
    static void openRankScene();

};
