// A small diagnostics page: the app's identity values in a dark square in the middle of the
// screen, an optional extra line from the opener, and a "Close" button.
#pragma once
#include <string>

#include "platform/engine/Scene.h"

namespace engine {
class Ref;
}

class AppInfoLayer : public engine::Layer {
public:
    static constexpr int kTag = 0x41494C;   // the page's tag in the running scene

    static AppInfoLayer* create();
    static AppInfoLayer* create(const std::string& extra);
    ~AppInfoLayer() override;

    using engine::Layer::init;
    virtual bool init(const std::string& extra);
    // Adds the page to the running scene unless one is already shown there.
    void show();
    void _menuCloseCallback(engine::Ref* sender);

protected:
    AppInfoLayer() = default;
};
