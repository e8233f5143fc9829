// The 7-day sign-in page, its grant and text tip, and the reward popup.
#include <cstdio>

#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Node;
using engine::Vec2;

namespace {

// Runs the seven-day sign-in from page to grant. dailyClick builds the page from the record; its
// claim button signs the day in through GameData, then hands the day number to dailyClickTip,
// which looks up the reward, credits and saves it, and starts the congratulation motion. The same
// method in mode 2 only floats a text tip and touches no balance. getReward is a separate popup
// that displays an item already granted elsewhere.
void setVisibleChild(Node* parent, const char* name, bool on) {
    if (Node* child = pages::seek(parent, name)) child->setVisible(on);
}

// Day nodes are numbered from 1, as the sign-in count is, while the reward tables are indexed from
// 0.
Node* dayNode(Node* node, int day) {
    char name[16];
    std::snprintf(name, sizeof name, "day_%d", day);
    return node ? node->getChildByName(name) : nullptr;
}

void showDiamonds(Node* counter) {
    if (auto* num = dynamic_cast<engine::ui::Text*>(pages::seek(counter, "num")))
        num->setString(ktTTFLabel::getNameByInt("%d", GameData::getInstance()->diamonds()));
}

}  // namespace

void PayScene::dailyClick() {
    GameData* data = GameData::getInstance();
    // Taken once when the page is built; the claim button keeps this value, so a page opened after
    // signing in can only be closed.
    const bool unsigned_ = !data->signedToday();
    engine::LayerColor* dimmer = addFrame(204, 100, "dailypage");
    if (!dimmer) return;
    const engine::Size v = pages::visibleSize();
    Node* csb = engine::editor::NodeLoader::createNode("animation/dailygift_qubo.csb");
    if (!csb) {
        engine::log("PayScene: no layout animation/dailygift_qubo.csb");
        // The dimmer is already on the scene, so it has to go too, or it would stay there without
        // a page.
        dimmer->removeFromParent();
        return;
    }
    dimmer->addChild(csb, 1, "csb");
    // The size is set before doLayout so that the layout is worked out for the visible area.
    csb->setContentSize(v);
    engine::ui::Helper::doLayout(csb);
    Node* node = csb->getChildByName("node");
    if (node) {
        if (Node* cp = node->getChildByName("cp")) {
            // The position of cp is relative to node, so both are added to place the advert in the
            // page's space.
            const Vec2 at = node->getPosition() + cp->getPosition();
            Logic::getInstance()->openOriginAd("yuans", 480, 280, static_cast<int>(at.x), static_cast<int>(at.y));
        }
    }
    if (Node* cha = kt::FW(csb, "cha", [dimmer] {
            Logic::getInstance()->closeAd("yuans");
            dimmer->removeFromParent();
        })) {
        cha->setVisible(false);
        // The close button appears after one second.
        cha->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::Show::create()));
    }
    // Days up to the sign count keep their "zhezhao" cover and later ones lose it: with a count of
    // 3, days 4 to 7 are uncovered.
    for (int day = 1; day <= 7; ++day)
        if (day > data->signCount()) setVisibleChild(dayNode(node, day), "zhezhao", false);

    // The button carries two captions, and one is hidden to suit the state: "fnt_mflq" stays while
    // the day can be claimed, "fnt_ylq" once it has been.
    Node* sure = pages::seek(node, "sure");
    if (sure) {
        if (!unsigned_) {
            setVisibleChild(sure, "fnt_mflq", false);
        } else {
            setVisibleChild(sure, "fnt_ylq", false);
            if (handNode* hand = handNode::create()) {
                hand->setPosition(sure->getPosition() + Vec2(120, 20));
                node->addChild(hand, 1, "hand");
            }
        }
        // The first successful press claims and leaves the page open with its captions swapped; a
        // later press closes it.
        kt::FW(node, "sure", [dimmer, node, sure, unsigned_] {
            GameData* d = GameData::getInstance();
            Logic::getInstance()->closeAd("yuans");
            // Once per day: the page built before the claim, or a second press, only closes.
            if (!unsigned_ || !d->signIn()) {
                dimmer->removeFromParent();
                return;
            }
            // The sign count is read after signIn() has succeeded and serves as the day; the two
            // -1 arguments make dailyClickTip take kind and count from the tables.
            PayScene::getInstance()->dailyClickTip(d->signCount(), 1, -1, -1);
            setVisibleChild(dayNode(node, d->signCount()), "zhezhao", true);
            setVisibleChild(sure, "fnt_mflq", false);
            setVisibleChild(sure, "fnt_ylq", true);
            node->removeChildByName("hand");
        });
    }
    if (Node* counter = csb->getChildByName("diamondnum")) {
        kt::FW(counter, "add", [] { PayScene::getInstance()->payPage1(); });
        showDiamonds(counter);
        // Refreshed each second because the shop opened from here, or the claim itself, can change
        // the balance. The timer belongs to the dimmer and the counter is its descendant, so both
        // end with the page.
        dimmer->schedule([counter](float) { showDiamonds(counter); }, 1.0f, "diamondnum");
    }
    Logic::getInstance()->addLayerEventer(dimmer);
    Logic::getInstance()->addBgMotion(dimmer);
    if (node) Logic::getInstance()->addTreeFlower(node, Vec2(0, -325), 1);
}

// The first argument has two uses: in mode 2 it is the number printed in the tip, otherwise it is
// the sign-in day. Any mode other than 2 grants.
void PayScene::dailyClickTip(int day, int mode, int kind, int count) {
    if (mode == 2) {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (!running) return;
        const engine::Size v = pages::visibleSize();
        auto* tip = engine::ui::ImageView::create("animation/tupian/tsk.png");
        tip->setScale9Enabled(true);
        tip->setContentSize(engine::Size(250, 60));
        tip->setOpacity(200);
        tip->setPosition(Vec2(v.width / 2, 400));
        tip->setName("hb3tip");
        running->addChild(tip, 100);
        const std::string text = ktTTFLabel::getNameByIntL(ktTTFLabel::getStringByKey("hb3"), day);
        if (engine::Label* label = engine::Label::createWithTTF(text, "fonts/arial.ttf", 25, engine::Size::ZERO,
                                                                engine::TextHAlignment::CENTER)) {
            label->setName("text");
            label->setColor(engine::Color3B(255, 255, 255));
            // The middle of the 250 by 60 box, since a child's position counts from the box's
            // lower left corner.
            label->setPosition(Vec2(125, 30));
            tip->addChild(label);
        }
        // Rises 150, settles back 10 and holds, so the tip rests at height 540 and is gone after
        // 2.5 s.
        tip->runAction(engine::Sequence::create(engine::MoveBy::create(0.3f, Vec2(0, 150)),
                                                engine::MoveBy::create(0.2f, Vec2(0, -10)),
                                                engine::DelayTime::create(2.0f), engine::RemoveSelf::create()));
        return;
    }
    // The day matters only when a table is needed, so a caller that gives both kind and count may
    // pass any day.
    const bool fromTable = kind < 0 || count < 1;
    if (fromTable && (day < 1 || day > 7)) {
        engine::log("PayScene::dailyClickTip: no sign-in day %d", day);
        return;
    }
    // Kind and count fall back separately. Day 5 with -1 and -1 gives 20 diamonds, while kind 2
    // with count 0 on day 5 gives 20 of prop 2.
    const int k = kind >= 0 ? kind : kSignKinds[day - 1];
    const int c = count >= 1 ? count : kSignCounts[day - 1];
    GameData* data = GameData::getInstance();
    int shown = k;
    // Both numbers mean diamonds here, and the motion is given 0 for either.
    if (k == 9 || k == 0) {
        data->creditDiamonds(c);
        shown = 0;
    } else if (k >= 1 && k <= 4) {
        // Prop kinds start at 1 and creditProps counts from 0, so kind 3 credits index 2.
        data->creditProps(k - 1, c);
    } else {
        // Nothing has been credited at this point, so an unknown kind leaves the record untouched.
        // That includes 5, which getReward shows as diamonds: the two methods do not share one
        // numbering.
        engine::log("PayScene::dailyClickTip: no reward of kind %d", k);
        return;
    }
    // Saved before the motion starts, so the reward does not depend on the animation being played
    // out.
    data->dataSave();
    Logic::getInstance()->gxhdMotion(shown, c, 1);
}

void PayScene::getReward(int kind, int count) {
    engine::LayerColor* dimmer = addFrame(204, 100, "rewardpage");
    if (!dimmer) return;
    const engine::Size v = pages::visibleSize();
    if (engine::SkeletonNode* gift = pages::skeleton("libao/hlb", "03", "04")) {
        gift->setPosition(Vec2(v.width * 0.5f, v.height * 0.4f));
        dimmer->addChild(gift);
    }
    Node* item = Node::create();
    item->setName("item");
    item->setPosition(Vec2(v.width * 0.5f, v.height * 0.4f + 150));
    dimmer->addChild(item, 1);
    if (engine::Sprite* ring = engine::Sprite::create("animation/Libao/ui_tb.png")) item->addChild(ring);
    char picture[48];
    // Kind 5 has its own picture; any other kind is put into the prop file name, so callers should
    // keep to 1..4.
    if (kind == 5) std::snprintf(picture, sizeof picture, "animation/Shop/3.png");
    else std::snprintf(picture, sizeof picture, "animation/Start/prop%d.png", kind);
    if (engine::Sprite* icon = engine::Sprite::create(picture)) item->addChild(icon);
    if (engine::Label* text = ktTTFLabel::createWithString(ktTTFLabel::getNameByInt("X %d", count), 30, "Arial")) {
        text->setPosition(Vec2(0, -70));
        item->addChild(text, 1, "geshu");
    }
    if (engine::SkeletonNode* frame = pages::skeleton("libao/bk", "01")) item->addChild(frame);
    // The item stays hidden for 1.2 s while the gift animation plays. Its visibility also serves
    // as the flag that lets a tap close the popup.
    item->setVisible(false);
    item->runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::Show::create()));

    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // A tap counts only between 1.2 s, when the item shows, and 2.0 s, when the popup leaves by
    // itself; earlier taps are swallowed without effect.
    listener->onTouchEnded = [dimmer, item](engine::Touch*, engine::Event*) {
        if (item->isVisible()) dimmer->runAction(engine::RemoveSelf::create());
    };
    dimmer->getEventDispatcher()->addListener(listener, dimmer);
    // Closes itself, never another popup that holds tag 100 by then.
    dimmer->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::RemoveSelf::create()));
}
