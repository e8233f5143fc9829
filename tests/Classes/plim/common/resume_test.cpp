// Every board game's check of a resumed game against the hostile values of a damaged record:
// the shared bounds on level, score and target, each game's record starting from one it resumes.
#include <climits>
#include <functional>

#include <gtest/gtest.h>

#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "Classes/plim/hex/AngleManage.h"
#include "Classes/plim/star/StartManage.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"

namespace {

// Level, score and target as each game's record names them, and the game's check.
struct Game {
    // Names the game in the message of a failed check.
    const char* name;
    // Puts the three values into a copy of the game's record and tells whether the game would
    // resume it.
    std::function<bool(int level, int score, int target)> usable;
};

// Pointers to members let one function serve records whose fields have different names. The
// returned function holds its own copy of the base record and changes a fresh copy on each call,
// so no case sees the values of the one before.
template <class Record>
std::function<bool(int, int, int)> checkOf(Record base, int Record::*level, int Record::*score, int Record::*target,
                                           bool (*check)(const Record&)) {
    return [=](int l, int s, int t) {
        Record r = base;
        r.*level = l;
        r.*score = s;
        r.*target = t;
        return check(r);
    };
}

// Each base record is filled just far enough to be resumed with ordinary values, so a refusal can
// only come from the level, score or target put into it. The two 8x8 games share a record type but
// have separate checks.
std::vector<Game> games() {
    _tetrisdata falling;
    falling.hasSave = 1;
    falling.savedShape = -1;
    _onezerodata onezero;
    onezero.hasSave = 1;
    _startdata start;
    start.hasGame = 1;
    for (int& v : start.board) v = 1;
    _angledate angle;
    angle.hasSave = 1;
    for (int& k : angle.savedSlotKinds) k = 1;
    _tetrismodeldata tetris;
    tetris.hasSave = 1;
    tetris.savedShape = -1;
    return {
        {"11x13", checkOf(falling, &_tetrisdata::savedLevel, &_tetrisdata::savedScore, &_tetrisdata::savedTarget,
                          &SceneManage::savedGameUsable)},
        {"8x8", checkOf(onezero, &_onezerodata::savedLevel, &_onezerodata::savedScore, &_onezerodata::savedTarget,
                        &GameManage::savedGameUsable)},
        {"second 8x8", checkOf(onezero, &_onezerodata::savedLevel, &_onezerodata::savedScore,
                               &_onezerodata::savedTarget, &OneZeroManager::savedGameUsable)},
        {"tap-to-pop", checkOf(start, &_startdata::level, &_startdata::score, &_startdata::target,
                               &StartManage::savedGameUsable)},
        {"hex", checkOf(angle, &_angledate::savedLevel, &_angledate::savedScore, &_angledate::savedTarget,
                        &AngleManage::savedGameUsable)},
        {"10x20", checkOf(tetris, &_tetrismodeldata::savedLevel, &_tetrismodeldata::savedScore,
                          &_tetrismodeldata::savedTarget, &TSceneManage::savedGameUsable)},
    };
}

// The level bound is inclusive: kMaxResumeLevel resumes and one more does not. INT_MIN + 9 is what
// a score of INT_MAX would become if adding 10 wrapped around.
TEST(Resume, EveryGameBoundsTheSavedLevelScoreAndTarget) {
    const struct {
        const char* what;
        int level, score, target;
        bool resumed;
    } cases[] = {
        {"an ordinary game", 3, 1200, 2000, true},
        {"a score at the top (its adds hold there)", 3, INT_MAX, 2000, true},
        {"the highest level", kMaxResumeLevel, 0, 100, true},
        {"a negative score", 3, -1, 2000, false},
        {"a wrapped score", 3, INT_MIN + 9, 2000, false},
        {"a negative target", 3, 10, -5, false},
        {"level 0", 0, 10, 100, false},
        {"a level past the bound", kMaxResumeLevel + 1, 10, 100, false},
        {"a level at the top", INT_MAX, 10, 100, false},
    };
    // Six games against nine cases make 54 checks; a failed one names its game and case, and the
    // rest still run.
    for (const Game& g : games())
        for (const auto& c : cases) EXPECT_EQ(g.usable(c.level, c.score, c.target), c.resumed) << g.name << ": " << c.what;
}

}  // namespace
