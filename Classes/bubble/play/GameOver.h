// The loss page over the play screen (a lost or abandoned level): reports the loss, plays the loss
// music, shows the level, the bubbles collected per colour, a native ad in its frame and the
// ranking pager, and leads back to the level map (retry re-opens the same level's dialog there).
// Also the two pieces it shares with the win page: the ranking pager and the colour panel.
#pragma once
#include <functional>
#include <string>

#include "Classes/bubble/board/Algorithm.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class PageView;
class Widget;
}  // namespace ui
}  // namespace engine

// The three-page ranking panel of the result pages: "PageView_rank_page" with the arrows
// "Button_left" and "Button_right" inside "Ranking_bg". While the reward switch is off the panel is
// hidden, takes no touches and the stand-in layout shows instead.
class RankingPager {
public:
    // Finds and wires the widgets below layout; the handlers are the page's own members.
    template <class Page>
    void wire(Page* page, engine::Node* layout, engine::Node* standIn) {
        wireWith(layout, standIn, [page](engine::Ref* s, engine::ui::TouchEventType t) { page->Pageview_left(s, t); },
                 [page](engine::Ref* s, engine::ui::TouchEventType t) { page->Pageview_right(s, t); },
                 [page](engine::Ref* s, int e) { page->Pageview_listen(s, e); });
    }
    // Arrow presses act on touch began only.
    void onLeft(engine::ui::TouchEventType type);
    void onRight(engine::ui::TouchEventType type);
    void onTurned();
    // Page 0: left hidden, right shown; 1: both; 2: left shown, right hidden; others unchanged.
    void setArrows(long page);

    engine::Node* panel = nullptr;              // "Ranking_bg"
    engine::ui::PageView* pages = nullptr;      // "PageView_rank_page"
    engine::ui::Button* left = nullptr;         // "Button_left"
    engine::ui::Button* right = nullptr;        // "Button_right"

private:
    using ArrowHandler = std::function<void(engine::Ref*, engine::ui::TouchEventType)>;
    void wireWith(engine::Node* layout, engine::Node* standIn, const ArrowHandler& onLeftArrow,
                  const ArrowHandler& onRightArrow, const std::function<void(engine::Ref*, int)>& onTurn);
};

// Writes each count ("%d") into its colour's label in "Bubble_Layer" below layout.
void fillColourPanel(engine::Node* layout, const BubbleNum& counts);

class GameOver : public engine::LayerColor {
public:
    static constexpr const char* kLayout = "UI_Layout/GameOver.json";
    static constexpr const char* kRankingLayout = "UI_Layout/RankingUi.json";
    static constexpr const char* kAdFrame = "AdImage/cp_4.png";

    static GameOver* createOver(BubbleNum counts, int abandoned);

    ~GameOver() override = default;
    virtual bool init(BubbleNum counts);
    void onEnter() override;
    void onExit() override;

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonStart(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_left(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_right(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_listen(engine::Ref* sender, int event);
    void deley_music(engine::Node*);
    void Deley_dou(engine::Node*);

    int abandoned() const { return m_abandoned; }
    const BubbleNum& counts() const { return m_counts; }
    const RankingPager& pager() const { return m_pager; }
    engine::Node* layout() const { return m_layout; }

protected:
    GameOver() = default;

private:
    void leave(bool retry);

    RankingPager m_pager;
    engine::ui::Button* m_start = nullptr;   // "Button_start"
    int m_abandoned = 0;
    BubbleNum m_counts{};
    engine::Node* m_layout = nullptr;
    bool m_adOpen = false;
};
