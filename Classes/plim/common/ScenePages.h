// What the scenes of the 10x20 falling-block game and the second 8x8 puzzle share: the registry of
// live layers that late ad answers look up, the page and digit helpers, the rolling score display
// and the second fail page (its buttons revealed one after another). Each scene keeps its own roll
// counter and its own button actions.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace engine {
class Layer;
class Node;
class Ref;
class Scene;
namespace ui {
class TextAtlas;
enum class TouchEventType;
}  // namespace ui
}  // namespace engine

namespace boardkit {

// The layers of one scene class still alive, by an id never reused: an answer that comes after its
// layer has gone finds nothing.
template <class Layer>
class LiveLayers {
public:
    static unsigned long add(Layer* layer) {
        const unsigned long id = nextId()++;
        all()[id] = layer;
        return id;
    }
    static void remove(unsigned long id) { all().erase(id); }
    static Layer* find(unsigned long id) {
        auto it = all().find(id);
        return it == all().end() ? nullptr : it->second;
    }

private:
    static std::map<unsigned long, Layer*>& all() {
        static std::map<unsigned long, Layer*> layers;
        return layers;
    }
    static unsigned long& nextId() {
        static unsigned long next = 1;
        return next;
    }
};

std::string number(int n);
engine::Scene* runningScene();
// Removes the running scene's child `name`, if any.
void removePage(const std::string& name);
// Stops the sound effects when sound is on.
void stopEffects();

// Rolls `label` from `from` up to `to` over at most 60 frames, one value a frame (steps of
// (to - from) / 60 when the gap is 60 or more, the last one landing on `to`). A drop shows `to` at
// once. `step` is the caller's own counter of the running roll; a new roll stops the one before.
void rollScore(engine::ui::TextAtlas* label, int from, int to, int* step);

// The second fail page's buttons, by tag.
enum SecondFailButton { FailRevive = 1, FailRestart = 2, FailPraise = 3, FailClose = 4, FailVideo = 5 };

using PageButtonHandler = std::function<void(engine::Ref* sender, engine::ui::TouchEventType type)>;

// Opens the second fail page in the running scene: layer "faildlayer" at z 12 with tag 100, black
// at alpha 178 holding "animation/faildpage_zim.csb" with its pop-in; the five tagged buttons bound
// to `onButton`, all hidden, "cha" shown after 1 s, "Button_zan" never, "Button_cxks" centred; with a
// video offered the video, diamond and restart buttons pop in at 0, 1.5 and 3 s, else the diamond
// button takes the video's place and pops in at once, restart after 1.5 s. Modal. Null without a
// running scene.
engine::Layer* openSecondFailPage(const PageButtonHandler& onButton);

// The press feel of the page's buttons (0.98 while held): the sender's tag on a release, else 0.
int secondFailRelease(engine::Ref* sender, engine::ui::TouchEventType type);

// Shows `node` popping in: scale 0, to 1.05 in 0.2 s, to 1.0 in 0.1 s.
void popIn(engine::Node* node);

// Asks for the fail page's revive video ("level_fail_mfzs"). Its answer runs `revive` only while
// the running scene still shows "faildlayer" and `revive` finds its layer (it returns false when
// the layer has gone); else the answer is dropped, with the log line `dropped` when one is given.
// `onFail` is the ad's other answer (may be empty).
void askFailVideo(std::function<bool()> revive, const char* dropped, std::function<void()> onFail);

// askFailVideo for the layer `self` of a scene class with a static Layer::live(id): `revive(layer)`
// runs on the answer while both the layer and the page are there.
template <class Layer, class Revive>
void reviveByVideo(unsigned long self, Revive revive, const char* dropped, std::function<void()> onFail = nullptr) {
    askFailVideo(
        [self, revive] {
            Layer* layer = Layer::live(self);
            if (!layer) return false;
            revive(layer);
            return true;
        },
        dropped, std::move(onFail));
}

}  // namespace boardkit
