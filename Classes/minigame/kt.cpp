/*
 * Static helpers shared by the mini-games: they wire buttons, find nodes, read tables, report
 * counters and append to a log file. Table readers take an asset's bytes, split them and return
 * maps whose rows are numbered from 1. The counters turn a small number into a fixed name before
 * handing it on, so callers deal in numbers alone. Nothing is kept here between calls; game state
 * comes from GameData and the running scene.
 */
#include "Classes/minigame/kt.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Classes/jsbHelper.h"
#include "Classes/lobby/MainScene.h"
#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/rank/ZimRank.h"
#include "ad/ADManager.h"
#include "core/FileUtils.h"
#include "services/XYXManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "tj/DataTJManager.h"

using engine::Director;
using engine::Node;
namespace ui = engine::ui;

ui::Button* kt::FW(Node* parent, const std::string& name, Action action) {
    if (!parent) return nullptr;
    auto* button = dynamic_cast<ui::Button*>(ui::Helper::seekWidgetByName(parent, name));
    if (!button) return nullptr;
    // The resting scale is taken once, when the button is wired, so repeated presses cannot add
    // up: a button at 0.8 goes to 0.76 and back to 0.8. Scale the button before calling this,
    // since a later change is undone by the next touch.
    const float sx = button->getScaleX(), sy = button->getScaleY();
    button->addTouchEventListener([button, sx, sy, action](engine::Ref*, ui::TouchEventType type) {
        switch (type) {
            case ui::TouchEventType::BEGAN:
                ktMusic::playEffect("video/tap.mp3", false);
                button->setScale(sx * 0.95f, sy * 0.95f);
                break;
            case ui::TouchEventType::CANCELED: button->setScale(sx, sy); break;
            case ui::TouchEventType::ENDED:
                // The scale goes back before the action runs, so the button is not touched again
                // after an action that may have removed it.
                button->setScale(sx, sy);
                if (action) action();
                break;
            case ui::TouchEventType::MOVED: break;
        }
    });
    return button;
}

engine::Vec2 kt::posChange(const engine::Vec2& point) {
    const engine::Size visible = Director::getInstance()->getVisibleSize();
    // Keeps a point's distance from y = 1136 and measures it from the visible height less the
    // inset instead. With height 1280 and inset 40, y 1000 becomes 1000 + 1280 - 1136 - 40 = 1104.
    return engine::Vec2(point.x, point.y + visible.height - 1136 - GameData::getInstance()->topInset);
}

engine::ui::TextAtlas* kt::digitsOf(Node* layout, const std::string& holder, const std::string& child) {
    Node* box = layout ? ui::Helper::seekNodeByName(layout, holder) : nullptr;
    // The holder may sit at any depth under the layout, but the digits must be its direct child; a
    // child of another type gives null as well.
    return box ? dynamic_cast<ui::TextAtlas*>(box->getChildByName(child)) : nullptr;
}

void kt::backToMain() {
    engine::Scene* scene = MainScene::createScene();
    // If the lobby cannot be built, the current scene stays.
    if (scene) Director::getInstance()->replaceScene(scene);
}

// Opens the board to touches again, for the falling and tetris games only.
void kt::winAdCb() {
    GameData* data = GameData::getInstance();
    if (data->gameType != GameData::kFalling && data->gameType != GameData::kTetris) return;
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return;
    // The manage node is looked for under the tagged game scene node when there is one, otherwise
    // directly under the running scene.
    Node* host = running->getChildByTag(GameScene::kTag);
    auto* manage = dynamic_cast<BaseManage*>(host ? host->getChildByName("manage") : running->getChildByName("manage"));
    // A running guide or a held touch state keeps its own control over touches, so neither is
    // overridden here.
    if (!manage || data->guideRunning || manage->getTouchState() == TOUCH_HELD) return;
    manage->setTouchState(TOUCH_OPEN);
}

namespace {

std::string assetBytes(const std::string& path) { return engine::FileUtils::getInstance()->getDataFromFile(path); }

// Splits CSV bytes into lines of cells. A cell ends at ',' or '\r'; a line ends at '\n' or at the
// end of the text, and a cell still open there is kept (lines ending in LF alone, and a last line
// without a line end, lose nothing).
std::vector<std::vector<std::string>> csvLines(const std::string& bytes) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> line;
    std::string cell;
    // True while a cell still has to be pushed at the line's end. A comma sets it, so "a,"
    // followed by '\n' yields "a" and an empty cell; '\r' has already pushed the cell and clears
    // it, so the '\n' of a CRLF pair adds no second one.
    bool open = false;
    for (char c : bytes) {
        if (c == ',') {
            line.push_back(cell);
            cell.clear();
            open = true;
        } else if (c == '\r') {
            line.push_back(cell);
            cell.clear();
            open = false;
        } else if (c == '\n') {
            if (open) line.push_back(cell);
            // A blank line is stored as an empty row, so the rows after it keep their numbers.
            lines.push_back(line);
            line.clear();
            cell.clear();
            open = false;
        } else {
            cell.push_back(c);
            open = true;
        }
    }
    if (open) line.push_back(cell);
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// Each digit is a value of its own and 'K' closes a pattern; other characters are skipped.
// "12K30K" gives 1: {1, 2} and 2: {3, 0}. Digits after the last 'K' are dropped, so the final
// pattern needs its 'K' too.
std::map<int, std::vector<int>> kt::getDataFromReset(const std::string& path) {
    std::map<int, std::vector<int>> out;
    std::vector<int> current;
    int next = 1;
    for (char c : assetBytes(path)) {
        if (c >= '0' && c <= '9') {
            current.push_back(c - '0');
        } else if (c == 'K') {
            out[next++] = current;
            current.clear();
        }
    }
    return out;
}

std::map<int, std::vector<std::string>> kt::getDataFromCsv(const std::string& path) {
    std::map<int, std::vector<std::string>> out;
    const auto lines = csvLines(assetBytes(path));
    for (std::size_t i = 1; i < lines.size(); ++i) out[static_cast<int>(i)] = lines[i];
    return out;
}

// Keys cells as a spreadsheet does, with the heading row included: the third cell of the second
// line is {2, 'C'}. Columns past 'Z' are left out because the key's letter ends there.
std::map<std::pair<int, char>, std::string> kt::getDataFromCsv2(const std::string& path) {
    std::map<std::pair<int, char>, std::string> out;
    const auto lines = csvLines(assetBytes(path));
    for (std::size_t r = 0; r < lines.size(); ++r)
        for (std::size_t c = 0; c < lines[r].size() && c < 26; ++c)
            out[{static_cast<int>(r + 1), static_cast<char>('A' + c)}] = lines[r][c];
    return out;
}

// Splits at every single space, so "3 12" gives {3, 12}. Two spaces in a row yield an extra 0,
// since atoi reads an empty piece as 0, and an empty text gives {0}; the result therefore has at
// least one element.
std::vector<int> kt::getIntByString(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') continue;
        out.push_back(std::atoi(text.substr(start, i - start).c_str()));
        start = i + 1;
    }
    out.push_back(std::atoi(text.substr(start).c_str()));
    return out;
}

bool kt::showOfLevelwin(int level) { return zelto::ad::ADManager::isAdBeOpenInLevel("level_win", level); }

void kt::levelUMCount(int level, int stage) {
    // Entry 0 only fills the place, so that stage indexes the table directly: stage 2 of level 7
    // sends "finishLevel" with "7". The check below keeps the null entry and anything past the end
    // from being used.
    static const char* const kCommands[] = {nullptr, "startLevel", "finishLevel", "failLevel"};
    if (stage < 1 || stage > 3) return;
    jzelto::jsbHelper::getInstance()->callCFunc(kCommands[stage], std::to_string(level));
}

// The numbers have gaps, 4 and 9 among them; those return null, which clickUMCount logs instead of
// sending.
const char* kt::clickKey(int n) {
    switch (n) {
        case 1: return "tap_mfcj";
        case 2: return "tap_mfzs";
        case 3: return "tap_rank";
        case 5: return "ui_star";
        case 6: return "ui_angle";
        case 7: return "ui_drop";
        case 8: return "ui_challenge";
        case 10: return "star_qhb";
        case 14: return "angle_qhb";
        case 20: return "challenge_relive";
        case 24: return "jelly_guide_ignore";
        case 25: return "fillup_prop1";
        case 26: return "fillup_prop2";
        case 27: return "fillup_prop3";
        case 28: return "jelly_cancel";
        case 29: return "jelly_start";
        case 31: return "tuodong_qhb";
        case 32: return "fangkuai_qhb";
        case 38: return "pause_onezero";
        case 41: return "ui_1010_zim";
        case 109: return "ui_xingxing";
        case 110: return "ui_sorb";
        default: return nullptr;
    }
}

void kt::clickUMCount(int n) {
    const char* key = clickKey(n);
    if (!key) {
        engine::log("kt::clickUMCount: no key for %d", n);
        return;
    }
    zelto::tj::DataTJManager::event("ButtonClick", key);
}

// Has its own numbering, apart from clickKey's, though both report under "ButtonClick": 1 is
// "xialuo_zhuye" here and "tap_mfcj" there.
void kt::xialuoUMCount(int n) {
    const char* key = nullptr;
    switch (n) {
        case 1: key = "xialuo_zhuye"; break;
        case 2: key = "xialuo_pause"; break;
        case 5: key = "xialuo_pause_restart"; break;
        case 6: key = "xialuo_pause_cha"; break;
        default: break;
    }
    if (!key) {
        engine::log("kt::xialuoUMCount: no key for %d", n);
        return;
    }
    zelto::tj::DataTJManager::event("ButtonClick", key);
}

void kt::consumeUMCount(int kind) {
    struct Use {
        const char* name;
        double value;
    };
    // Indexed by kind, with an unused entry 0: kind 4 reports one "star_meteor" at value 50. A new
    // row also needs the upper bound below raised.
    static const Use kUses[] = {{nullptr, 0},          {"star_bomb", 10},    {"star_change", 10},
                                {"star_refush", 10},   {"star_meteor", 50},  {"angle_refush", 10},
                                {"angle_meteor", 50}};
    if (kind < 1 || kind > 6) {
        engine::log("kt::consumeUMCount: no item for %d", kind);
        return;
    }
    zelto::tj::DataTJManager::use(kUses[kind].name, 1, kUses[kind].value);
}

// Id 1 depends on the game being played, and an id without a case, such as 8, is counted as
// "tap_diamond_00". Id 3 at stage 2 sends "Pay_Success" with "tap_diamond_50_success"; a stage
// other than 1 or 2 sends nothing.
void kt::payUMCount(int id, int stage) {
    std::string key;
    switch (id) {
        case 0:
        case 7: key = "tap_ui_novice"; break;
        case 1: key = GameData::getInstance()->gameType == GameData::kAngle ? "tap_angle_fast" : "tap_star_fast"; break;
        case 2: key = "tap_diamond_30"; break;
        case 3: key = "tap_diamond_50"; break;
        case 4: key = "tap_diamond_100"; break;
        case 5: key = "tap_diamond_200"; break;
        case 6: key = "tap_ui_limittime"; break;
        case 9: key = "tap_diamond_10"; break;
        default: key = "tap_diamond_00"; break;
    }
    if (stage == 1) zelto::tj::DataTJManager::event("Pay_Click", key.c_str());
    else if (stage == 2) zelto::tj::DataTJManager::event("Pay_Success", (key + "_success").c_str());
}

// The text goes in as an argument, not as the format, so a '%' in it is printed as it stands.
void kt::LogText(const std::string& text) { engine::log("%s", text.c_str()); }

namespace {
void appendRecord(const std::string& text) {
    // Opened in append mode and closed again on each call, so earlier entries are kept; if the
    // file cannot be opened the text is dropped silently.
    std::ofstream out(zelto::FileUtils::getInstance()->getWritablePath() + "record.txt", std::ios::app | std::ios::binary);
    if (out) out << text;
}
}  // namespace

void kt::LogShow(int seconds, const std::string& text) {
    char stamp[32];
    // 125 seconds are stamped "02:05". Unlike the other overload this one adds no line end, so the
    // next entry continues on the same line unless the text brings its own.
    std::snprintf(stamp, sizeof stamp, "%02d:%02d        ", seconds / 60, seconds % 60);
    appendRecord(stamp + text);
}

void kt::LogShow(const std::string& text) { appendRecord(text + "\n"); }

void kt::openAdIcon(engine::Layer*) {
    if (!zelto::XYXManager::getInstance()) engine::log("XYXManager Init Faild!");
}

void kt::layTouchElimit(Node* node) { Logic::getInstance()->addLayerEventer(node); }

void kt::openRankScene() {
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return;
    // The ranking is laid over the running scene rather than replacing it, so the scene is still
    // there underneath; toasts, at z 1000, appear above it.
    if (ZimRank* rank = ZimRank::create()) running->addChild(rank, 100);
}

engine::Node* kt::guidePerson(const std::vector<std::string>& keys, int size, bool withHint) {
    Node* box = engine::editor::NodeLoader::createNode("animation/guider.csb");
    if (!box) {
        engine::log("kt::guidePerson: no animation/guider.csb");
        return nullptr;
    }
    Node* image = ui::Helper::seekWidgetByName(box, "Image_1");
    // Without an "Image_1" the lines go on the loaded node itself and are centred by its size.
    Node* holder = image ? image : box;
    const engine::Size s = holder->getContentSize();
    const float step = size * 1.4f;
    // Centres the block of lines on the holder's middle. Three lines of size 30 have a step of 42,
    // so in a holder 200 high they sit at 142, 100 and 58. The count becomes a float before 1 is
    // taken off, so an empty list does not wrap around.
    const float top = s.height / 2 + step * (static_cast<float>(keys.size()) - 1) / 2;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        engine::Label* line = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey(keys[i]), size, "fonts/arial.ttf");
        // A line that cannot be made leaves its slot empty; the others keep their places.
        if (!line) continue;
        line->setPosition(engine::Vec2(s.width / 2, top - step * static_cast<float>(i)));
        holder->addChild(line, 1);
    }
    if (withHint) {
        if (engine::Label* hint = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("guidertip"), size, "fonts/arial.ttf")) {
            hint->setTextColor(engine::Color4B(255, 255, 0, 255));
            hint->setName("guidertip");
            // One step below the holder's bottom edge, so it stays clear of the lines however many
            // there are.
            hint->setPosition(engine::Vec2(s.width / 2, -step));
            holder->addChild(hint, 1);
        }
    }
    return box;
}
