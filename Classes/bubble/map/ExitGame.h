// The exit confirmation dialog: confirm leaves the bubble shooter for the game box's main game,
// cancel closes the dialog. A native ad sits in the layout's "cp" rectangle; "exit_game" is
// opened on entry and left open. Its creators add it to the running scene at z 5 with tag 1001.
#pragma once
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
}

class ExitGame : public engine::LayerColor {
public:
    static constexpr int kTag = 1001;
    static constexpr int kZOrder = 5;
    static constexpr const char* kNodeFile = "ExitLayer.csb";

    static ExitGame* create();

    ~ExitGame() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    // Touch-handler forms of confirm and cancel; no widget is bound to them.
    void exit_game(engine::Ref* sender, engine::ui::TouchEventType type);
    void resume_game(engine::Ref* sender, engine::ui::TouchEventType type);
    void Ddley_custim(engine::Node* node);

protected:
    ExitGame() = default;

private:
    void confirm();
    void cancel();

    engine::Node* m_pulse[2] = {};   // never set; kept for Ddley_custim
};
