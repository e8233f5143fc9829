/*
 * Loads the settings layout, wires its buttons and keeps the fold state in m_open. The gear
 * toggles the panel through open(), while a tap on the layout's root folds it through close().
 * Both play a named timeline and switch the root's touch reception along with the state. The music
 * and effects buttons flip switches held by AudioManager and swap their icons to match. Exit goes
 * to the play layer or raises a dialog on the running scene, depending on m_inGame, which the
 * creator sets.
 */
#include "Classes/bubble/ui/PBGameSet.h"

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "pay/PayManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

// Null for a missing button or one without an image of that name, so callers test the result
// before loading a picture.
ui::ImageView* logoOf(ui::Button* button) {
    return button ? dynamic_cast<ui::ImageView*>(button->getChildByName("Image_logo")) : nullptr;
}

void click() { AudioManager::GetInstance()->playSoundByTag(PBGameSet::kClickSound, false); }

}  // namespace

PBGameSet* PBGameSet::create() { return initAutoreleased(new PBGameSet); }

PBGameSet::~PBGameSet() = default;

bool PBGameSet::init() {
    if (!LayerColor::init()) return false;
    setName("PBGameSet");

    m_layout = editor::LegacyLayoutLoader::load(kLayoutFile);
    if (!m_layout) {
        engine::log("PBGameSet: layout %s missing", kLayoutFile);
        // Creation still succeeds, with m_layout and both button pointers left null; open() and
        // close() therefore test m_layout before using it.
        return true;   // an empty corner: nothing to press
    }
    addChild(m_layout);
    m_layout->setPosition(Vec2(0, 0));
    // The root takes touches only while the panel is unfolded. Left on, it would react to taps
    // over its area although there is nothing to fold.
    m_layout->setTouchEnabled(false);
    m_layout->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchOtherClose(s, t); });

    Node* panel = m_layout->getChildByName("Image_setButton_bg");
    auto* gear = dynamic_cast<ui::Widget*>(m_layout->getChildByName("Image_set_button"));
    m_music = panel ? dynamic_cast<ui::Button*>(panel->getChildByName("Button_music")) : nullptr;
    m_effects = panel ? dynamic_cast<ui::Button*>(panel->getChildByName("Button_sound")) : nullptr;
    auto* exit = panel ? dynamic_cast<ui::Button*>(panel->getChildByName("Button_exit")) : nullptr;

    if (m_music) m_music->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonVoice(s, t); });
    if (m_effects) m_effects->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonEffect(s, t); });
    if (exit) exit->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    if (gear) gear->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchOtherOpen(s, t); });

    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->customAnimationPlay4(this, m_music);
    data->customAnimationPlay4(this, m_effects);
    data->customAnimationPlay4(this, exit);

    AudioManager* audio = AudioManager::GetInstance();
    // The icons start from the stored switches, so a panel created later shows the choice made in
    // an earlier one.
    if (auto* logo = logoOf(m_music)) logo->loadTexture(audio->getMusicSwitchSet() ? kMusicOn : kMusicOff);
    if (auto* logo = logoOf(m_effects)) logo->loadTexture(audio->getVoiceSwitchSet() ? kEffectsOn : kEffectsOff);

    // Scales by height alone against a 1280-high design: 1280 gives 1, 1920 gives 1.5.
    m_layout->setScale(Director::getInstance()->getVisibleSize().height / 1280);
    return true;
}

void PBGameSet::onEnter() { LayerColor::onEnter(); }

void PBGameSet::onExit() {
    stopTimelines();
    LayerColor::onExit();
}

// Stops both directions, so that a quick second tap does not leave the opening and closing
// timelines running against each other.
void PBGameSet::stopTimelines() {
    auto* anims = editor::LegacyAnimations::getInstance();
    anims->stop(kLayoutFile, "close");
    anims->stop(kLayoutFile, "open");
}

// Acts as a toggle, so callers that need the panel folded must use close(), which can be repeated
// without effect.
void PBGameSet::open() {
    auto* anims = editor::LegacyAnimations::getInstance();
    if (m_open) {
        stopTimelines();
        anims->play(kLayoutFile, "close");
        m_open = false;
        if (m_layout) m_layout->setTouchEnabled(false);
    } else {
        m_open = true;
        stopTimelines();
        anims->play(kLayoutFile, "open");
        if (m_layout) {
            m_layout->setTouchEnabled(true);
            m_layout->setOpacity(165);
        }
    }
}

void PBGameSet::close() {
    if (!m_open) return;
    stopTimelines();
    editor::LegacyAnimations::getInstance()->play(kLayoutFile, "close");
    m_open = false;
    if (m_layout) m_layout->setTouchEnabled(false);
}

void PBGameSet::setCannotouch(bool react) { m_canTouch = react; }

// The pattern shared by all the handlers: the click sounds on press, the action waits for the
// release, and other touch events do nothing.
void PBGameSet::touchOtherOpen(Ref*, ui::TouchEventType type) {
    if (!m_canTouch) return;
    if (type == ui::TouchEventType::BEGAN) click();
    else if (type == ui::TouchEventType::ENDED) open();
}

void PBGameSet::touchOtherClose(Ref*, ui::TouchEventType type) {
    if (!m_canTouch) return;
    if (type == ui::TouchEventType::BEGAN) click();
    else if (type == ui::TouchEventType::ENDED) close();
}

void PBGameSet::touchButtonVoice(Ref*, ui::TouchEventType type) {
    if (!m_canTouch) return;
    if (type == ui::TouchEventType::BEGAN) {
        click();
    } else if (type == ui::TouchEventType::ENDED) {
        AudioManager* audio = AudioManager::GetInstance();
        // Read before the change, so the icon takes the opposite state: music on loads the off
        // picture and then stores false.
        const bool on = audio->getMusicSwitchSet();
        if (auto* logo = logoOf(m_music)) logo->loadTexture(on ? kMusicOff : kMusicOn);
        audio->setMusicSwitch(!on);
    }
}

void PBGameSet::touchButtonEffect(Ref*, ui::TouchEventType type) {
    if (!m_canTouch) return;
    if (type == ui::TouchEventType::BEGAN) {
        click();
    } else if (type == ui::TouchEventType::ENDED) {
        AudioManager* audio = AudioManager::GetInstance();
        // Same order as for the music: the old value picks the new icon, then its opposite is
        // stored.
        const bool on = audio->getVoiceSwitchSet();
        if (auto* logo = logoOf(m_effects)) logo->loadTexture(on ? kEffectsOff : kEffectsOn);
        audio->setVoiceSwitchSet(!on);
    }
}

void PBGameSet::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (!m_canTouch) return;
    if (type == ui::TouchEventType::BEGAN) click();
    else if (type == ui::TouchEventType::ENDED) exitGame();
}

// In the play layer the request goes to the direct parent, so this panel must be a child of the
// PlayHost itself; under any other parent nothing happens.
void PBGameSet::exitGame() {
    if (m_inGame) {
        if (auto* play = dynamic_cast<PlayHost*>(getParent())) play->pause_game();
        return;
    }
    Scene* scene = Director::getInstance()->getRunningScene();
    // The tag marks a dialog that is already up, so repeated presses do not stack a second one.
    if (!scene || scene->getChildByTag(kExitTag)) return;
    engine::log("ExitGame key: %d", zelto::pay::PayManager::isExitGame() ? 1 : 0);
    // The tag given here is what the check above looks for; a null dialog adds nothing, and the
    // next press tries again.
    if (engine::Node* dialog = bubble::dispatch::newExitDialog()) scene->addChild(dialog, kExitZOrder, kExitTag);
}
