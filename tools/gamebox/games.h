// The runner's way into the games: the commands of a play script that call the game box itself
// rather than the device (enter FLAG, minigame TYPE, lobby, seed N).
#pragma once
#include <string>

namespace runner {

// Enters a game of the game list, as the script side's runScene does.
bool enterGame(const std::string& flag, std::string* error);
// Starts a mini-game of the box the way the lobby's game buttons do: the game type (and, for the
// 11x13 falling game, its landing-hint control) written to the record, then the host scene.
// Needs a game entered first. On success *state tells what the record holds then.
bool startMiniGame(int type, std::string* state, std::string* error);
// Returns to the mini-games' lobby as a game's home button does (kt::backToMain). Needs a game
// entered first.
bool enterLobby(std::string* error);
// Seeds the one random source that every draw of the game goes through.
void seedRandom(unsigned int seed);

}  // namespace runner
