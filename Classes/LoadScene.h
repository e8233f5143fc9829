// The splash: the picture stretched over the window, the lobby's button data fetched from the game
// server on a thread of its own into the settings store, and after 1.0 s the main game.
#pragma once
#include "platform/engine/Scene.h"

class LoadScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static LoadScene* create();
    bool init() override;
    ~LoadScene() override;

    static void getServerData();
    // The fetch itself (run by the thread): both replies stored, then one save.
    static void fetchServerButtonData();

protected:
    LoadScene() = default;
};
