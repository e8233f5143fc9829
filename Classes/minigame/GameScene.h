// The host layer of the board games: runs the manager of GameData::gameType as its child
// "manage", polls it every frame (score, target, level, the falling game's preview) and shows them
// on its layout "hostcsb" above the game, whose buttons pause the game and turn the 11x13 game's
// hint page; it opens the pause, fail, settle and win pages. The layer is the running scene's child
// "mainlayer", tag 99.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"

class BaseManage;
class BoxNode;
namespace engine::ui {
class Button;
class TextAtlas;
}  // namespace engine::ui

class GameScene : public engine::Layer {
public:
    static constexpr int kTag = 99;
    static constexpr int kPopupTag = 100;       // full-screen popups on the running scene
    static constexpr int kPauseTag = 100;
    static constexpr int kRevivePrice = 10;     // diamonds for a continue on the fail page
    static constexpr int kReviveClickKey = 20;  // "challenge_relive"
    // The host's own layout: level, target and score ("num" under "level_di", "mubiao_di",
    // "fenshu"), "Button_pause", "Button_rotate" and the next-piece place "Node_next".
    static constexpr const char* kLayoutFile = "animation/background_host.csb";
    static constexpr int kManageZ = 4;
    static constexpr int kLayoutZ = 5;    // above the game, so its buttons take their touches first
    static constexpr int kPreviewZ = 6;

    // Makes the manager of a game type; games register theirs. Null for a type with no factory.
    using Factory = std::function<BaseManage*()>;
    static void registerFactory(int gameType, Factory factory);
    // A game that runs in a scene of its own (the 10x20 falling-block game, type 5).
    using SceneFactory = std::function<engine::Scene*()>;
    static void registerSceneFactory(int gameType, SceneFactory factory);
    static void clearFactories();
    // Whether a manager or a scene of the type is registered (a game not in this build has none).
    static bool hasGame(int gameType);

    static engine::Scene* createScene();
    static GameScene* create();
    bool init() override;
    void onEnter() override;
    ~GameScene() override;

    void startGame();
    void dateUpdate(float dt);
    void restart();

    // ---- pages (GameScene_pages.cpp)
    void pauseGame();
    void closePause();
    void openFail();
    void openSettle();
    void openWin();

    void onRotate();
    void recordStartHighScore();
    void recordScore();

    BaseManage* manage() const;
    // The shown values, as the last poll read them.
    int shownScore() const { return shownScore_; }
    int shownTarget() const { return shownTarget_; }
    int shownLevel() const { return shownLevel_; }
    const std::vector<BoxNode*>& preview() const { return preview_; }
    bool polling() const { return polling_; }
    // Frames since the manager entered its end state; the page opens after 0.5 s.
    float endWait() const { return endWait_; }

protected:
    GameScene() = default;

private:
    bool pageMayOpen() const;
    void continueGame();
    void reviveByVideo();
    void reviveByDiamonds();
    void loadLayout();
    void showValues();
    void armPauseButton();
    engine::Vec2 previewSlot(int index) const;
    void buildPreview(const int kinds[3]);
    void slidePreview(int newLast);
    engine::Node* popupRoot() const;

    int shownScore_ = 0;
    int shownTarget_ = 0;
    int shownLevel_ = 0;
    int lastStep_ = 0;
    bool polling_ = true;
    float endWait_ = 0.f;
    std::vector<BoxNode*> preview_;   // children of this layer
    engine::Node* layout_ = nullptr;  // child "hostcsb"; null when the file is missing
    engine::ui::TextAtlas* levelLabel_ = nullptr;
    engine::ui::TextAtlas* targetLabel_ = nullptr;
    engine::ui::TextAtlas* scoreLabel_ = nullptr;
    engine::ui::Button* pauseButton_ = nullptr;
    unsigned long id_ = 0;            // names this host to late ad answers
    unsigned long failSerial_ = 0;    // names the fail page open now (0: none)
public:
    // The host with this id, while it lives.
    static GameScene* live(unsigned long id);
    unsigned long id() const { return id_; }
};
