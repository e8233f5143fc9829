// The runner's way into the games: the commands of a play script that call the game box itself
// rather than the device (enter FLAG, minigame TYPE, lobby, seed N).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace runner {

// Enters a game of the game list, as the script side's runScene does.
bool enterGame(const std::string& flag, std::string* error);
// Starts a mini-game of the box the way the lobby's game buttons do: the game type (and, for the
// 11x13 falling game, its landing-hint control) written to the record, then the host scene.
// Needs a game entered first. On success *state tells what the record holds then.
bool startMiniGame(int type, std::string* state, std::string* error);
// The minigame command's word: a game type as above, or "onezero", the second 8x8 puzzle's own
// scene (no lobby button leads there). Needs a game entered first.
bool startMiniGameWord(const std::string& word, std::string* state, std::string* error);
// Returns to the mini-games' lobby as a game's home button does (kt::backToMain). Needs a game
// entered first.
bool enterLobby(std::string* error);
// Opens a page of the lobby's page builders by name, also the ones no button opens: payPage1,
// payPage2, payPage3, payPage4, payPageTwo1, payPageTwo3, levelReward, fillupProp, turnTable,
// specialGiftPage N. Needs a game entered first.
bool openPage(const std::string& name, const std::string& arg, std::string* error);
// From now on each toast the kit shows is a trace line: "[toast] TEXT", with "(key KEY)" when
// the text came from the dictionary.
void traceToasts();
// Seeds the one random source that every draw of the game goes through.
void seedRandom(unsigned int seed);

// What the monkey may switch to: the flags of the game list and the mini-game types whose
// manager is registered with the host (nothing in a build without the game layer).
std::vector<std::string> gameFlags();
std::vector<int> miniGameTypes();
// True once a game of the list was entered through enterGame.
bool gameEntered();

// The player's saved state as the files and the data singletons hold it: values that may only
// grow or stay (levels reached, stars, best scores), balances (gold, diamonds, lives) and what
// is wrong with them (a file that does not parse, a balance out of its bounds).
struct SavedState {
    std::map<std::string, long long> rising;
    std::map<std::string, long long> balances;
    std::vector<std::string> problems;
};
SavedState readSavedState(const std::string& writable);
// The balances alone, cheap enough to read around a single step.
std::map<std::string, long long> readBalances();

}  // namespace runner
