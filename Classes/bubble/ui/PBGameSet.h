// The settings corner: a gear that folds out a panel with the music switch, the effects switch and
// the exit button. The map and the play layer each hold one. While the buttons do not react (the
// play layer before its level starts) every handler ignores its events, the click included.
#pragma once
#include "Classes/bubble/data/AudioManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class Widget;
}  // namespace ui
}  // namespace engine

class PBGameSet : public engine::LayerColor {
public:
    static constexpr int kExitTag = 1001;      // the exit dialog on the running scene
    static constexpr int kExitZOrder = 5;
    static constexpr int kClickSound = SoundTag::Click;

    static constexpr const char* kLayoutFile = "UI_Layout/Music_Setting_1.json";
    static constexpr const char* kMusicOn = "UI_Layout/Res_Shared/Music_set_sound.png";
    static constexpr const char* kMusicOff = "UI_Layout/Res_Shared/Music_set_sound_black.png";
    static constexpr const char* kEffectsOn = "UI_Layout/Res_Shared/Music_set_music.png";
    static constexpr const char* kEffectsOff = "UI_Layout/Res_Shared/Music_set_music_black.png";

    static PBGameSet* create();

    ~PBGameSet() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    // Unfolds a closed panel, folds an open one.
    void open();
    // Folds an open panel; nothing when closed.
    void close();
    // True lets the buttons react.
    void setCannotouch(bool react);

    void touchOtherOpen(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchOtherClose(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonVoice(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonEffect(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);

    bool isOpen() const { return m_open; }
    bool canTouch() const { return m_canTouch; }
    engine::ui::Widget* layout() const { return m_layout; }
    // Set by the creator: true in the play layer, where exit opens the pause page.
    bool inGame() const { return m_inGame; }
    void setInGame(bool on) { m_inGame = on; }

protected:
    PBGameSet() = default;

private:
    void exitGame();
    void stopTimelines();

    bool m_inGame = false;
    bool m_canTouch = true;
    bool m_open = false;
    engine::ui::Widget* m_layout = nullptr;
    engine::ui::Button* m_music = nullptr;     // "Button_music"
    engine::ui::Button* m_effects = nullptr;   // "Button_sound"
};
