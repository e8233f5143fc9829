// The bubble shooter's ad and analytics policy (GameLogic) and its tracking facade (PlyGame).
// Main thread only.
#pragma once
#include <functional>
#include <string>

namespace engine {
class Node;
namespace ui {
class Button;
}
}  // namespace engine

class GameLogic {
public:
    using Callback = std::function<void()>;

    GameLogic() = default;
    void gameInit() {}

    void adjustPage1(engine::Node* node);
    void openAd(const std::string& position);
    void closeAd(const std::string& position);
    bool isAdReady(const std::string& position, const std::string& type);
    void openVideoAd(const std::string& position, Callback onSuccess, Callback onFail);
    void gameCount(int level, bool win);
    bool canOpenPlaque(const std::string& position, int level);
    engine::ui::Button* FW(engine::Node* parent, const std::string& name, Callback callback);
    void addLayerEventer(engine::Node* layer);
    void gameTip(const std::string& key);
    void openSignalIcon(engine::Node*, const std::string&) {}
    void openOriginAd(const std::string& position, int width, int height, int centreX, int centreY);
    // The native-ad rectangle in design units, shrunk by the margin, opened in screen pixels.
    static void openOriginAdRect(const std::string& position, int width, int height, int centreX, int centreY,
                                 int margin);
    bool haveFreeTurn();
    void useFreeTurn();
    void exitGame();

    static long dayNumber();   // whole UTC days since the epoch

    // The facade, made on first use (screens may open before the entry class has run).
    static GameLogic* one();
    static GameLogic* _one;
};

class PlyGame {
public:
    static void init();
    static void trackPage(const std::string& page, const std::string& extra = "");
    static void trackButton(const std::string& name, const std::string& extra = "");
    static void trackPurchase(const std::string& code, const std::string& extra = "");
    static void showAds(bool flag);
    static void cacheAds();
    static void purchase(const std::string& code);
};
