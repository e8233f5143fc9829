// The full-screen promotional picture of a cross-promotion icon: a dimmed layer that swallows
// every touch, opens the picture's link when it is tapped and closes by its top-right corner or
// the back key.
#pragma once
#include <string>

#include "platform/engine/Scene.h"

namespace engine {
class Sprite;
class Touch;
class Event;
}  // namespace engine

class PlaqueLayer : public engine::LayerColor {
public:
    static PlaqueLayer* create();
    bool init() override;

    // Shrinks a picture larger than the window to fit it; never enlarges.
    void setImage(const std::string& path);
    void setUrl(const std::string& url) { url_ = url; }

    void onKeyReleased(int key, engine::Event* event);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    engine::Sprite* getPicture() const { return picture_; }
    const std::string& getUrl() const { return url_; }

protected:
    PlaqueLayer() = default;

private:
    engine::Sprite* picture_ = nullptr;   // child
    std::string url_;
};
