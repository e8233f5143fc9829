/*
 * Turns a line count into praise and a finished level into an ad request, reading language and
 * skip flag from the shared GameData.
 */
#include "Classes/plim/common/PuzzleSteps.h"

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"

namespace boardkit {

void praiseForLines(int lines, const std::function<void(const std::string&)>& show) {
    const bool z = GameData::getInstance()->languageMode == kLanguageChinese;
    if (lines == 2) {
        show("zan.png");
        ktMusic::playEffect(z ? "video/zan_Z.mp3" : "video/zan.mp3", false);
    } else if (lines >= 3) {
        show("great.png");
        ktMusic::playEffect(z ? "video/great_Z.mp3" : "video/great.mp3", false);
    }
}

void levelWinAd(int level) {
    GameData* data = GameData::getInstance();
    if (!data->skipLevelAd && kt::showOfLevelwin(level)) Logic::getInstance()->openAd("level_win", nullptr, nullptr);
    // Cleared outside the condition, so a skip is used up even on a level that earns no ad.
    data->skipLevelAd = false;
}

}  // namespace boardkit
