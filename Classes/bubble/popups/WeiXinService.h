// The service-account page over the level map: its content is its layout; its one button closes
// it. It holds the popup-open flag while it is on stage.
#pragma once
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
}

class WeiXinService : public engine::Layer {
public:
    static WeiXinService* create();

    ~WeiXinService() override = default;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void touchButtonClose(engine::Ref* sender, engine::ui::TouchEventType type);

protected:
    WeiXinService() = default;
};
