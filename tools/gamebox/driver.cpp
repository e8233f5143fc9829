#include "tools/gamebox/driver.h"

#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transition.h"

namespace runner {
namespace {

engine::Node* findByName(engine::Node* n, const std::string& name) {
    if (!n) return nullptr;
    if (n->getName() == name) return n;
    for (engine::Node* c : n->getChildren())
        if (engine::Node* f = findByName(c, name)) return f;
    return nullptr;
}

// Drives the engine's lifecycle. Until the game box makes an application object, it runs an
// empty scene on a default view.
class EngineDriver : public Driver {
public:
    void launch() override {
        bool hasApp = engine::lifecycle::launch();
        auto* d = engine::Director::getInstance();
        if (!d->getOpenGLView())
            d->setOpenGLView(engine::GLView::createWithRect("gamebox", engine::Rect(0, 0, 720, 1280)));
        if (!hasApp && !engine::Application::getInstance() && !d->getRunningScene() && !d->hasPendingScene())
            d->runWithScene(engine::Scene::create());
    }
    void frame(float dt) override { engine::lifecycle::frame(dt); }
    void touch(float x, float y) override {
        engine::lifecycle::touchDown(x, y);
        engine::lifecycle::touchUp(x, y);
    }
    bool tap(const std::string& name, std::string* error) override {
        auto* d = engine::Director::getInstance();
        engine::Node* n = findByName(d->getRunningScene(), name);
        if (!n || !d->getOpenGLView()) {
            if (error) *error = "no node named \"" + name + "\"";
            return false;
        }
        const engine::Size s = n->getContentSize();
        engine::Vec2 screen = d->getOpenGLView()->designToScreen(n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
        touch(screen.x, screen.y);
        return true;
    }
    void back() override { engine::lifecycle::key(6); }
    void background() override { engine::lifecycle::background(); }
    void foreground() override { engine::lifecycle::foreground(); }
    std::string dumpTree() const override {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s ? engine::dumpTree(s) : std::string("(no scene)\n");
    }
    std::string runningSceneLabel() const override {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return "(no scene)";
        if (auto* t = dynamic_cast<engine::TransitionScene*>(s))
            if (t->getInScene()) s = t->getInScene();
        std::string label = "Scene#" + std::to_string(s->getEntrySerial()) + " " + s->describeKind();
        if (!s->getName().empty()) label += " \"" + s->getName() + "\"";
        return label;
    }
    bool ended() const override { return engine::Director::getInstance()->isEnded(); }
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<EngineDriver>(); }

}  // namespace runner
