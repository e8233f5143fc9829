/*
 * Reads the game list into two maps keyed by flag and switches between games by rebuilding the
 * search paths and the archive order. The list must be loaded before the first entry, since that
 * fills both maps and the main flag that the way back to the menu uses. An entry first records
 * time and counts, then hands the item's settings to the entry class, then sets paths and
 * archives, and calls enterGame after all of these so that the game starts with its own resources
 * in place. The archive order lives in FileUtils and carries over from one game to the next.
 */
#include "Classes/SceneManger.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Classes/HelperBase.h"
#include "Classes/Logic.h"
#include "Classes/jsbHelper.h"
#include "core/CoreManager.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Value.h"
#include "platform/script/ScriptHost.h"

namespace jzelto {

namespace {

// parseItem reads these with dict.at, which throws on a missing key, so a newly read key has to be
// added here as well.
const char* const kListKeys[] = {"gameFlag", "gameName", "gameType", "gameSize", "beganJs",
                                 "designResolution", "isGameMain", "index", "resPath"};

// The size test must come first: without it the unsigned subtraction would wrap around for a text
// shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The registry's entry for a mounted name (it may keep it resolved to a full path).
std::vector<std::string>::iterator findArchive(std::vector<std::string>& paths, const std::string& name) {
    // The slash in front of the name keeps the match to whole path parts: "game1/res.zpk" finds
    // "/x/game1/res.zpk" but not "/x/mygame1/res.zpk".
    return std::find_if(paths.begin(), paths.end(),
                        [&](const std::string& p) { return p == name || endsWith(p, "/" + name); });
}

// The entered game's archive goes ahead of those of games entered earlier, so their files do not
// shadow its own; the script archive stays first.
void moveToFront(const std::string& name) {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    std::vector<std::string> paths = fu->getZpkPaths();
    auto it = findArchive(paths, name);
    if (it == paths.end()) return;
    // Copied before the erase, which invalidates the iterator.
    const std::string entry = *it;
    paths.erase(it);
    // Taken after the erase for the same reason. With script, A, B mounted, moving B gives script,
    // B, A; without a script archive at the head, B becomes the very first.
    auto at = paths.begin();
    if (at != paths.end() && (*at == "script.zpk" || endsWith(*at, "/script.zpk"))) ++at;
    paths.insert(at, entry);
    fu->setZpkPaths(paths);
}

}  // namespace

SceneManger* SceneManger::getInstance() {
    static SceneManger instance;
    return &instance;
}

bool SceneManger::parseItem(const std::map<std::string, std::string>& dict, GameItem* item) {
    for (const char* key : kListKeys) {
        if (!dict.count(key)) {
            engine::log("gameItem.xml: an entry lacks \"%s\"; skipped", key);
            return false;
        }
    }
    const std::vector<std::string> size = Tool::getInstance()->splitStr(dict.at("gameSize"), ",");
    if (size.size() < 2) {
        engine::log("gameItem.xml: gameSize \"%s\" of %s is not two numbers; skipped", dict.at("gameSize").c_str(),
                    dict.at("gameFlag").c_str());
        return false;
    }
    item->gameFlag = dict.at("gameFlag");
    item->gameName = dict.at("gameName");
    item->gameType = dict.at("gameType");
    // atoi stops at the first character that is not part of a number, so "640,960" gives 640 by
    // 960 and a part without leading digits gives 0.
    item->gameSize = engine::Size(static_cast<float>(std::atoi(size[0].c_str())), static_cast<float>(std::atoi(size[1].c_str())));
    item->beganJs = dict.at("beganJs");
    item->designResolution = std::atoi(dict.at("designResolution").c_str());
    item->isGameMain = Tool::getInstance()->strToBool(dict.at("isGameMain")) ? 1 : 0;
    item->index = std::atoi(dict.at("index").c_str());
    item->resPath = dict.at("resPath");
    return true;
}

void SceneManger::init() {
    Time::getInstance()->saveFirstEnterTime();
    assetRoot_ = "assets/";
    currentSceneStr_ = "main";
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    // Has to precede the read below, whose path is relative. runScene later replaces this list as
    // a whole.
    fu->setSearchPaths({"../../Resources/", "assets/"});
    const engine::ValueVector list = fu->getValueVectorFromFile("xml/gameItem.xml");
    for (const engine::Value& element : list) {
        std::map<std::string, std::string> dict;
        for (const auto& kv : element.asValueMap()) dict[kv.first] = kv.second.asString();
        GameItem item;
        if (!parseItem(dict, &item)) continue;
        // If several entries are marked as main, the last one read wins.
        if (item.isGameMain) gameMainStr_ = item.gameFlag;
        // A repeated flag keeps its first helper, and emplace below likewise keeps its first item,
        // so the two maps stay in step.
        if (!helpers_.count(item.gameFlag)) helpers_[item.gameFlag] = HelperBase::getHelperIns(item.gameFlag);
        items_.emplace(item.gameFlag, item);
    }
}

void SceneManger::mountUpdateArchive(const std::string& writable) {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    const std::string archive = writable + "update.zpk";
    if (!fu->isFileExist(archive)) return;
    // A downloaded archive holds scripts: it is mounted only when the update's manifest gives
    // its digest and the bytes match it.
    std::string expected;
    rapidjson::Document doc;
    const std::string manifest = fu->getStringFromFile(writable + "update.manifest");
    doc.Parse(manifest.c_str(), manifest.size());
    // Each level is checked for presence and type before it is used, because the manifest may be
    // missing, cut short or shaped differently. Any such case leaves the digest empty, which ends
    // in the refusal below.
    if (!doc.HasParseError() && doc.IsObject()) {
        auto assets = doc.FindMember("assets");
        if (assets != doc.MemberEnd() && assets->value.IsObject()) {
            auto entry = assets->value.FindMember("update.zpk");
            if (entry != assets->value.MemberEnd() && entry->value.IsObject()) {
                auto md5 = entry->value.FindMember("md5");
                if (md5 != entry->value.MemberEnd() && md5->value.IsString()) expected = md5->value.GetString();
            }
        }
    }
    if (expected.empty()) {
        engine::log("%s has no digest in update.manifest; not mounted", archive.c_str());
        return;
    }
    // A new manifest is written with just this one archive and its digest, so the kit gets no
    // other asset that the stored manifest may name.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("assets");
    w.StartObject();
    w.Key("update.zpk");
    w.StartObject();
    w.Key("md5");
    w.String(expected.c_str());
    w.EndObject();
    w.EndObject();
    w.EndObject();
    if (fu->mountManifestArchives(buffer.GetString(), writable) == 0) return;   // the kit logs the mismatch
    // Mounted first by the kit; the script archive stays ahead of it.
    moveToFront(archive);
}

void SceneManger::runScene(std::string flag) {
    engine::log("runScene %s", flag.c_str());
    auto helperIt = helpers_.find(flag);
    auto itemIt = items_.find(flag);
    if (itemIt == items_.end()) {
        // Entering nothing must not tear down the running game's search paths.
        engine::log("runScene: no game \"%s\" in the game list", flag.c_str());
        return;
    }
    // The time mark and the counts come after the lookup, so an unknown flag is neither timed nor
    // counted.
    Time::getInstance()->saveEnterTime();
    Logic::getInstance()->eachPlayGameEnterCheck(flag);
    Logic::getInstance()->dayPlayGameEnterCheck(flag);
    zelto::CoreManager::setGameName(flag);
    engine::Director::getInstance()->setDisplayStats(false);

    HelperBase* helper = helperIt == helpers_.end() ? nullptr : helperIt->second;
    const GameItem item = itemIt->second;
    // The helper gets its settings before enterGame is called on it. A game without a helper still
    // gets its paths, archives and enter event, but nothing is started for it.
    if (helper) {
        helper->setGameName(item.gameName);
        helper->setGameType(item.gameType);
        helper->setGameSize(item.gameSize);
        helper->setBeganJs(item.beganJs);
        helper->setDesignResolution(item.designResolution);
        helper->setIsGameMain(item.isGameMain);
    }
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    const std::string w = fu->getWritablePath();
    engine::log("writePath : %s", w.c_str());
    // The writable folders stand ahead of the packaged ones. With w as "/data/" and the game name
    // "pop", the list begins "/data/", "/data/pop/", "/data/pop/res/", "/data/pop/src/". The
    // folder is named after gameName, not after the flag that keys the maps.
    std::vector<std::string> paths{w,          w + item.gameName + "/", w + item.gameName + "/res/",
                                   w + item.gameName + "/src/", assetRoot_, item.resPath + "/",
                                   "common/",  "commonUi/"};
    engine::log("gameItem.index : %d ", item.index);
    // Set before enterGame, so a helper that asks for the current game from there gets the new
    // one. The scene string holds the game's name, while getCurrentHelper looks up by the flag.
    currentIndex_ = item.index;
    currentSceneStr_ = item.gameName;
    currentGameFlag_ = item.gameFlag;
    fu->setSearchPaths(paths);

    // The archive moved last ends nearest the front: with a script archive at the head and a
    // mounted update, the order becomes script, this game's res.zpk, update.zpk, then the archives
    // of earlier games.
    mountUpdateArchive(w);
    const std::string res = item.resPath + "/res.zpk";
    fu->addZpkFile(res);
    moveToFront(res);

    if (helper) helper->enterGame();
    Tool::getInstance()->tjEvent((flag + "_enter").c_str());
}

void SceneManger::backMain() {
    engine::log("SceneManger::backMain1");
    engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
    engine::AudioEngine::getInstance()->stopAllEffects();
    // Reported before runScene, which overwrites the entry mark through saveEnterTime; until then
    // the mark still belongs to the game being left.
    Tj::getInstance()->enterModeTimeTj();
    engine::log("SceneManger::backMain2");
    runScene(gameMainStr_);
}

void SceneManger::addLayer(std::string name) {
    const std::string path = "commonUi/" + name;
    // The marker covers the mounting and both scripts and is cleared at the end, also when no
    // script host is started. An early return added in between would leave it set.
    jsbHelper::getInstance()->setTempCurrentSceneStr("commonUi");
    engine::FileUtils::getInstance()->addZpkFile("commonUi/res.zpk");
    if (auto* host = engine::script::ScriptHost::current()) {
        if (host->isStarted()) {
            // The configuration script runs ahead of the layer's own script, in the same host.
            host->runScript("script/reLoadConfig.js");
            host->runScript(path);
        }
    }
    jsbHelper::getInstance()->setTempCurrentSceneStr("");
}

// Returns a copy. An unknown flag gives a default item, which the caller can tell by its empty
// gameFlag.
GameItem SceneManger::getGameItem(std::string flag) const {
    auto it = items_.find(flag);
    return it == items_.end() ? GameItem() : it->second;
}

HelperBase* SceneManger::getCurrentHelper() const {
    auto it = helpers_.find(currentGameFlag_);
    return it == helpers_.end() ? nullptr : it->second;
}

void SceneManger::pushScene(engine::Scene* scene) { engine::Director::getInstance()->pushScene(scene); }
void SceneManger::popScene() { engine::Director::getInstance()->popScene(); }
void SceneManger::replaceScene(engine::Scene* scene) { engine::Director::getInstance()->replaceScene(scene); }

}  // namespace jzelto
