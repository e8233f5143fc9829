/*
 * Shows the win page and books its result while it is being built. init takes the current level
 * from the data manager, so the page must be created before that level changes; it then fills the
 * layout, queues the flowers and starts the timers. The score label waits for updateState and is
 * then counted up by updateScore. onEnter and onExit announce the page and withdraw it again, and
 * both buttons remove the page and switch to a new map scene, the start button after choosing the
 * next level.
 */
#include "Classes/bubble/play/GameWin.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/RedBag.h"
#include "Classes/jsbHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kOpening = "Animation1";
const char* kIdle = "Animation3";
const char* kVideoPosition = "level_win_mfzs";

// A null root gives null, so lookups can be nested and a missing layout simply skips the widgets
// that depend on it.
template <class T>
T* widget(Node* root, const char* name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

std::string decimal(int n) {
    // The longest 32-bit value, -2147483648, needs 11 characters and a terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

}  // namespace

GameWin* GameWin::createWin(int score, int stars, BubbleNum counts) {
    return initAutoreleased(new GameWin, [&](GameWin* w) { return w->init(score, stars, counts); });
}

bool GameWin::init(int score, int stars, BubbleNum counts) {
    if (!LayerColor::init()) return false;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    m_level = data->getCurrLevel();
    m_score = score;
    // The count decides which stars are hidden and how many flowers are queued, so it is held to
    // the three stars of the layout.
    m_stars = std::clamp(stars, 0, 3);
    m_counts = counts;

    jzelto::jsbHelper::getInstance()->callCFunc("startLevel", std::to_string(m_level));
    GameLogic::one()->gameCount(m_level, true);
    PlyGame::trackPage("GameWin");

    auto* backdrop = LayerColor::create(Color4B(0, 0, 0, 65));
    backdrop->setScale(4);
    addChild(backdrop);
    // The delay runs as an action of this page, so leaving within six seconds cancels the music
    // change.
    runAction(Sequence::create(DelayTime::create(6.0f), CallFuncN::create([this](Node* n) { deley_music(n); })));

    ui::Widget* layout = editor::LegacyLayoutLoader::load(kLayout);
    ui::Widget* ranking = editor::LegacyLayoutLoader::load(GameOver::kRankingLayout);
    m_layout = layout;
    if (layout) {
        addChild(layout, 1);
        GameLogic::one()->adjustPage1(layout);
    } else {
        engine::log("GameWin: layout %s missing", kLayout);
    }
    if (ranking) {
        addChild(ranking, 0);
        ranking->setVisible(false);
    }

    if (auto* exit = widget<ui::Button>(layout, "Button_exit"))
        exit->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    m_start = widget<ui::Button>(layout, "Button_start");
    if (m_start) {
        m_start->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonStart(s, t); });
        data->customAnimationPlay4(this, m_start);
        runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    }
    if (auto* num = widget<ui::TextBMFont>(widget<ui::Widget>(layout, "title"), "level_num")) num->setString(decimal(m_level));
    m_scoreLabel = widget<ui::TextBMFont>(layout, "Label_Score");
    if (m_scoreLabel) m_scoreLabel->setString("0");

    m_pager.wire(this, layout, ranking);

    const char* starNames[3] = {"star1", "star2", "star3"};
    for (int i = 0; i < 3; ++i) {
        Node* star = widget<ui::Widget>(layout, starNames[i]);
        // Flowers are children of the page while stars sit in the layout, hence the added layout
        // position. A missing star still gets an entry, which keeps the index equal to the star's
        // place.
        m_flowerPoints.push_back(star && layout ? star->getPosition() + layout->getPosition() : Vec2());
        if (star && i >= m_stars) star->setVisible(false);
    }
    if (m_stars >= 1) {
        // The first flower opens after 0.9 seconds and the others follow 0.5 apart, so three stars
        // bloom at 0.9, 1.4 and 1.9.
        std::vector<FiniteTimeAction*> flowers{DelayTime::create(0.9f), CallFuncN::create([this](Node* n) { Flower(n); })};
        for (int i = 1; i < m_stars; ++i) {
            flowers.push_back(DelayTime::create(0.5f));
            flowers.push_back(CallFuncN::create([this](Node* n) { Flower(n); }));
        }
        runAction(Sequence::create(flowers));
    }

    m_shownScore = 0;
    // At least one point a step, so a score below 15 still counts up to its value.
    m_scoreStep = std::max(1, score / 15);
    m_counting = false;

    // Booking reads m_level, m_score and m_stars, so it has to follow their assignment above.
    book();

    fillColourPanel(layout, counts);
    if (Node* light = widget<ui::Widget>(layout, "bg_light2")) light->runAction(RepeatForever::create(RotateBy::create(14, 360)));
    editor::LegacyAnimations::getInstance()->play(kLayout, kOpening, [this] { callback2(); });
    if (GameLogic::one()->canOpenPlaque(kVideoPosition, m_level) && GameLogic::one()->isAdReady(kVideoPosition, "video")) {
        // The wait ends just after the last flower has started: three stars give 2.0 seconds
        // against 1.9, one star gives 1.0 against 0.9.
        runAction(Sequence::create(DelayTime::create((m_stars + 1) * 0.5f), CallFunc::create([this] {
                                       if (RedBag* bag = RedBag::create()) addChild(bag, 10);
                                   })));
    }

    const Size v = Director::getInstance()->getVisibleSize();
    // A visible height of 1280 gives scale 1 and 1920 gives 1.5; the width plays no part.
    setScale(v.height / 1280);
    // This timer ticks from the start but has no effect until updateState sets m_counting.
    schedule([this](float dt) { updateScore(dt); }, kCountInterval, "updateScore");
    scheduleOnce([this](float dt) { updateState(dt); }, kCountStart, "updateState");
    return true;
}

void GameWin::book() {
    BUBBLESaveManage::Batch batch;   // the win's keys are written together, in one flush
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int level = m_level;
    // Score and stars are compared separately, so a replay can improve one without lowering the
    // other.
    if (data->getLevelScore(level) < m_score) data->setLevelScore(level, m_score);
    if (data->getLevelStar(level) < m_stars) data->setLevelStar(level, m_stars);
    // Only a win on the level that marks the current lock opens another; replaying an earlier one
    // unlocks nothing.
    if (level == data->getLevelLock()) {
        data->setShowMapLevel(level);
        data->levelUnlock();
    }
    if (m_stars == 3) {
        const int lives = data->getLife() + 1;
        data->setLife(lives);
        // The time is reset only when the new life reaches the maximum. With a maximum of 5, going
        // from 4 to 5 stamps the current time, while going from 2 to 3 leaves the old one.
        if (lives >= data->getMaxLife()) data->setLastTime(BubbleDataManager::getCurrentTime());
    }
}

void GameWin::onEnter() {
    LayerColor::onEnter();
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    BubbleDataManager::getInstance()->setShow_Win(true, this);
    if (GameLogic::one()->canOpenPlaque("level_win", m_level)) GameLogic::one()->openAd("level_win");
}

void GameWin::onExit() {
    stopAllActions();
    // These animations run in a shared player under the layout's name, not as actions of this
    // page, so stopAllActions does not reach them. The opening's callback also holds this page's
    // pointer.
    editor::LegacyAnimations::getInstance()->stop(kLayout, kOpening);
    editor::LegacyAnimations::getInstance()->stop(kLayout, kIdle);
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    LayerColor::onExit();
}

void GameWin::updateScore(float) {
    if (!m_counting || m_shownScore >= m_score) return;
    // The last step is cut to the exact score. For 1000 the step is 66, so 15 ticks reach 990 and
    // the sixteenth shows 1000.
    m_shownScore = std::min(m_shownScore + m_scoreStep, m_score);
    if (m_scoreLabel) m_scoreLabel->setString(decimal(m_shownScore));
}

void GameWin::updateState(float) {
    m_counting = true;
    PlyGame::showAds(true);
}

void GameWin::Flower(Node*) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::WinFlower);
    ArmatureData::getInstance()->addFile("Particle/Win/UI_XJ_Effect.ExportJson");
    Armature* flower = Armature::create("UI_XJ_Effect");
    const std::size_t i = static_cast<std::size_t>(m_flowerIndex);
    // The index moves on before the null check, so a flower that fails to load does not shift the
    // next one onto its star.
    ++m_flowerIndex;
    if (!flower) return;
    flower->setPosition((i < m_flowerPoints.size() ? m_flowerPoints[i] : Vec2()) + Vec2(0, 35));
    addChild(flower, 10);
    flower->getAnimation()->playWithIndex(0);
    flower->getAnimation()->setMovementEventCallFunc(this, &GameWin::animationEvent);
}

void GameWin::animationEvent(Armature* armature, MovementEventType, const std::string&) {
    // A flower that has already left its parent is skipped, so a further event for it does
    // nothing.
    if (armature && armature->getParent()) armature->removeFromParentAndCleanup(true);
}

void GameWin::callback2() { editor::LegacyAnimations::getInstance()->play(kLayout, kIdle); }

void GameWin::deley_music(Node*) { AudioManager::GetInstance()->playMusicByID(MusicId::Map); }

void GameWin::Deley_dou(Node*) {
    if (m_start) BubbleDataManager::getInstance()->customAnimationPlay4(this, m_start);
}

void GameWin::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click);
    } else if (type == ui::TouchEventType::ENDED) {
        engine::Scene* map = bubble::dispatch::newMapScene();
        // Removing the page can drop its last reference while this handler is still running, so
        // the guard holds it until the block ends.
        RefGuard keep(this);
        removeFromParentAndCleanup(true);
        if (map) Director::getInstance()->replaceScene(map);
    }
}

void GameWin::touchBUttonStart(Ref* sender, ui::TouchEventType type) {
    auto* node = dynamic_cast<Node*>(sender);
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (type) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click); break;
        case ui::TouchEventType::CANCELED: data->customAnimationPlay4(this, node); break;
        case ui::TouchEventType::ENDED: {
            data->customAnimationPlay4(this, node);
            data->setShowStart(true);
            data->setWinWond(1);
            // The next level and the start flag are set before the map scene is created, so they
            // are in place while it is built. At kLevelCap the level stays where it is.
            data->setCurrLevel(m_level >= BubbleDataManager::kLevelCap ? BubbleDataManager::kLevelCap : m_level + 1);
            engine::Scene* map = bubble::dispatch::newMapScene();
            RefGuard keep(this);
            removeFromParentAndCleanup(true);
            if (map) Director::getInstance()->replaceScene(map);
            break;
        }
        case ui::TouchEventType::MOVED: break;
    }
}

void GameWin::Pageview_left(Ref*, ui::TouchEventType type) { m_pager.onLeft(type); }
void GameWin::Pageview_right(Ref*, ui::TouchEventType type) { m_pager.onRight(type); }
void GameWin::Pageview_listen(Ref*, int) { m_pager.onTurned(); }
