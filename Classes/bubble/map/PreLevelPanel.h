// The part of the level start dialog's build that the potion level dialog shares: close and start
// buttons, the opening pulse and readiness, the level number, the ranking pager (or its stand-in
// with the reward display off), the turning light and the stars.
#pragma once
#include <cstdio>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"

namespace prelevel {

// Null for a null root, a missing name or another widget type, which lets bindPanel nest its
// lookups and skip parts a layout doesn't have.
template <class T>
T* panelWidget(engine::Node* root, const char* name) {
    return root ? dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

inline void showNode(engine::Node* n, bool on) {
    if (n) n->setVisible(on);
}

// Dialog: StartLevel or LockLevel (the same members under the same names).
template <class Dialog>
void bindPanel(Dialog* self, engine::ui::Widget* layout, engine::ui::Widget* ranking, int lv) {
    namespace ui = engine::ui;
    using engine::Ref;
    // The listeners and actions set up below hold the dialog as a plain pointer, so the layout
    // must not outlive the dialog.
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (auto* close = panelWidget<ui::Button>(layout, "close"))
        close->addTouchEventListener([self](Ref* s, ui::TouchEventType t) { self->touchButtonExit(s, t); });
    self->startButton = panelWidget<ui::Button>(layout, "star_button");
    if (self->startButton) {
        self->startButton->addTouchEventListener(
            [self](Ref* s, ui::TouchEventType t) { self->touchBUttonStart(s, t); });
        // The start button carries the level number as its tag.
        self->startButton->setTag(lv);
    }
    // Even with a delay of 0 the first callback waits for the next action step, so Deley_dou runs
    // after the caller has finished building. init_data follows half a second later.
    self->runAction(engine::Sequence::create(
        engine::DelayTime::create(0), engine::CallFuncN::create([self](engine::Node* n) { self->Deley_dou(n); }),
        engine::DelayTime::create(0.5f), engine::CallFuncN::create([self](engine::Node* n) { self->init_data(n); })));

    // The number is sought inside the title alone. The 16 characters hold any 32-bit int with its
    // sign.
    if (auto* num = panelWidget<ui::TextBMFont>(panelWidget<ui::Widget>(layout, "title"), "level_num")) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", lv);
        num->setString(text);
    }

    auto* rankingBg = panelWidget<ui::Widget>(layout, "Ranking_bg");
    self->leftArrow = panelWidget<ui::Button>(rankingBg, "Button_left");
    self->rightArrow = panelWidget<ui::Button>(rankingBg, "Button_right");
    self->pageView = panelWidget<ui::PageView>(rankingBg, "PageView_rank_page");
    if (self->leftArrow) {
        self->leftArrow->addTouchEventListener([self](Ref* s, ui::TouchEventType t) { self->Pageview_left(s, t); });
        // The pager opens on its first page, where there is nothing to the left.
        self->leftArrow->setVisible(false);
    }
    if (self->rightArrow)
        self->rightArrow->addTouchEventListener([self](Ref* s, ui::TouchEventType t) { self->Pageview_right(s, t); });
    if (self->pageView)
        self->pageView->addEventListener(
            [self](Ref* s, ui::PageView::EventType e) { self->Pageview_listen(s, static_cast<int>(e)); });
    if (!data->getIsShowWard()) {
        showNode(rankingBg, false);
        if (self->pageView) self->pageView->setTouchEnabled(false);
        if (self->leftArrow) self->leftArrow->setTouchEnabled(false);
        if (self->rightArrow) self->rightArrow->setTouchEnabled(false);
        showNode(ranking, true);
    }

    if (auto* light = panelWidget<ui::Widget>(layout, "difficult_light"))
        light->runAction(engine::RepeatForever::create(engine::RotateBy::create(14, 360)));

    // Stars are hidden from the highest down: 0 hides all three, 1 hides star2 and star3, 2 hides
    // star3 alone. With 3 the layout stays as it is.
    const int stars = data->getLevelStar(lv);
    if (stars == 0) showNode(panelWidget<ui::Widget>(layout, "star1"), false);
    if (stars == 0 || stars == 1) showNode(panelWidget<ui::Widget>(layout, "star2"), false);
    if (stars >= 0 && stars <= 2) showNode(panelWidget<ui::Widget>(layout, "star3"), false);
}

}  // namespace prelevel
