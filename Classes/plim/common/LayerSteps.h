// The plumbing every board game's layer sets up the same way: a step run on the layer after a
// delay, and the swallowing touch listener that hands the layer's touches to its three handlers.
// What a game does with a touch or when it waits is its own.
#pragma once
#include <functional>

#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

namespace boardkit {

// Runs step on node after the delay, as an action of the node: removing the node (a restart of
// the host removes the game) drops every step still waiting.
void runAfter(engine::Node* node, float seconds, std::function<void()> step);

// A swallowing touch listener that calls game's onTouchBegan, onTouchMoved and onTouchEnded,
// added with the game's scene-graph priority. The game keeps the listener and removes it from
// its dispatcher when it goes.
template <class Game>
engine::TouchListener* listenToTouches(Game* game) {
    auto* touch = engine::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [game](engine::Touch* t, engine::Event* e) { return game->onTouchBegan(t, e); };
    touch->onTouchMoved = [game](engine::Touch* t, engine::Event* e) { game->onTouchMoved(t, e); };
    touch->onTouchEnded = [game](engine::Touch* t, engine::Event* e) { game->onTouchEnded(t, e); };
    game->getEventDispatcher()->addListener(touch, game);
    return touch;
}

}  // namespace boardkit
