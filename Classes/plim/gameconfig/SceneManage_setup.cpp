// The 11x13 game's set-up, its saved record (_tetrisdata in GameData) and resuming.
#include <algorithm>
#include <cstdio>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"

namespace {

const char* const kBackPicture = "animation/Start/chessdi.png";
constexpr float kBackScale = 1.392f;

std::string clockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

SceneManage::~SceneManage() {
    // The listener is still null when init failed before creating it.
    if (touchListener) getEventDispatcher()->removeEventListener(touchListener);
}

bool SceneManage::savedGameUsable(const _tetrisdata& saved) { return Board::recordUsable(saved, 9); }

bool SceneManage::init() {
    if (!BaseManage::init()) return false;
    GameData* data = GameData::getInstance();
    // Must be set before initChess, which places the clip area and the cells from it.
    chessBottom = data->pieceRowY;
    initChess();
    setTouchState(TOUCH_OPEN);
    // The board stays BUSY through the set-up; the delayed step in LevelUpMotion turns it to
    // RUNNING.
    gameState = BUSY;
    setmBoxSave(true);
    // -1 means no piece, and the touch handlers and Rotate do nothing while boxShape is negative.
    boxShape = holdShape = -1;
    controlMode = data->controlMode;
    guideMode = resumePending = riseDue = false;
    pieceSeconds = 0;
    riseTime = 0;
    guideStep = guideDropCount = 0;
    for (auto& column : chess) std::fill(std::begin(column), std::end(column), 0);
    for (auto& column : chessColor) std::fill(std::begin(column), std::end(column), 0);
    bool restored = false;
    // Only this style reads the record back; the others start a fresh game each time and have no
    // guide.
    if (controlMode == 2) {
        saveRecord = data->tetrisData;
        // Only the low byte of guideDone and hasSave counts as the flag, so the upper bits of the
        // field do not matter: 0x100 still reads as not done.
        if (!(saveRecord.guideDone & 0xff)) guideMode = true;
        if (saveRecord.hasSave & 0xff) {
            if (savedGameUsable(saveRecord)) restored = true;
            else engine::log("SceneManage: the saved game is out of range; a new game starts");
        }
    }
    if (restored) resumeRecord(saveRecord);
    else freshGame();
    // The guide's pattern replaces whatever the resumed or fresh game put on the board, so this
    // has to come after both.
    if (guideMode) {
        guideStep = 1;
        guideChess();
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) {
                // guideChess wrote only the colours; setting every cell through board_ brings the
                // rest of the board's state in line with them, empty cells included.
                board_.set(c, r, chessColor[c][r]);
                // A block that is already there under this tag is kept, so no cell gets two
                // sprites.
                if (chessColor[c][r] > 0 && !chessNode->getChildByTag(c * kRows + r)) addBlock(c, r);
            }
    }
    // Comes after the board is complete, since it shows the banner and starts the first piece.
    LevelUpMotion();
    touchListener = boardkit::listenToTouches(this);
    // No touch reaches the handlers until the listener is enabled.
    touchListener->setEnabled(false);
    schedule([this](float dt) { timeSchedule(dt); }, "timeSchedule");
    return true;
}

void SceneManage::initChess() {
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const float cx = o.x + engine::Director::getInstance()->getVisibleSize().width / 2;
    const float bottom = o.y + static_cast<float>(chessBottom);
    // The clip area is exactly the board: 638 is 11 columns of 58 and 754 is 13 rows of 58, with
    // column 5 centred on cx.
    clipBoard(cx - 319, cx + 319, bottom, bottom + 754);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            engine::Sprite* back = engine::Sprite::create(kBackPicture);
            // A picture that fails to load costs only the background of its cell, not the set-up.
            if (!back) continue;
            back->setScale(kBackScale);
            back->setPosition(chessPos(c, r));
            // The backgrounds belong to the layer and not to chessNode, so looking up blocks there
            // by tag does not meet them.
            addChild(back);
        }
    hongbaoTipLabel = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("hongbaotip"), 20, "fonts/arial.ttf");
    if (hongbaoTipLabel) {
        hongbaoTipLabel->setColor(engine::Color3B(255, 255, 0));
        hongbaoTipLabel->setVisible(false);
        hongbaoTipLabel->setPosition(engine::Vec2(320, 930));
        addChild(hongbaoTipLabel, 1);
    }
    const engine::Vec2 at = kt::posChange(engine::Vec2(60, 1080));
    if (ktMenu* button = ktMenu::createWithImage2("animation/tupian/hb.png", [this] { hongbaoClick(); }, false)) {
        button->setAnchorPoint(engine::Vec2(0, 0));
        button->setPosition(at);
        addChild(button, 1, "hongbaomenu");
    }
    const int left = GameData::getInstance()->tetrisData.hongbaoTime;
    // A negative count is shown as 00:00.
    if (engine::Label* label = ktTTFLabel::createWithString(clockText(std::max(left, 0)), 20, "fonts/arial.ttf")) {
        label->setPosition(at - engine::Vec2(0, 45));
        addChild(label, 1, "hongbaofnt");
        if (left == 0) label->setVisible(false);
    }
    // With the count already at 0, hongbaoFlush returns before its ready steps, so the swing has
    // to be started here.
    if (left == 0) hongbaoSwing(true);
    schedule([this](float dt) { hongbaoFlush(dt); }, 1.0f, "hongbaoFlush");
    schedule([this](float dt) { pauseupdate(dt); }, 1.0f, "pauseupdate");
}

// A game in the guide is never kept as resumable, even with keep set: hasSave becomes 0 and the
// next init starts fresh.
void SceneManage::dataSave(bool keep) {
    GameData* data = GameData::getInstance();
    if (keep && !guideMode) keepRecord(saveRecord);
    else saveRecord.hasSave = 0;
    saveRecord.guideDone = 1;
    // The red-packet countdown runs in GameData's record; a copy taken earlier would turn it back.
    saveRecord.hongbaoTime = data->tetrisData.hongbaoTime;
    // Matches init, which reads the record only in this style. Other styles leave tetrisData alone
    // but still save GameData, and with it the running countdown.
    if (data->controlMode == 2) data->tetrisData = saveRecord;
    data->dataSave();
}
