// The candy level list: 100 levels in 25 rows of four. Passed and current levels start the candy
// game through the host; later ones are locked. A newly reached level turns over like a card once.
// Opened as a scene of its own by the game's entry class, or over the lobby (tag 100); its close
// goes back to where it was opened from.
#pragma once
#include <string>
#include <vector>

#include "Classes/minigame/BaseLayer.h"

namespace engine {
class Sprite;
namespace ui {
class ListView;
class Widget;
}  // namespace ui
}  // namespace engine

class TgLevel : public BaseLayer {
public:
    static constexpr int kLevels = 100;
    static constexpr int kRows = 25;
    static constexpr int kPerRow = 4;
    static constexpr float kNumeralStep = 50.f;

    // A scene holding the list under the name "mainlayer"; its close returns to the main game.
    static engine::Scene* createScene();
    static TgLevel* create();
    bool init() override;
    ~TgLevel() override;

    void initListView();
    // Writes the level number on a cell as stacked numeral pictures; animate fades them in one by one.
    static void showLevel(engine::Node* cell, int level, bool animate);
    void addFanPai(int level, engine::Node* cell, engine::Node* row);
    // The numeral pictures that spell a level number, top first.
    static std::vector<std::string> numeralsOf(int level);

    engine::ui::ListView* listView() const { return listView_; }

private:
    TgLevel() = default;
    void close();
    void onCellTouch(engine::ui::Widget* cell, int type);

    engine::ui::ListView* listView_ = nullptr;
    bool ownScene_ = false;
};
