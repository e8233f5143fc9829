// The shop popup frame, ordering, and the shop's pages: the favourable gift, the diamond shop,
// the limited gift, the newbie pack and the two variant pages.
#include <cstdio>
#include <cstdlib>

#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "channel/MMChnlManager.h"
#include "pay/FeeInfo.h"
#include "pay/PayManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Node;
using engine::Vec2;

namespace pages {

// Builds the shop popups and sends their orders. A page method typically checks that its item can
// be sold, has shopFrame hang a layout on a dimmer, fills labels found by name and wires the
// buttons. A null layout in the returned frame means nothing was opened, so callers test it before
// going on. Closing a page means removing its dimmer, which takes the layout along. Buy buttons
// hand a page id to paysuccess, which turns it into a pay id for PayManager; the two numberings
// differ for pages 2 to 5.
Frame shopFrame(const std::string& file, bool centred, const std::string& name) {
    Frame f;
    if (!engine::Director::getInstance()->getRunningScene()) return f;
    // Loaded before the dimmer is added, so a layout that fails to load does not leave an empty
    // dark layer over the scene.
    Node* layout = engine::editor::NodeLoader::createNode(file);
    if (!layout) {
        engine::log("PayScene: no layout %s", file.c_str());
        return f;
    }
    f.dimmer = PayScene::addFrame(204, 100, name);
    f.layout = layout;
    f.dimmer->addChild(layout);
    // A centred layout keeps its own size. Otherwise it is stretched to the visible area, and
    // doLayout must follow the resize because it places the children by the new size.
    if (centred) {
        layout->setAnchorPoint(Vec2(0.5f, 0.5f));
        layout->setPosition(visibleCentre());
    } else {
        layout->setContentSize(visibleSize());
        engine::ui::Helper::doLayout(layout);
    }
    Logic::getInstance()->addLayerEventer(f.dimmer);
    return f;
}

// Grows the node from nothing to slightly over size, then settles it. The final scale is 1
// whatever the layout had set.
void popIn(Node* node, float big, float t1, float t2) {
    if (!node) return;
    node->setScale(0);
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(t1, big), engine::ScaleTo::create(t2, 1.0f)));
}

// One beat takes a second, half for each scale, and repeats for as long as the node runs actions.
// It writes the same scale that scaledButton changes on touch.
void pulse(Node* node, float first, float second) {
    if (!node) return;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, first), engine::ScaleTo::create(0.5f, second))));
}

// The offset is added to the position of `at`, which is relative to its own parent; nothing is
// converted into the space of `parent`. A button at (300, 100) with offset (120, 20) puts the hand
// at (420, 120). A null `at` is accepted, so callers can pass a lookup result directly.
Node* addHand(Node* parent, int z, const Node* at, const Vec2& offset) {
    if (!parent || !at) return nullptr;
    handNode* hand = handNode::create();
    if (!hand) return nullptr;
    hand->setPosition(at->getPosition() + offset);
    parent->addChild(hand, z, "hand");
    return hand;
}

void giftAnimations(Node* root, const std::string& libaoFile) {
    if (!root) return;
    if (Node* gift = root->getChildByName("libao")) {
        if (engine::editor::Timeline* t = engine::editor::NodeLoader::createTimeline(libaoFile)) {
            gift->runAction(t);
            t->play("lihe", false);
            // The opening clip plays once and then hands over to the looping one. The callback
            // clears itself first, or each pass of the loop would reach a last frame and start the
            // clip again.
            t->setLastFrameCallFunc([t] {
                t->clearLastFrameCallFunc();
                t->play("lihe_jihe", true);
            });
        }
    }
    if (Node* ring = root->getChildByName("guangquan")) {
        if (engine::editor::Timeline* t = engine::editor::NodeLoader::createTimeline("animation/guanquandi.csb")) {
            ring->runAction(t);
            t->play("loop", true);
        }
        ring->setVisible(false);
        // The ring stays hidden for 0.28 s while the gift opens, then grows from zero to 0.9 and
        // is full at 0.48 s.
        ring->runAction(engine::Sequence::create(engine::DelayTime::create(0.28f), engine::CallFunc::create([ring] {
                                                     ring->setVisible(true);
                                                     ring->setScale(0);
                                                     ring->runAction(engine::ScaleTo::create(0.2f, 0.9f));
                                                 })));
    }
}

// Shrinks the button while pressed and runs the action on release. With moveRestores the button
// springs back as soon as the finger moves; without it, when the touch is cancelled. Returns null
// if the name is missing or is not a button.
engine::ui::Button* scaledButton(Node* root, const std::string& name, std::function<void()> action, bool moveRestores) {
    auto* button = dynamic_cast<engine::ui::Button*>(seek(root, name));
    if (!button) return nullptr;
    button->addTouchEventListener([button, action, moveRestores](engine::Ref*, engine::ui::TouchEventType type) {
        switch (type) {
            case engine::ui::TouchEventType::BEGAN: button->setScale(0.98f); break;
            case engine::ui::TouchEventType::MOVED:
                if (moveRestores) button->setScale(1.0f);
                break;
            case engine::ui::TouchEventType::CANCELED:
                if (!moveRestores) button->setScale(1.0f);
                break;
            case engine::ui::TouchEventType::ENDED:
                // Restored before the action runs, because the action may remove the page and this
                // button with it.
                button->setScale(1.0f);
                if (action) action();
                break;
        }
    });
    return button;
}

// Tries the four label classes in turn, as layouts use different ones for the same purpose. A
// missing node fails every cast and gives false, like a node that is no label.
bool setLabel(Node* root, const std::string& name, const std::string& text) {
    Node* node = seek(root, name);
    if (auto* t = dynamic_cast<engine::ui::Text*>(node)) t->setString(text);
    else if (auto* b = dynamic_cast<engine::ui::TextBMFont*>(node)) b->setString(text);
    else if (auto* a = dynamic_cast<engine::ui::TextAtlas*>(node)) a->setString(text);
    else if (auto* l = dynamic_cast<engine::Label*>(node)) l->setString(text);
    else return false;
    return true;
}

}  // namespace pages

namespace {

bool payTypeOf7Or9() {
    const int t = zelto::pay::PayManager::getDefaultPayType();
    return t == 7 || t == 9;
}

// A close button: the tap sound on release, then the page goes.
void closer(Node* root, const std::string& name, engine::Node* dimmer) {
    pages::onRelease(root, name, [dimmer] { dimmer->removeFromParent(); });
}

// A buy button: the tap sound on release, then the order of the page id.
void buyer(Node* root, const std::string& name, int pageId) {
    pages::onRelease(root, name, [pageId] { PayScene::getInstance()->paysuccess(pageId); });
}

// scaledButton plays no sound itself, so its actions on the variant pages are wrapped in this.
void tapThen(const std::function<void()>& action) {
    ktMusic::playEffect("video/tap.mp3", false);
    action();
}

void showDiamondCount(engine::Label* label) {
    label->setString(ktTTFLabel::getNameByInt("%d", GameData::getInstance()->diamonds()));
}

}  // namespace

// Pages 2 to 5 stand for pay ids 1 to 4; other ids are the same in both numberings. Page 3 orders
// pay id 2, page 9 orders 9, and pages 1 and 2 both order 1.
int PayScene::payIdOfPage(int pageId) { return pageId >= 2 && pageId <= 5 ? pageId - 1 : pageId; }

std::string PayScene::priceText(int payId, const std::string& fallback) {
    const zelto::pay::FeeInfoPtr fees = zelto::pay::PayManager::getDefaultFeeInfo();
    const zelto::pay::FeeItemPtr item = fees ? fees->getFeeItem(payId) : nullptr;
    // A missing table, a missing item and a price of zero or less all end in the caller's fallback
    // text.
    if (!item || item->getPrice() <= 0) return fallback;
    char text[32];
    // Prices are whole hundredths: 2900 becomes "29.00", and the padding keeps 605 as "6.05"
    // instead of "6.5".
    std::snprintf(text, sizeof text, "%d.%02d", item->getPrice() / 100, item->getPrice() % 100);
    return text;
}

// Reads a comma-separated list of numbers and stops at the first thing that does not fit, keeping
// what came before. "3,8 ,x" gives 3 and 8. With no channel or no value the list is empty, so
// callers check its size.
std::vector<int> PayScene::giftSequence() {
    std::vector<int> out;
    zelto::MMChnl* channel = zelto::MMChnlManager::getInstance()->getMMChnl();
    const char* value = channel ? channel->getValueForKey("giftSequence") : nullptr;
    if (!value) return out;
    const char* p = value;
    while (*p) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        // No digits were read. Stopping here also keeps the loop from standing still on the same
        // character.
        if (end == p) break;
        out.push_back(static_cast<int>(n));
        while (*end == ' ') ++end;
        if (*end != ',') break;
        p = end + 1;
    }
    return out;
}

// Called when a buy button is released: it starts an order and does not handle a finished one. The
// count goes under the page id, the order under the pay id, so page 3 is counted as 3 and ordered
// as 2.
void PayScene::paysuccess(int pageId) {
    kt::payUMCount(pageId, 1);
    zelto::pay::PayManager::orderPay(payIdOfPage(pageId), "");
}

void PayScene::payPage1() {
    zelto::MMChnl* channel = zelto::MMChnlManager::getInstance()->getMMChnl();
    const char* raw = channel ? channel->getValueForKey("giftSequence") : nullptr;
    kt::LogText(std::string("giftctrolflaguse:") + (raw ? raw : ""));
    // The second entry 8 sends the quick offer to the diamond shop.
    const std::vector<int> sequence = giftSequence();
    Logic* logic = Logic::getInstance();
    // The size is tested before the second entry is read, as the list may be short. A sequence of
    // 3, 8 leads to the diamond shop; 8, 3 does not, unless pay keys 1 and 5 are both not ready.
    if ((sequence.size() >= 2 && sequence[1] == 8) || (!logic->isPayKeyReady(1) && !logic->isPayKeyReady(5))) {
        payPage2();
        return;
    }
    pages::Frame f = pages::shopFrame("animation/gift_Favorable.csb", true);
    if (!f.layout) return;
    kt::LogText("feedata:id 5");
    Node* root = f.layout;
    pages::giftAnimations(root, "animation/FavorGiftNode2.csb");
    const bool cheap = payTypeOf7Or9();
    // Other pay types keep the amounts already in the layout.
    if (cheap) {
        if (Node* gift = root->getChildByName("libao")) {
            pages::setLabel(gift->getChildByName("Diamond"), "num", "150");
            pages::setLabel(gift->getChildByName("ColorClean"), "num", "150");
        }
    }
    pages::setLabel(root, "Label_Price", priceText(1, cheap ? "20.00" : "29.00"));
    closer(root, "Button_Cancel", f.dimmer);
    buyer(root, "sure", 1);
    pages::addHand(root, 2, pages::seek(root, "sure"), Vec2(120, 20));
    pages::popIn(root, 1.1f, 0.1f, 0.1f);
}

void PayScene::payPage2() {
    Logic* logic = Logic::getInstance();
    if (!logic->isPayKeyReady(2)) return;
    const zelto::pay::FeeInfoPtr fees = zelto::pay::PayManager::getDefaultFeeInfo();
    kt::LogText(fees ? "FeeInfo true" : "FeeInfo false");
    if (fees) kt::LogText(fees->getFeePriceByID(4) != 0 ? "Fee id 4 true" : "Fee id 4 false");

    std::string file = "animation/shop2.csb";
    int special = 0;   // 0: none; 1..4: "Node_1", "Node_sp_1", "Node_sp_3", "Node_sp_2"
    if (logic->isPayKeyReady(4)) {
        // Without a fee table every price counts as 0, which leads to the plain shop_1 layout.
        auto price = [&fees](int id) { return fees ? fees->getFeePriceByID(id) : 0; };
        const int p9 = price(9), p11 = price(11), p12 = price(12), p13 = price(13);
        if (p9 <= 0 && (GameData::getInstance()->plainShopFlag || (p11 <= 0 && p12 <= 0 && p13 <= 0))) {
            file = "animation/shop_1.csb";
        } else {
            file = "animation/shop_2.csb";
            // Ids 11, 12 and 13 win over 9, in that order. With prices set for 9 and 12, special
            // is 3 and id 12 is offered.
            special = p11 > 0 ? 2 : p12 > 0 ? 3 : p13 > 0 ? 4 : 1;
        }
    }
    pages::Frame f = pages::shopFrame(file, false);
    if (!f.layout) return;
    Node* root = f.layout;
    // shopFrame has just sized the layout to the visible area; the anchor moves to the middle so
    // that placing it at the centre still covers that area.
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(pages::visibleCentre());
    Node* node = root->getChildByName("node");
    pages::popIn(node, 1.02f, 0.2f, 0.2f);

    if (engine::Label* count = ktAtlasLabel::createWithInt(GameData::getInstance()->diamonds(), "")) {
        count->setName("diamondcount");
        if (Node* at = root->getChildByName("diamondnum")) count->setPosition(at->getPosition() + Vec2(7, 0));
        f.dimmer->addChild(count, 2);
        // The balance can change while the shop is open, so the label is rewritten every 0.1 s.
        // The action runs on the label itself and therefore ends with it.
        count->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(0.1f), engine::CallFunc::create([count] { showDiamondCount(count); }))));
    }

    // The shop2.csb layout gets just the balance and the close button; the slots below belong to
    // the other two.
    if (file != "animation/shop2.csb" && node) {
        if (engine::editor::Timeline* t = engine::editor::NodeLoader::createTimeline(file)) {
            node->runAction(t);
            t->play("loop", true);
        }
        const int type = zelto::pay::PayManager::getDefaultPayType();
        const bool cheap = type == 7 || type == 9;
        struct Slot {
            const char* name;
            const char* diamonds;
            const char* price;
        } slots[] = {{"Node_2", "60", "6.00"},
                     {"Node_3", type == 3 ? "x140" : "120", "10.00"},
                     {"Node_4", "220", "15.00"},
                     {"Node_5", cheap ? "300" : "400", cheap ? "20.00" : "29.00"}};
        for (int i = 0; i < 4; ++i) {
            Node* slot = node->getChildByName(slots[i].name);
            if (!slot) continue;
            // The order of the slots sets the ids: the last one, i = 3, is page 5 and shows the
            // price of pay id 4.
            const int pageId = 2 + i;
            if (special == 0) {
                if (Node* picture = slot->getChildByName("zuanshi_0")) picture->setVisible(false);
                if (Node* amount = slot->getChildByName("zuanshi")) amount->setPositionY(amount->getPositionY() - 10);
            }
            pages::setLabel(slot->getChildByName("zuanshi"), "num4-1", slots[i].diamonds);
            pages::setLabel(slot->getChildByName("qian"), "money4", priceText(payIdOfPage(pageId), slots[i].price));
            buyer(slot, "buy", pageId);
        }
        if (special > 0) {
            // Listed in the order of `special`, not by the numbers in the names: the third is
            // "Node_sp_3", sold as id 12, and the fourth "Node_sp_2", sold as 13.
            const char* names[4] = {"Node_1", "Node_sp_1", "Node_sp_3", "Node_sp_2"};
            for (int k = 1; k <= 4; ++k) {
                Node* slot = node->getChildByName(names[k - 1]);
                if (!slot) continue;
                slot->setVisible(k == special);
                if (k == special) buyer(slot, "buy", k == 1 ? 9 : 10 + (k - 1));
            }
        }
    }
    closer(root, "cha", f.dimmer);
}

void PayScene::payPage3() {
    if (!Logic::getInstance()->isPayKeyReady(6)) return;
    pages::Frame f = pages::shopFrame("animation/gift_Limit.csb", false);
    if (!f.layout) return;
    kt::LogText("feedata:id 6");
    Node* root = f.layout;
    pages::giftAnimations(root, "animation/LimitGiftNode.csb");
    const bool cheap = payTypeOf7Or9();
    if (cheap)
        if (Node* gift = root->getChildByName("libao")) pages::setLabel(gift->getChildByName("Diamond"), "num", "300");
    // The amount and this fallback price switch on the same pay type test, so they must be changed
    // together.
    pages::setLabel(root, "Label_Price", priceText(6, cheap ? "20.00" : "29.00"));
    closer(root, "Button_Cancel", f.dimmer);
    buyer(root, "Button_Lingqu", 6);
    Node* claim = pages::seek(root, "Button_Lingqu");
    pages::pulse(claim, 1.02f, 0.98f);
    pages::addHand(f.dimmer, 0, claim, Vec2(120, 20));
}

void PayScene::payPage4() {
    Logic* logic = Logic::getInstance();
    // Id 7 is preferred and 0 is a real id, which is why none is marked by -1 and tested with id
    // >= 0.
    const int id = logic->isPayKeyReady(7) ? 7 : logic->isPayKeyReady(0) ? 0 : -1;
    const zelto::pay::FeeInfoPtr fees = zelto::pay::PayManager::getDefaultFeeInfo();
    const zelto::pay::FeeItemPtr item = id >= 0 && fees ? fees->getFeeItem(id) : nullptr;
    if (!item) {
        // Nothing to sell: no price to show and no id to order.
        kt::LogText("newbie pack: none to sell (no purchasable pay id 7 or 0 with a fee item)");
        return;
    }
    const int price = item->getPrice();
    char line[48];
    std::snprintf(line, sizeof line, "price:%d,id:%d", price, id);
    kt::LogText(line);
    pages::Frame f = pages::shopFrame("animation/gift_newhand.csb", false, "xinshou");
    if (!f.layout) return;
    Node* root = f.layout;
    Node* node = root->getChildByName("node");
    pages::giftAnimations(node, "animation/NewhandNode.csb");
    const int count = price == 1 ? 10 : 20;
    // The table's own price where it is not one of the pack's two usual ones.
    const std::string text = price == 1 ? "0.01" : (price == 10 || price <= 0) ? "0.1" : priceText(id, "0.1");
    pages::setLabel(node, "pricefont", text);
    // The label's own text serves as the format for the count, so the layout must hold a pattern
    // there. It has to be read before it is overwritten.
    if (auto* num = dynamic_cast<engine::ui::TextBMFont*>(pages::seek(node, "numfont")))
        num->setString(ktTTFLabel::getNameByInt(num->getString(), count));
    closer(root, "cha", f.dimmer);
    pages::onRelease(node, "sure", [id, price] {
        // Uses the price read when the page opened; below 1 the button orders nothing, even though
        // a price text is shown.
        if (price >= 1) PayScene::getInstance()->paysuccess(id);
    });
    Node* sure = pages::seek(node, "sure");
    pages::pulse(sure, 1.02f, 0.98f);
    pages::addHand(node, 2, sure, Vec2(120, 20));
}

void PayScene::payPageTwo1() {
    pages::Frame f = pages::shopFrame("animation/LimitFavorable_1.csb", true);
    if (!f.layout) return;
    Node* root = f.layout;
    pages::popIn(root, 1.1f, 0.1f, 0.1f);
    engine::LayerColor* dimmer = f.dimmer;
    pages::scaledButton(root, "Button_back", [dimmer] { tapThen([dimmer] { dimmer->removeFromParent(); }); }, true);
    // Page id 5 is mapped by payIdOfPage, so the order goes out for pay id 4.
    engine::ui::Button* buy = pages::scaledButton(root, "Button_buy", [] { tapThen([] { PayScene::getInstance()->paysuccess(5); }); }, true);
    if (buy)
        if (Node* bt = buy->getChildByName("bt")) bt->setVisible(false);
    pages::addHand(root, 2, buy, Vec2(110, 20));
}

void PayScene::payPageTwo3() {
    if (!Logic::getInstance()->isPayKeyReady(6)) return;
    pages::Frame f = pages::shopFrame("animation/LimitGift_1.csb", true);
    if (!f.layout) return;
    kt::LogText("feedata:id 6");
    Node* root = f.layout;
    pages::popIn(root, 1.1f, 0.2f, 0.1f);
    engine::LayerColor* dimmer = f.dimmer;
    pages::scaledButton(root, "Button_back", [dimmer] { tapThen([dimmer] { dimmer->removeFromParent(); }); }, true);
    engine::ui::Button* buy = pages::scaledButton(root, "Button_buy", [] { tapThen([] { PayScene::getInstance()->paysuccess(6); }); }, true);
    if (buy)
        if (Node* bt = buy->getChildByName("bt")) bt->setVisible(false);
    pages::pulse(buy, 0.98f, 1.0f);
    // The hand is a child of root, not of the button, so it grows with the page but does not pulse
    // with the button.
    pages::addHand(root, 0, buy, Vec2(110, 20));
}
