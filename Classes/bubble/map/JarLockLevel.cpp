/*
 * Runs the popup that blocks the level map at a gate and offers ways through it. Building it binds
 * the layout's widgets, picks share, gold or order mode from the gate number and schedules the
 * countdown. The countdown and the gold payment both set a gate flag, restart the stored timer and
 * end in refreshMapAndClose. The start time lives in BubbleDataManager, not in the popup, so the
 * remaining time is worked out afresh from the clock at each tick. Widgets missing from the layout
 * stay null and are tested before use.
 */
#include "Classes/bubble/map/JarLockLevel.h"

#include <cstdio>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

// The position in this table is the gate number less one, and gateOfLevel loops over exactly ten
// entries, so a change in length must be made in both places.
constexpr int kGateLevels[10] = {1311, 3911, 6111, 7911, 10011, 11311, 13411, 15211, 17211, 18611};

// Gives null for a null root, an unknown name or a widget of another type. Lookups can therefore
// be chained, as with the ranking controls below, and need one null test at the end.
template <class T>
T* widget(Node* root, const char* name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

void click() { AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); }

// Pads to two digits without cutting longer numbers: 5 gives "05" and 100 gives "100". The cast
// makes the argument match %lld where std::int64_t is another type.
std::string twoDigits(std::int64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(n));
    return text;
}

}  // namespace

JarLockLevel* JarLockLevel::CreateJar(int gate) {
    return initAutoreleased(new JarLockLevel, [gate](JarLockLevel* j) { return j->init(gate); });
}

JarLockLevel::~JarLockLevel() = default;

// Needs an exact match: 6111 is the third entry and gives 3, while 6112 gives 0.
int JarLockLevel::gateOfLevel(int level) {
    for (int i = 0; i < 10; ++i)
        if (kGateLevels[i] == level) return i + 1;
    return 0;
}

bool JarLockLevel::init(int gate) {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("JarLockLevel", "");
    setLocalZOrder(1);
    auto* dimmer = LayerColor::create(Color4B(0, 0, 0, 65));
    dimmer->setScale(4);
    addChild(dimmer);
    setName("JarLockLevel");

    BubbleDataManager* data = BubbleDataManager::getInstance();
    ui::Widget* layout = editor::LegacyLayoutLoader::load("UI_Layout/LcokLevel_1.json");
    CCForbidLayer* forbid = CCForbidLayer::create();
    if (forbid) addChild(forbid);
    if (layout && forbid) forbid->addChild(layout, 1);
    ui::Widget* ranking = editor::LegacyLayoutLoader::load("UI_Layout/RankingUi.json");
    if (ranking && forbid) {
        forbid->addChild(ranking);
        ranking->setVisible(false);
    }
    if (!layout) engine::log("JarLockLevel: layout UI_Layout/LcokLevel_1.json missing");

    if (auto* close = widget<ui::Button>(layout, "Button_lock_close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    data->setShow_Win(true, this);

    m_share = widget<ui::Button>(layout, "Button_share");
    if (m_share) m_share->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonShare(s, t); });
    m_shareText = widget<ui::ImageView>(layout, "Image_share_text");
    // Going through an action, even with no delay, puts the button's pulse after init instead of
    // in the middle of it.
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));

    Node* rankBg = widget<ui::Widget>(layout, "Ranking_bg");
    m_left = widget<ui::Button>(rankBg, "Button_left");
    m_right = widget<ui::Button>(rankBg, "Button_right");
    m_pages = widget<ui::PageView>(rankBg, "PageView_rank_page");
    if (m_left) m_left->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { Pageview_left(s, t); });
    if (m_right) m_right->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { Pageview_right(s, t); });
    if (m_pages) m_pages->addEventListener([this](Ref* s, ui::PageView::EventType t) { Pageview_listen(s, t); });
    if (m_left) m_left->setVisible(false);
    // Without the ranking panel its controls are switched off as well as hidden, and the separate
    // ranking layout, hidden above, is shown in its place.
    if (!data->getIsShowWard()) {
        if (rankBg) rankBg->setVisible(false);
        if (m_pages) m_pages->setTouchEnabled(false);
        if (m_left) m_left->setTouchEnabled(false);
        if (m_right) m_right->setTouchEnabled(false);
        if (ranking) ranking->setVisible(true);
    }

    m_sec = widget<ui::TextBMFont>(layout, "Label_sec");
    m_hour = widget<ui::TextBMFont>(layout, "Label_hour");
    m_min = widget<ui::TextBMFont>(layout, "Label_min");
    m_jarPanel = widget<ui::Widget>(layout, "Panel_1");
    m_price = widget<ui::ImageView>(layout, "Image_6yuan");
    auto* jarMark = widget<ui::ImageView>(layout, "Image_lock_jar");
    // The picture is made invisible because it merely marks the spot for the animated jar created
    // below.
    if (jarMark) jarMark->setOpacity(0);

    ArmatureData::getInstance()->addFile("Particle/LevelLock/guanzi_ui0.png", "Particle/LevelLock/guanzi_ui0.plist",
                                         "Particle/LevelLock/guanzi_ui.ExportJson");
    if (Armature* jar = Armature::create("guanzi_ui")) {
        // The jar sits 40 units under the marker. With no marker the origin stands in, which puts
        // it at (0, -40).
        const Vec2 mark = jarMark ? jarMark->getPosition() : Vec2();
        jar->setPosition(Vec2(mark.x, mark.y - 40));
        jar->getAnimation()->play("Animation1", -1, -1);
        if (m_jarPanel) m_jarPanel->addChild(jar, 4);
        else addChild(jar, 4);
        jar->setScale(0.9f);
    }

    schedule(selector(&JarLockLevel::updateTime));
    m_gate = gate;

    // Gates below 2 open by share or gold, depending on getIsShowWeixin, and need no price
    // picture. Gate 2 and above go through a purchase order.
    if (gate < 2) {
        m_mode = data->getIsShowWeixin() ? kShare : kGold;
        if (m_shareText)
            m_shareText->loadTexture(m_mode == kShare ? "UI_Layout/UI/dialog/share_text.png"
                                                      : "UI_Layout/UI/dialog/share_text_by_gold.png");
        if (m_price) m_price->setVisible(false);
    } else {
        m_mode = kOrder;
        if (m_shareText) m_shareText->loadTexture("UI_Layout/UI/Jarlock/jarLockNow.png");
    }
    // The caption is centred again in its parent, whichever texture was loaded: a parent of 200 by
    // 80 puts it at (100, 40).
    if (m_shareText && m_shareText->getParent()) {
        const Size ps = m_shareText->getParent()->getContentSize();
        m_shareText->setPosition(Vec2(ps.width / 2, ps.height / 2));
    }

    setScale(Director::getInstance()->getVisibleSize().height / 1280);
    return true;
}

void JarLockLevel::onEnter() {
    LayerColor::onEnter();
    BubbleDataManager::getInstance()->customAnimationLayer(this);
}

// Pairs with the setShow_Win(true, this) call in init, so the data manager is told when this popup
// leaves the stage.
void JarLockLevel::onExit() {
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    LayerColor::onExit();
}

// Scheduled tick that either redraws the time left or opens the gate. It compares the stored start
// with the current time instead of adding up dt, so time spent with the popup closed counts too.
void JarLockLevel::updateTime(float) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const std::int64_t start = data->getLockTime();
    // A start of 0 means no wait has begun: the labels stay as they are and no gate opens.
    if (start == 0) return;
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    const std::int64_t elapsed = now - start;
    if (elapsed < 0) data->starLockTime(now);   // the clock went back: the wait starts again
    if (elapsed < kWaitSeconds) {
        // With 15 seconds gone, 45 are left and the labels read 00, 00 and 45. At the very start
        // 60 are left, which shows as 01 minute and 00 seconds.
        const std::int64_t left = kWaitSeconds - elapsed;
        if (m_sec) m_sec->setString(twoDigits(left % 60));
        if (m_hour) m_hour->setString(twoDigits(left / 3600));
        if (m_min) m_min->setString(twoDigits(left / 60 - (left / 3600) * 60));
        return;
    }
    // The gate comes from the stored locked level here, not from m_gate. Testing the flag first
    // keeps the timer from restarting for a gate that is already open; the popup closes in either
    // case.
    const int gate = gateOfLevel(data->getLevelLock());
    if (gate > 0 && !data->getLockFlag(gate)) {
        data->setLockFlag(gate);
        data->starLockTime(now);
    }
    refreshMapAndClose();
}

// Opens the gate this popup was created for, whatever time is left. It takes no payment itself, so
// the caller must have settled that first, as the gold branch of touchButtonShare does.
void JarLockLevel::buyLevel() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setLockFlag(m_gate);
    data->starLockTime(BubbleDataManager::getCurrentTime());
    refreshMapAndClose();
}

// Must be the last thing a caller does, since removal can destroy the popup. The parent is asked
// to redraw its buttons before the removal, because afterwards getParent no longer leads to the
// map; a parent of another type is skipped.
void JarLockLevel::refreshMapAndClose() {
    unschedule(selector(&JarLockLevel::updateTime));
    if (auto* map = dynamic_cast<SelectLevel*>(getParent())) map->updateButton();
    removeFromParentAndCleanup(true);
}

// Closing changes neither the gate flags nor the stored start time, so the wait is not reset by
// leaving the popup.
void JarLockLevel::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) click();
    else if (type == ui::TouchEventType::ENDED) removeFromParentAndCleanup(true);
}

void JarLockLevel::touchButtonShare(Ref* sender, ui::TouchEventType type) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (type) {
        case ui::TouchEventType::BEGAN: click(); break;
        case ui::TouchEventType::CANCELED: data->customAnimationPlay4(this, dynamic_cast<Node*>(sender)); break;
        case ui::TouchEventType::ENDED:
            data->customAnimationPlay4(this, dynamic_cast<Node*>(sender));
            if (m_mode == kGold) {
                const int gold = data->getGold();
                // With 6500 gold, 500 remain and the gate opens. With 5999 nothing is taken and
                // the popup stays. The gold is deducted before buyLevel because that call removes
                // the popup.
                if (gold >= kGoldPrice) {
                    data->setGold(gold - kGoldPrice);
                    buyLevel();
                }
            } else if (m_mode == kOrder) {
                // This just places the order; no gate flag is set here.
                PlyGame::purchase(kProductCode);
            }
            // Share mode starts no share from the gate; the press only pulses.
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

// Hides the arrow that would lead past either end of the three pages, 0 to 2. Another index leaves
// both arrows as they were.
void JarLockLevel::setArrows(long page) {
    if (!m_left || !m_right) return;
    if (page == 0) {
        m_left->setVisible(false);
        m_right->setVisible(true);
    } else if (page == 1) {
        m_left->setVisible(true);
        m_right->setVisible(true);
    } else if (page == 2) {
        m_left->setVisible(true);
        m_right->setVisible(false);
    }
}

void JarLockLevel::Pageview_left(Ref*, ui::TouchEventType type) {
    if (type != ui::TouchEventType::BEGAN) return;
    click();
    if (!m_pages) return;
    // The index is read before scrolling and the arrows are set from the target page, so they
    // don't depend on how far the scroll has got.
    const long page = m_pages->getCurrentPageIndex();
    if (page >= 1) {
        m_pages->scrollToPage(page - 1);
        setArrows(page - 1);
    }
}

void JarLockLevel::Pageview_right(Ref*, ui::TouchEventType type) {
    if (type != ui::TouchEventType::BEGAN) return;
    click();
    if (!m_pages) return;
    const long page = m_pages->getCurrentPageIndex();
    // Page 2 is the last, so the step right is allowed from 0 and 1.
    if (page <= 1) {
        m_pages->scrollToPage(page + 1);
        setArrows(page + 1);
    }
}

// Keeps the arrows right when the player swipes the pages instead of pressing an arrow.
void JarLockLevel::Pageview_listen(Ref*, ui::PageView::EventType type) {
    if (type == ui::PageView::EventType::TURNING && m_pages) setArrows(m_pages->getCurrentPageIndex());
}

void JarLockLevel::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, m_share); }

// Acts on release and swaps the whole scene for a new level map, so unlike the close button it
// does not return to the map beneath.
void JarLockLevel::touchBUttonStart(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) click();
    else if (type == ui::TouchEventType::ENDED) Director::getInstance()->replaceScene(SelectLevel::scene());
}
