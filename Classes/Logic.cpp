/*
 * Counts which games were played, times the stays and sends both as statistics, with screen,
 * advert and text helpers beside them. Logic keeps one set of games for this run and one for the
 * day; the first entry of a game into a set reports that set's new size through Tj. Tj takes
 * durations from Time and the current game from SceneManger. Only the day's marks and date outlive
 * the process, in the settings store, so the day count goes on after a restart.
 */
#include "Classes/Logic.h"

#include <cstdlib>

#include "Classes/SceneManger.h"
#include "ad/ADManager.h"
#include "ad/ADManagerImpl.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/JavaBridge.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Value.h"
#include "platform/engine/ui/Layout.h"
#include "script/QDUserDefault.h"
#include "tj/DataTJManager.h"

#ifndef GAMEBOX_ACTIVITY_CLASS
// Written with slashes, the form in which JNI looks up a class. A build can define its own.
#define GAMEBOX_ACTIVITY_CLASS "com/fennix/glowpoparcade/Tomtit"
#endif

namespace jzelto {

// ---- Logic ----

Logic* Logic::getInstance() {
    static Logic instance;
    return &instance;
}

// Runs when the instance is first asked for, so the marks are cleared and read for the games
// SceneManger lists at that moment.
Logic::Logic() { initDate(); }

void Logic::initDate() {
    engine::log("initDate1");
    newDay_ = false;
    QDUserDefault* store = QDUserDefault::getInstance();
    const std::string remembered = store->getStringForKey("remberDate", "");
    const std::string today = zelto::utils::getDate();
    const std::map<std::string, GameItem>& items = SceneManger::getInstance()->getGameItems();
    // Any difference counts as a new day, including the empty text of a first run and a clock set
    // back.
    if (today != remembered) {
        newDay_ = true;
        store->setStringForKey("remberDate", today);
        // The cleared marks go out with the new date in one save, so a crash between the two
        // cannot leave yesterday's marks under today's date.
        for (const auto& item : items) store->setBoolForKey(item.first, false);
        store->save();
    }
    // On a new day the marks were just cleared and nothing is added. On the same day they rebuild
    // the set: with three marks found, the next new game is reported as 4.
    for (const auto& item : items)
        if (store->getBoolForKey(item.first, false)) daySet_[item.first] = true;
    engine::log("initDate2");
}

// Entering A, B and A again reports 1, then 2, then nothing. "home" is not counted.
void Logic::eachPlayGameEnterCheck(std::string flag) {
    if (flag == "home" || runSet_.count(flag)) return;
    runSet_[flag] = true;
    Tj::getInstance()->eachPlayNumTj(static_cast<int>(runSet_.size()));
}

void Logic::dayPlayGameEnterCheck(std::string flag) {
    if (flag == "home" || daySet_.count(flag)) return;
    QDUserDefault* store = QDUserDefault::getInstance();
    // The key is the bare flag. initDate finds it again only under a name in the game list, so
    // flags and list keys must agree. Saving ahead of the report keeps the mark even if the
    // process ends right after.
    store->setBoolForKey(flag, true);
    store->save();
    daySet_[flag] = true;
    Tj::getInstance()->dayPlayNumTj(static_cast<int>(daySet_.size()));
}

// ---- Time ----

Time* Time::getInstance() {
    static Time instance;
    return &instance;
}

// Wall-clock seconds: changing the device's clock changes the durations measured below.
int64_t Time::now() { return platform::clock::wallSeconds(); }
void Time::saveFirstEnterTime() { firstEnterTime_ = now(); }
// entered_ tells a real entry from a start value, and enterModeTimeTj relies on it before it
// reports a time.
void Time::saveEnterTime() {
    enterTime_ = now();
    entered_ = true;
}
// Meaningful only after saveFirstEnterTime; nothing here checks that it was called.
int64_t Time::getGameDTime() const { return now() - firstEnterTime_; }
int64_t Time::getModeDTime() const { return now() - enterTime_; }

// ---- Tj ----

Tj* Tj::getInstance() {
    static Tj instance;
    return &instance;
}

Tj::Tj() {
    engine::log("Tj1");
    // The same four names are sent by the methods below, so renaming an event means changing it in
    // both places.
    zelto::tj::DataTJManager::setFirstLaunchEvent(
        {{"enter_mode", ""}, {"exit_game", ""}, {"each_play_num", ""}, {"day_play_num", ""}});
    engine::log("Tj2");
}

namespace {

std::string currentFlag() { return SceneManger::getInstance()->getCurrentGameFlag(); }

}  // namespace

// Call it while the game being left is still the current one and before saveEnterTime runs again;
// otherwise the time goes to the wrong game or starts from zero.
void Tj::enterModeTimeTj() {
    const std::string flag = currentFlag();
    // Before the first game entry there is no mode to time: "enter_mode" would carry the whole
    // wall-clock seconds.
    if (Time::getInstance()->hasEntered()) {
        const int64_t seconds = Time::getInstance()->getModeDTime();
        zelto::tj::DataTJManager::event("enter_mode", {{"mode_name", flag}}, static_cast<int>(seconds));
        engine::log("enterModeTimeTj time: %lld  game: %s", static_cast<long long>(seconds), flag.c_str());
    }
}

// Covers the whole stay since saveFirstEnterTime, across all games, so it carries no game name.
void Tj::enterGameTimeTj() {
    const int64_t seconds = Time::getInstance()->getGameDTime();
    zelto::tj::DataTJManager::event("exit_game", zelto::tj::Attributes{}, static_cast<int>(seconds));
    engine::log("enterGameTimeTj time: %lld ", static_cast<long long>(seconds));
}

// The temporary string lives until the call returns, so its c_str stays valid for the call but not
// beyond it.
void Tj::eachPlayNumTj(int n) { zelto::tj::DataTJManager::event("each_play_num", std::to_string(n).c_str()); }
void Tj::dayPlayNumTj(int n) { zelto::tj::DataTJManager::event("day_play_num", std::to_string(n).c_str()); }

// The three advert events share one label form: flag "foo" and position "p1" give "foo_AD_p1".
// Only the event name tells click, show and completion apart.
void Tj::onBtnClickTj(std::string position) {
    zelto::tj::DataTJManager::event("onVideoPlay", (currentFlag() + "_AD_" + position).c_str());
}
void Tj::onBtnShowTj(std::string position) {
    zelto::tj::DataTJManager::event("onVideoShow", (currentFlag() + "_AD_" + position).c_str());
}
void Tj::onBtnCompleteTj(std::string position) {
    zelto::tj::DataTJManager::event("onVideoCompleted", (currentFlag() + "_AD_" + position).c_str());
}

// Level "3" in game "foo" becomes "3_foo". The three known kinds also drive the level calls.
void Tj::onLevelTj(std::string kind, std::string level) {
    const std::string name = level + "_" + currentFlag();
    if (kind == "startLevel")
        zelto::tj::DataTJManager::startLevel(name.c_str());
    else if (kind == "failLevel")
        zelto::tj::DataTJManager::failLevel(name.c_str(), "");
    else if (kind == "finishLevel")
        zelto::tj::DataTJManager::finishLevel(name.c_str(), "");
    // Sent for every kind, so an unknown one still arrives as a plain event.
    zelto::tj::DataTJManager::event(kind.c_str(), name.c_str());
}

// ---- Tool ----

Tool* Tool::getInstance() {
    static Tool instance;
    return &instance;
}

const char* Tool::activityClass() { return GAMEBOX_ACTIVITY_CLASS; }

// Empty pieces are dropped, so "a,,b," cut at "," gives "a" and "b" and positions are not
// preserved.
std::vector<std::string> Tool::splitStr(std::string text, std::string separator) {
    std::vector<std::string> out;
    // An empty separator would be found at start again and again without moving on, so the text is
    // returned whole.
    if (separator.empty()) {
        if (!text.empty()) out.push_back(text);
        return out;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!piece.empty()) out.push_back(piece);
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return out;
}

// "true", "01" and an empty text all count as false.
bool Tool::strToBool(const std::string& text) { return text == "1"; }

// Fewer than three texts give black, and any beyond the third are ignored. The mask keeps the low
// eight bits instead of clamping: "256" becomes 0 and "300" becomes 44.
engine::Color3B Tool::convertToRgb(std::vector<std::string> texts) {
    if (texts.size() < 3) return engine::Color3B(0, 0, 0);
    return engine::Color3B(static_cast<std::uint8_t>(std::atoi(texts[0].c_str()) & 0xFF),
                           static_cast<std::uint8_t>(std::atoi(texts[1].c_str()) & 0xFF),
                           static_cast<std::uint8_t>(std::atoi(texts[2].c_str()) & 0xFF));
}

// An index out of range and a missing key both give an empty text, so a caller cannot tell them
// from an empty entry.
std::string Tool::getStrByXml(std::string file, int index, std::string key) {
    const engine::ValueVector list = engine::FileUtils::getInstance()->getValueVectorFromFile(file);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return "";
    // The reference points into list, which must stay alive until the text has been copied out.
    const engine::ValueMap& dict = list[static_cast<std::size_t>(index)].asValueMap();
    auto it = dict.find(key);
    return it == dict.end() ? std::string() : it->second.asString();
}

void Tool::setOrientation(bool portrait) {
    engine::JniMethodInfo info;
    if (!engine::JavaBridge::getStaticMethodInfo(info, activityClass(), "setOrientation", "(Z)V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jboolean>(portrait));
    // A Java exception left pending would disturb later JNI calls, so it is dropped and the
    // orientation simply stays.
    if (info.env->ExceptionCheck()) info.env->ExceptionClear();
    // Freed by hand, because a local reference otherwise lasts until control returns to Java and
    // the table for them is limited.
    info.env->DeleteLocalRef(info.classID);
}

void Tool::openAd(const std::string& position, const AdCallback& callback) {
    zelto::ad::ADManager::openAd(position, callback);
}

void Tool::closeAd(const std::string& position) { zelto::ad::ADManager::closeAd(position); }

void Tool::adaptateScreen(engine::Node* node) {
    if (!node) return;
    // The size comes first, since the layout arranges the children by it.
    node->setContentSize(engine::Director::getInstance()->getVisibleSize());
    engine::ui::Helper::doLayout(node);
}

// Moves the node by the whole difference to the base size: in a 640 x 1280 portrait window y grows
// by 144 and x stays. The shift adds to the present position, so a second call moves the node
// again.
void Tool::adaptateScreenP(engine::Node* node, bool portrait) {
    if (!node) return;
    const engine::Size base = portrait ? engine::Size(640, 1136) : engine::Size(1136, 640);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    node->setPositionY(node->getPositionY() + (win.height - base.height));
    node->setPositionX(node->getPositionX() + (win.width - base.width));
}

// Without a value the name is sent in its place; without a name nothing is sent.
void Tool::tjEvent(const char* name, const char* value) {
    if (!name) return;
    engine::log("Tool::tjEvent %s", name);
    zelto::tj::DataTJManager::event(name, value ? value : name);
}

// The node's direct children are asked first, then each child's subtree in order. A direct child
// therefore wins over a deeper one of the same name, and among deeper ones the first branch wins.
engine::Node* Tool::getChildByName(engine::Node* node, std::string name) {
    if (!node) return nullptr;
    if (engine::Node* direct = node->getChildByName(name)) return direct;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* found = getChildByName(child, name)) return found;
    return nullptr;
}

}  // namespace jzelto
