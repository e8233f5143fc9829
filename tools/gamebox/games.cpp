/*
 * Gives the runner its way into the game box's own code: entering a game, starting minigames,
 * opening pages, and reading balances and saved progress. It works through the games' singletons,
 * so what it reads is their live state, apart from the two save files that readSavedState() checks
 * on disk. enterGame() has to succeed before minigames, the lobby or pages are accepted. Without
 * GAMEBOX_RUNNER_GAMES the same functions exist but fail with a message or return empty results,
 * so callers need no conditional code.
 */
#include "tools/gamebox/games.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/engine/Settings.h"
#include "platform/random.h"

// The game calls need the game box's own layer; a build restricted to lower layers has none.
#ifdef GAMEBOX_RUNNER_GAMES
#include "Classes/SceneManger.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/block/OneZeroScene.h"
#include "platform/engine/Director.h"
#endif

namespace runner {

namespace {
// Set by enterGame() and not cleared again here, so one successful entry opens the other calls for
// the rest of the process.
bool entered = false;
}

#ifdef GAMEBOX_RUNNER_GAMES

// The item's own flag is compared with the one asked for, so a lookup that yields some other item
// counts as unknown and no scene is run. As in the other calls here, error may be null.
bool enterGame(const std::string& flag, std::string* error) {
    jzelto::SceneManger* sm = jzelto::SceneManger::getInstance();
    if (sm->getGameItem(flag).gameFlag != flag) {
        if (error) *error = "no game \"" + flag + "\" in the game list";
        return false;
    }
    sm->runScene(flag);
    entered = true;
    return true;
}

bool startMiniGame(int type, std::string* state, std::string* error) {
    if (!entered) {
        if (error) *error = "minigame needs a game entered first (enter FLAG)";
        return false;
    }
    // createScene() takes no argument, so the type is put into GameData before it is called. If
    // the scene then fails to build, the new gameType stays set.
    GameData* data = GameData::getInstance();
    data->gameType = type;
    if (type == 0) data->controlMode = 2;   // the lobby starts the 11x13 game with landing hints
    engine::Scene* scene = GameScene::createScene();
    if (!scene) {
        if (error) *error = "the host scene of game type " + std::to_string(type) + " failed to build";
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene);
    // Read back from GameData after the scene was built. For types other than 0, controlMode is
    // not set here, so the value shown may come from earlier play.
    if (state) *state = "gameType " + std::to_string(data->gameType) + " controlMode " + std::to_string(data->controlMode);
    return true;
}

bool startMiniGameWord(const std::string& word, std::string* state, std::string* error) {
    // "onezero" has a scene class of its own and leaves GameData's gameType alone. Other words are
    // read as numbers: "7" starts type 7.
    if (word != "onezero") return startMiniGame(std::atoi(word.c_str()), state, error);
    if (!entered) {
        if (error) *error = "minigame needs a game entered first (enter FLAG)";
        return false;
    }
    engine::Scene* scene = OneZeroScene::createScene();
    if (!scene) {
        if (error) *error = "the second 8x8 puzzle's scene failed to build";
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene);
    if (state) *state = "onezero scene";
    return true;
}

std::vector<std::string> gameFlags() {
    std::vector<std::string> out;
    for (const auto& item : jzelto::SceneManger::getInstance()->getGameItems()) out.push_back(item.first);
    return out;
}

std::vector<int> miniGameTypes() {
    std::vector<int> out;
    // Probes types 0 to 15; a game with a higher type needs this bound raised to be listed.
    for (int type = 0; type < 16; ++type)
        if (GameScene::hasGame(type)) out.push_back(type);
    return out;
}

// A key is present only when its source is available, so a missing key differs from a balance of
// 0. readSavedState() relies on this, taking "bubble.gold" as the sign that the bubble data may be
// read.
std::map<std::string, long long> readBalances() {
    std::map<std::string, long long> out;
    if (jzelto::SceneManger::getInstance()->getGameItems().count("bubo")) {   // the main game, entered at start-up
        BubbleDataManager* bubble = BubbleDataManager::getInstance();
        out["bubble.gold"] = bubble->getGold();
        out["bubble.lives"] = bubble->getLife();
    }
    GameData* box = GameData::getInstance();
    if (box->isLoaded()) out["box.diamonds"] = box->diamonds();
    return out;
}

SavedState readSavedState(const std::string& writable) {
    SavedState s;
    // Returns false when the file cannot be opened, and both checks below then skip it: a save not
    // yet written is no problem. assign() replaces the old contents, so one buffer serves both
    // files.
    auto readFile = [&](const std::string& name, std::string* bytes) {
        std::ifstream in(writable + "/" + name, std::ios::binary);
        if (!in) return false;
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    };
    std::string bytes;
    std::map<std::string, std::string> entries;
    if (readFile(engine::Settings::kFileName, &bytes) && !engine::Settings::decode(bytes, &entries))
        s.problems.push_back(std::string(engine::Settings::kFileName) + " does not parse");
    // Only the length is checked here, not the contents.
    if (readFile("savadata.dat", &bytes) && bytes.size() != GameData::kBlockSize)
        s.problems.push_back("savadata.dat holds " + std::to_string(bytes.size()) + " bytes, not " +
                             std::to_string(GameData::kBlockSize));

    s.balances = readBalances();
    if (s.balances.count("bubble.gold")) {
        BubbleDataManager* bubble = BubbleDataManager::getInstance();
        s.rising["bubble.levels"] = bubble->getLevelLock();
        long long stars = 0;
        // Levels count from 1 and kLevelCap is included. Stars of 3, 2 and 0 add up to 5.
        for (int level = 1; level <= BubbleDataManager::kLevelCap; ++level) stars += bubble->getLevelStar(level);
        s.rising["bubble.stars"] = stars;
        const long long lives = s.balances["bubble.lives"], most = bubble->getMaxLife();
        // Both ends are allowed: with a maximum of 5, 5 lives pass and 6 are reported. Negative
        // lives are reported here and again by the below-zero loop at the end.
        if (lives < 0 || lives > most)
            s.problems.push_back("bubble.lives " + std::to_string(lives) + " outside 0.." + std::to_string(most));
    }
    GameData* box = GameData::getInstance();
    if (box->isLoaded()) {
        s.rising["tetris.best"] = box->tetrisModelData.bestScore;
        s.rising["start.best"] = box->startData.bestScore;
        s.rising["angle.best"] = box->angleData.bestScore;
        s.rising["fillup.best"] = box->fillupData.bestScore;
    }
    // Runs over whatever readBalances() returned, so a balance added there is checked without a
    // change here.
    for (const auto& b : s.balances)
        if (b.second < 0) s.problems.push_back(b.first + " is " + std::to_string(b.second) + ", below zero");
    return s;
}

bool gameEntered() { return entered; }

bool enterLobby(std::string* error) {
    if (!entered) {
        if (error) *error = "lobby needs a game entered first (enter FLAG)";
        return false;
    }
    kt::backToMain();
    return true;
}

bool openPage(const std::string& name, const std::string& arg, std::string* error) {
    if (!entered) {
        if (error) *error = "page needs a game entered first (enter FLAG)";
        return false;
    }
    PayScene* pages = PayScene::getInstance();
    // Pages that take no argument, held as member function pointers and called on the PayScene
    // instance. A new page of this sort needs only an entry here.
    static const std::map<std::string, void (PayScene::*)()> plain = {
        {"payPage1", &PayScene::payPage1},       {"payPage2", &PayScene::payPage2},
        {"payPage3", &PayScene::payPage3},       {"payPage4", &PayScene::payPage4},
        {"payPageTwo1", &PayScene::payPageTwo1}, {"payPageTwo3", &PayScene::payPageTwo3},
        {"levelReward", &PayScene::levelReward}, {"fillupProp", &PayScene::fillupProp},
        {"turnTable", &PayScene::turnTable}};
    const auto it = plain.find(name);
    // A plain page given an argument is refused rather than opened without it: payPage1 with 3
    // ends in the error no page "payPage1 3". specialGiftPage without an argument fails the same
    // way.
    if (it != plain.end() && arg.empty()) {
        (pages->*(it->second))();
        return true;
    }
    if (name == "specialGiftPage" && !arg.empty()) {
        pages->specialGiftPage(std::atoi(arg.c_str()));
        return true;
    }
    if (error) *error = "no page \"" + name + (arg.empty() ? "" : " " + arg) + "\"";
    return false;
}

void traceToasts() {
    // The key is printed only when it differs from the text shown. Flushing after each toast gets
    // the line out at once even when stdout is a pipe or a file.
    Toast::setShownObserver([](const Toast& toast) {
        if (toast.text() != toast.key()) std::printf("[toast] %s (key %s)\n", toast.text().c_str(), toast.key().c_str());
        else std::printf("[toast] %s\n", toast.text().c_str());
        std::fflush(stdout);
    });
}

#else

void traceToasts() {}

bool enterGame(const std::string&, std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

// The state string is left untouched, as in a failed start of the full build.
bool startMiniGame(int, std::string*, std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

bool startMiniGameWord(const std::string&, std::string*, std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

bool enterLobby(std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

bool openPage(const std::string&, const std::string&, std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

std::vector<std::string> gameFlags() { return {}; }
std::vector<int> miniGameTypes() { return {}; }
bool gameEntered() { return false; }
std::map<std::string, long long> readBalances() { return {}; }
// An empty problems list here means that nothing was examined, not that the files were found to be
// in order.
SavedState readSavedState(const std::string&) { return {}; }

#endif

// Stands outside the conditional part, so the seed takes effect in both kinds of build.
void seedRandom(unsigned int seed) { platform::random::seed(seed); }

}  // namespace runner
