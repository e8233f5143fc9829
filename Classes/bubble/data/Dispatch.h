// What the screens and the game's facade below reach of the game's dispatch (app/), which sits
// above them all: the dispatch installs these hooks when the library loads, so a screen adds a
// receiver, goes back to the map or opens the exit dialog, and a purchase is granted, without
// including a folder above its own. Main thread only.
#pragma once
#include <functional>
#include <string>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace bubble::dispatch {

struct Hooks {
    std::function<engine::Node*()> makeReceiver;              // the invisible Java receiver layer
    std::function<void(const std::string&)> grant;            // a bought product code
    std::function<engine::Scene*()> makeMapScene;             // the level map's scene
    std::function<engine::Node*()> makeExitDialog;            // the exit dialog
};

void install(Hooks hooks);

// Each returns null (or does nothing, logged) before the dispatch is installed.
engine::Node* newReceiver();
void grantProduct(const std::string& code);
engine::Scene* newMapScene();
engine::Node* newExitDialog();

}  // namespace bubble::dispatch
