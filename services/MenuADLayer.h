// A full-screen layer with one row of up to four cross-promotion icons drawn at random from the
// "adlist" items of a configuration. It reports each icon's presentations and taps, and half a
// second after a tap switches the tapped icon to an item that no icon of the row shows.
#pragma once
#include <string>

#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"

namespace zelto {
class XYXConfig;
}
class MenuItemAD;
enum class MenuItemAdEvent : int;

class MenuADLayer : public engine::Layer {
public:
    // Null when the configuration is missing, not loaded or has no "adlist" items. The
    // configuration must outlive the layer (the manager never frees one).
    static MenuADLayer* create(zelto::XYXConfig* config, const std::string& position);
    ~MenuADLayer() override;

    using engine::Layer::init;
    virtual bool init(zelto::XYXConfig* config, const std::string& position);
    void setVisible(bool visible) override;

    int iconCount = 0;
    engine::Size iconSize = engine::Size(100, 100);
    zelto::XYXConfig* config = nullptr;   // not owned

protected:
    MenuADLayer() = default;

private:
    void onIconEvent(MenuItemAD* icon, MenuItemAdEvent event);
    void switchXYXItemStep(MenuItemAD* icon);
};
