/*
 * Builds the page shown after a lost level and leads from it back to the level map. createOver
 * stores the abandoned value, then init loads the layouts, wires the buttons and the pager, starts
 * the music and opens the native ad. onEnter and onExit tell BubbleDataManager when the page comes
 * and goes. Both buttons end in leave, whose removal of the page triggers onExit. Widgets are
 * looked up by name and may be absent, so the page also comes up without them.
 */
#include "Classes/bubble/play/GameOver.h"

#include <cstdio>
#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/jsbHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kTimeline = "Animation0";

// Gives null when the root is null, the name is not found or the widget has another type, so calls
// can be nested and only the last result tested.
template <class T>
T* widget(Node* root, const char* name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

// The label may be one of three text classes; null or another type is left alone. The longest int,
// "-2147483648", takes 12 of the 16 bytes with its end mark.
void setLabel(Node* label, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (auto* bm = dynamic_cast<ui::TextBMFont*>(label)) bm->setString(text);
    else if (auto* t = dynamic_cast<ui::Text*>(label)) t->setString(text);
    else if (auto* a = dynamic_cast<ui::TextAtlas*>(label)) a->setString(text);
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

void RankingPager::wireWith(Node* layout, Node* standIn, const ArrowHandler& onLeftArrow, const ArrowHandler& onRightArrow,
                            const std::function<void(Ref*, int)>& onTurn) {
    // The other three are sought inside the panel, so without it they are null too and the paging
    // methods do nothing.
    panel = widget<ui::Widget>(layout, "Ranking_bg");
    pages = widget<ui::PageView>(panel, "PageView_rank_page");
    left = widget<ui::Button>(panel, "Button_left");
    right = widget<ui::Button>(panel, "Button_right");
    if (left) {
        left->addTouchEventListener(onLeftArrow);
        left->setVisible(false);
    }
    if (right) right->addTouchEventListener(onRightArrow);
    if (pages) pages->addEventListener([onTurn](Ref* s, ui::PageView::EventType e) { onTurn(s, static_cast<int>(e)); });
    if (BubbleDataManager::getInstance()->getIsShowWard()) return;
    if (panel) panel->setVisible(false);
    if (pages) pages->setTouchEnabled(false);
    if (left) left->setTouchEnabled(false);
    if (right) right->setTouchEnabled(false);
    if (standIn) standIn->setVisible(true);
}

// The click sounds on page 0 as well, but nothing scrolls there. From page 2 it scrolls to 1 and
// sets the arrows at once, without waiting for the turn to end.
void RankingPager::onLeft(ui::TouchEventType type) {
    if (type != ui::TouchEventType::BEGAN || !pages) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::Click);
    const long page = pages->getCurrentPageIndex();
    if (page >= 1) {
        pages->scrollToPage(page - 1);
        setArrows(page - 1);
    }
}

void RankingPager::onRight(ui::TouchEventType type) {
    if (type != ui::TouchEventType::BEGAN || !pages) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::Click);
    const long page = pages->getCurrentPageIndex();
    // Page 2 is the last one, so a press goes on from 0 to 1 or from 1 to 2.
    if (page <= 1) {
        pages->scrollToPage(page + 1);
        setArrows(page + 1);
    }
}

// Reached from the page view's own event, so the arrows also follow a page turned by swiping.
void RankingPager::onTurned() {
    if (pages) setArrows(pages->getCurrentPageIndex());
}

void RankingPager::setArrows(long page) {
    if (!left || !right) return;
    switch (page) {
        case 0: left->setVisible(false); right->setVisible(true); break;
        case 1: left->setVisible(true); right->setVisible(true); break;
        case 2: left->setVisible(true); right->setVisible(false); break;
        default: break;
    }
}

void fillColourPanel(Node* layout, const BubbleNum& counts) {
    Node* panel = widget<ui::Widget>(layout, "Bubble_Layer");
    if (!panel) return;
    const struct {
        const char* layer;
        const char* label;
        int count;
    } rows[] = {{"red_Layer", "red_num", counts.red},
                {"yellow_Layer", "yellow_num", counts.yellow},
                {"blue_Layer", "blue_num", counts.blue},
                {"green_Layer", "green_num", counts.green},
                {"violet_Layer", "violet_num", counts.violet}};
    // The label is sought inside its colour's layer; a missing layer or label skips just that
    // colour.
    for (const auto& row : rows) setLabel(widget<ui::Widget>(widget<ui::Widget>(panel, row.layer), row.label), row.count);
}

// ---------------------------------------------------------------- the loss page

GameOver* GameOver::createOver(BubbleNum counts, int abandoned) {
    // m_abandoned is set before init, which reads it to decide on the level_fail ad.
    return initAutoreleased(new GameOver, [&](GameOver* g) {
        g->m_abandoned = abandoned;
        return g->init(counts);
    });
}

bool GameOver::init(BubbleNum counts) {
    if (!LayerColor::init()) return false;
    m_counts = counts;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int level = data->getCurrLevel();

    jzelto::jsbHelper::getInstance()->callCFunc("startLevel", std::to_string(level));
    GameLogic::one()->gameCount(level, false);
    PlyGame::trackPage("GameOver");

    auto* backdrop = LayerColor::create(Color4B(0, 0, 0, 65));
    backdrop->setScale(4);
    addChild(backdrop);
    AudioManager::GetInstance()->playMusicByID(MusicId::Loss);
    // The loss music gives way to the map music after 8 s; the timer belongs to the page and goes
    // with it if the player leaves sooner.
    runAction(Sequence::create(DelayTime::create(8.0f), CallFuncN::create([this](Node* n) { deley_music(n); })));

    const Size v = Director::getInstance()->getVisibleSize();
    ui::Widget* layout = editor::LegacyLayoutLoader::load(kLayout);
    ui::Widget* ranking = editor::LegacyLayoutLoader::load(kRankingLayout);
    m_layout = layout;
    if (layout) {
        addChild(layout, 1);
        layout->setPosition(Vec2(v.width * 0.5f, v.height * 0.35f));
    } else {
        engine::log("GameOver: layout %s missing", kLayout);
    }
    if (ranking) {
        addChild(ranking, 0);
        ranking->setVisible(false);
    }

    Node* frames = widget<ui::Widget>(layout, "Panel_65");
    if (Node* f = widget<ui::Widget>(frames, "Image_Frame1")) f->setVisible(false);
    if (Node* f = widget<ui::Widget>(frames, "Image_Frame2")) f->setVisible(false);
    if (Node* heart = widget<ui::Widget>(widget<ui::Widget>(frames, "Panel_56"), "Image_Xin")) heart->setVisible(false);

    const float shift = (v.height - 1280) * 0.5f;
    if (Sprite* frame = Sprite::create(kAdFrame)) {
        frame->setPosition(Vec2(0, shift + 290));
        if (layout) layout->addChild(frame, 100);
        const Size s = frame->getContentSize();
        // The native ad is no node, so it gets its place in numbers that repeat the layout's 0.35
        // and the frame's offset. At a visible height of 1440, shift is 80, the frame goes to y =
        // 370 in the layout and the ad to 504 + 370 = 874. Change both together.
        GameLogic::one()->openOriginAd("yuans", static_cast<int>(s.width), static_cast<int>(s.height),
                              static_cast<int>(v.width * 0.5f), static_cast<int>(v.height * 0.35f + 290 + shift));
        m_adOpen = true;
    } else {
        engine::log("GameOver: no picture %s", kAdFrame);
    }
    if (m_abandoned == 0 && GameLogic::one()->canOpenPlaque("level_fail", level)) GameLogic::one()->openAd("level_fail");

    if (auto* exit = widget<ui::Button>(layout, "Button_exit"))
        exit->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    m_start = widget<ui::Button>(layout, "Button_start");
    if (m_start) {
        m_start->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonStart(s, t); });
        data->customAnimationPlay4(this, m_start);
        runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    }
    if (Node* light = widget<ui::Widget>(layout, "bg_light2")) light->runAction(RepeatForever::create(RotateBy::create(14, 360)));
    setLabel(widget<ui::Widget>(widget<ui::Widget>(layout, "title"), "level_num"), level);

    m_pager.wire(this, layout, ranking);

    editor::LegacyAnimations::getInstance()->play(kLayout, kTimeline);
    fillColourPanel(layout, counts);
    setLocalZOrder(120);
    // The page is laid out for a height of 1280: a visible height of 1600 gives a scale of 1.25.
    setScale(v.height / 1280);
    PlyGame::showAds(true);
    return true;
}

void GameOver::onEnter() {
    LayerColor::onEnter();
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    BubbleDataManager::getInstance()->setShow_Win(true, this);
}

void GameOver::onExit() {
    editor::LegacyAnimations::getInstance()->stop(kLayout, kTimeline);
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    // The native ad goes with the page, whichever way it leaves.
    if (m_adOpen) {
        // Cleared before the call, so a second exit finds nothing to close.
        m_adOpen = false;
        GameLogic::one()->closeAd("yuans");
    }
    LayerColor::onExit();
}

void GameOver::leave(bool retry) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (retry) {
        data->setShowStart(true);
        data->setCurrLevel(data->getCurrLevel());
    }
    editor::LegacyAnimations::getInstance()->stop(kLayout, kTimeline);
    engine::Scene* map = bubble::dispatch::newMapScene();
    // Removal may drop the last reference to the page while its button handler is still running,
    // so the guard keeps it alive until the function ends. The page goes before the scene change,
    // so onExit has closed the ad by then. Without a map scene the page still goes and the current
    // scene stays.
    RefGuard keep(this);
    removeFromParentAndCleanup(true);
    if (map) Director::getInstance()->replaceScene(map);
}

// Leaves on release; a press dragged off the button ends as CANCELED and does nothing beyond the
// click.
void GameOver::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click);
    else if (type == ui::TouchEventType::ENDED) leave(false);
}

void GameOver::touchBUttonStart(Ref* sender, ui::TouchEventType type) {
    auto* node = dynamic_cast<Node*>(sender);
    switch (type) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click); break;
        case ui::TouchEventType::CANCELED: BubbleDataManager::getInstance()->customAnimationPlay4(this, node); break;
        case ui::TouchEventType::ENDED:
            BubbleDataManager::getInstance()->customAnimationPlay4(this, node);
            leave(true);
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

// RankingPager::wire calls these three by name on its page type, so they must stay public and keep
// their names and parameters.
void GameOver::Pageview_left(Ref*, ui::TouchEventType type) { m_pager.onLeft(type); }
void GameOver::Pageview_right(Ref*, ui::TouchEventType type) { m_pager.onRight(type); }
void GameOver::Pageview_listen(Ref*, int) { m_pager.onTurned(); }
void GameOver::deley_music(Node*) { AudioManager::GetInstance()->playMusicByID(MusicId::Map); }
void GameOver::Deley_dou(Node*) {
    if (m_start) BubbleDataManager::getInstance()->customAnimationPlay4(this, m_start);
}
