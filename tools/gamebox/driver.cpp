/*
 * Forwards a script's actions to the engine: lifecycle, touch and key calls go to
 * engine::lifecycle, while questions about the screen are answered from the Director's running
 * scene. The driver keeps no state of its own, so each call sees the engine as it stands. launch()
 * comes first, because it makes sure there is a view, and tap() refuses to work without one. A tap
 * is picked by pickTapTarget() and then sent as an ordinary press and release, so the engine's own
 * dispatch decides which node takes it.
 */
#include "tools/gamebox/driver.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transition.h"

namespace runner {
namespace {

// Parents are added before their children, and the search goes on below a match, so nested nodes
// of one name are all found. A null root adds nothing, which lets dumpNode() pass a missing scene
// straight in.
void collectByName(engine::Node* n, const std::string& name, std::vector<engine::Node*>& out) {
    if (!n) return;
    if (n->getName() == name) out.push_back(n);
    for (engine::Node* c : n->getChildren()) collectByName(c, name, out);
}

void collectByKind(engine::Node* n, const std::string& kind, std::vector<engine::Node*>& out) {
    if (!n) return;
    if (n->describeKind() == kind) out.push_back(n);
    for (engine::Node* c : n->getChildren()) collectByKind(c, kind, out);
}

// Kinds of the engine's own building blocks, which say nothing of the screen they make up.
bool genericKind(const std::string& kind) {
    static const char* const kinds[] = {"Node", "Sprite", "Layer", "LayerColor", "Label", "Menu", "MenuItem",
                                        "ParticleSystemQuad", "ClippingNode", "DrawNode", "Scene"};
    for (const char* k : kinds)
        if (kind == k) return true;
    // Compares the first four characters only: "ui::Button" counts as generic, while a kind
    // shorter than the prefix simply compares unequal.
    return kind.compare(0, 4, "ui::") == 0;
}

// Drives the engine's lifecycle. Until the game box makes an application object, it runs an
// empty scene on a default view.
class EngineDriver : public Driver {
public:
    void launch() override {
        bool hasApp = engine::lifecycle::launch();
        auto* d = engine::Director::getInstance();
        // Runs after the application's launch, so a view the application set up itself is kept.
        if (!d->getOpenGLView())
            d->setOpenGLView(engine::GLView::createWithRect("gamebox", engine::Rect(0, 0, 720, 1280)));
        // A scene that is running or still pending also rules out the empty one, which would
        // otherwise compete with it.
        if (!hasApp && !engine::Application::getInstance() && !d->getRunningScene() && !d->hasPendingScene())
            d->runWithScene(engine::Scene::create());
    }
    void frame(float dt) override { engine::lifecycle::frame(dt); }
    void touch(float x, float y) override {
        engine::lifecycle::touchDown(x, y);
        engine::lifecycle::touchUp(x, y);
    }
    void press(float x, float y) override { engine::lifecycle::touchDown(x, y); }
    void move(float x, float y) override { engine::lifecycle::touchMove(x, y); }
    void release(float x, float y) override { engine::lifecycle::touchUp(x, y); }
    bool tap(const std::string& target, TapPick* pick) override {
        auto* d = engine::Director::getInstance();
        // Checked first because the view is dereferenced for pickTapTarget().
        if (!d->getOpenGLView()) {
            pick->error = "no view to tap on";
            return false;
        }
        *pick = pickTapTarget(d->getRunningScene(), target, *d->getOpenGLView());
        // The picker has already filled in the error, and no touch has been sent.
        if (!pick->node) return false;
        // The press has to be dispatched before lastTouchTaker() is compared, so that the answer
        // belongs to this touch. Without a cover the comparison is skipped, so a null taker cannot
        // pass for a match.
        engine::lifecycle::touchDown(pick->screen.x, pick->screen.y);
        // The node above warns only when it really took the press from the target.
        const bool missed = pick->cover && d->getEventDispatcher()->lastTouchTaker() == pick->cover;
        engine::lifecycle::touchUp(pick->screen.x, pick->screen.y);
        // An ambiguity warning may already be there; "; " then separates the two.
        if (missed) pick->warning += (pick->warning.empty() ? "" : "; ") + pick->coverWarning;
        return true;
    }
    void back() override { engine::lifecycle::key(6); }
    void background() override { engine::lifecycle::background(); }
    void foreground() override { engine::lifecycle::foreground(); }
    std::string dumpTree() const override {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s ? engine::dumpTree(s) : std::string("(no scene)\n");
    }
    bool dumpNode(const std::string& name, std::string* out) const override {
        std::vector<engine::Node*> found;
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        collectByName(scene, name, found);
        if (found.empty()) collectByKind(scene, name, found);   // many screens have no name of their own
        // Appends to *out without clearing it. When one match lies inside another, the inner
        // subtree is printed twice, once within its parent and once alone.
        for (engine::Node* n : found) *out += engine::dumpTree(n);
        return !found.empty();
    }
    std::string runningSceneLabel() const override {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return "(no scene)";
        // During a transition the running scene is the transition itself, so the label is taken
        // from the scene coming in, if there is one.
        if (auto* t = dynamic_cast<engine::TransitionScene*>(s))
            if (t->getInScene()) s = t->getInScene();
        std::string label = "Scene#" + std::to_string(s->getEntrySerial());
        // Named by the game's own screens it holds (StartLayer, GameLayer...); a scene of engine
        // parts only is named by its kind.
        std::vector<std::string> kinds;
        // Only direct children are looked at, and each kind is kept once, in child order. Children
        // Sprite, StartLayer, ui::Button, StartLayer in a nameless scene with serial 3 give
        // "Scene#3 StartLayer"; a scene named main adds "main" in quotes at the end.
        for (engine::Node* c : s->getChildren()) {
            const std::string k = c->describeKind();
            if (genericKind(k) || std::find(kinds.begin(), kinds.end(), k) != kinds.end()) continue;
            kinds.push_back(k);
        }
        if (kinds.empty()) kinds.push_back(s->describeKind());
        for (const std::string& k : kinds) label += " " + k;
        if (!s->getName().empty()) label += " \"" + s->getName() + "\"";
        return label;
    }
    bool ended() const override { return engine::Director::getInstance()->isEnded(); }
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<EngineDriver>(); }

}  // namespace runner
