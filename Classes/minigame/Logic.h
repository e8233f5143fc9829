// The mini-game box's facade for ads, pay points, best scores and shared effects (the global
// Logic; the game box's play counters are jzelto::Logic). Main thread only.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Types.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

class Logic {
public:
    using Callback = std::function<void()>;

    // Settings name that lets the games offer pay ids the default fee table holds ("1"); off
    // unless set.
    static constexpr const char* kPayKeysSetting = "minigame.pay.keys";
    static constexpr int kOriginAdMargin = 20;

    static Logic* getInstance();

    void openAd(const std::string& position, Callback onSuccess, Callback onFail);
    void openVideo(const std::string& position, Callback onSuccess, Callback onFail);
    void closeAd(const std::string& position);
    bool isAdReady(const std::string& position, const std::string& type);
    void openOriginAd(const std::string& position, int width, int height, int centreX, int centreY);
    bool isPayKeyReady(int payId);
    bool isFullScene();
    void adTjEnter(const std::string& name);

    // ---- effects (Logic_motions.cpp)
    void levelupMotion(int level, int target, engine::Node* node);
    void gxhdMotion(int kind, int count, int mode);
    void addBgMotion(engine::Node* node);
    void addTreeFlower(engine::Node* node, const engine::Vec2& position, int picture);

    void addLayerEventer(engine::Node* layer);
    void backToMain();

    int getOnezeroHighScore();
    void setOnezeroHightScore(int score);
    int getTetrisHighScore();
    void setTetrisHighScore(int score);
    int getFanpaiLevel();
    void setFanpaiLevel(int level);

private:
    Logic() = default;
};
