// Test helpers for the engine: virtual time in frames and seconds, touches and keys in design
// coordinates, and small lookups.
#pragma once
#include <string>

#include "platform/engine/Types.h"

namespace engine {
class GLView;
class Node;
class Scene;
}  // namespace engine

namespace gbtest {

constexpr float kFrame = 1.0f / 60.0f;

// n frames of the main loop.
void frames(int n, float dt = kFrame);
// The frames that make s seconds at dt (rounded to the nearest frame).
void seconds(double s, float dt = kFrame);

// Installs a view when there is none: frame (w, h), design = frame unless a design is given.
engine::GLView* ensureView(float frameW = 720, float frameH = 1280);

// Runs the scene (first scene or replacement) and one frame, so it is the running scene.
engine::Scene* enterScene(engine::Scene* scene);

// Touches in design coordinates (converted to screen pixels through the view).
void touchDown(const engine::Vec2& p, int id = 0);
void touchMove(const engine::Vec2& p, int id = 0);
void touchUp(const engine::Vec2& p, int id = 0);
void touchCancel(const engine::Vec2& p, int id = 0);
void tap(const engine::Vec2& p, int id = 0);   // down and up at the same point
void key(int code);                             // press and release
void back();                                    // key code 6

// At the start of a case that follows another in the same process: the earlier case's scene
// (and every timer and action, whose callbacks may hold that case's locals) ends before this one
// runs. Nothing when no frame ran yet.
void endEarlierCaseScene();

// First node with the name, depth-first from root (the running scene when null).
engine::Node* findNode(const std::string& name, engine::Node* root = nullptr);

}  // namespace gbtest
