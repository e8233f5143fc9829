// The level-pass offer with its card pick, and the special gift pages.
#include <cstdio>

#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "pay/PayManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/random.h"

using engine::Node;
using engine::Vec2;

namespace {

// Runs the level-pass offer, where the player turns one of six cards for diamonds before a
// purchase is shown, and the special gift pages. levelReward picks a page by the gift flag; for
// flag 4 it lays out the cards and sets levelCardPickable. Releasing a card calls pickLevelCard,
// which clears that flag, credits the prize, turns the cards and then uncovers the offer that
// orders page 8. Both pages hang under a dimmer, so removing the dimmer closes them.
Node* card(Node* root, int k) {
    char name[16];
    std::snprintf(name, sizeof name, "Card%d", k);
    return root->getChildByName(name);
}

}  // namespace

// The pick of card `picked`: the prize is granted and saved first, then the cards turn.
void PayScene::pickLevelCard(engine::LayerColor* dimmer, Node* root, int picked) {
    // One pick per opening: the flag drops before anything is credited, so a second tap while the
    // cards turn grants nothing. levelReward sets it again.
    if (!levelCardPickable) return;
    levelCardPickable = false;
    ktMusic::playEffect("video/tap.mp3", false);
    // The prize does not depend on the card chosen. A random 13 leaves remainder 3 and gives 4
    // diamonds.
    const int d = platform::random::next() % 5 + 1;
    const std::vector<int> values = PayScene::levelCardValues(zelto::pay::PayManager::getDefaultPayType(), d);
    GameData* data = GameData::getInstance();
    data->creditDiamonds(d);
    data->dataSave();
    dailyClickTip(d, 2, -1, -1);

    const engine::Size v = pages::visibleSize();
    if (engine::ParticleSystem* sparks = engine::ParticleSystem::create("lizi/diamonds.plist")) {
        sparks->setAutoRemoveOnFinish(true);
        sparks->setPosition(Vec2(v.width * 0.5f, v.height * 0.6f));
        dimmer->addChild(sparks, 2);
    } else {
        engine::log("PayScene: no particles lizi/diamonds.plist");
    }

    std::size_t next = 0;
    for (int k = 1; k <= 6; ++k) {
        Node* c = card(root, k);
        Node* out = c ? c->getChildByName("Out") : nullptr;
        Node* in = c ? c->getChildByName("In") : nullptr;
        if (!out) continue;
        // Unpicked cards take the values in order and the picked one uses none up. With card 3
        // picked, prize 4 and pay type 7, cards 1 to 6 show 14, 31, 4, 41, 85 and 125.
        const int value = k == picked ? d : (next < values.size() ? values[next++] : 0);
        std::vector<engine::FiniteTimeAction*> steps;
        if (k != picked) steps.push_back(engine::DelayTime::create(0.7f));
        // The turn is faked by squeezing the back to zero width, then widening the front from zero
        // in the callback.
        steps.push_back(engine::ScaleTo::create(0.2f, 0.0f, 1.0f));
        steps.push_back(engine::FadeOut::create(0));
        steps.push_back(engine::CallFunc::create([in, value] {
            if (!in) return;
            in->setVisible(true);
            in->setScaleX(0);
            in->runAction(engine::ScaleTo::create(0.2f, 1.0f));
            pages::setLabel(in, "Num", ktTTFLabel::getNameByInt("x%d", value));
        }));
        if (k == picked) {
            // The picked card is squeezed by 0.2 s, so this wait ends at 1.1 s, just as the others
            // finish (0.7 + 0.2 + 0.2). The offer then appears over six open cards.
            steps.push_back(engine::DelayTime::create(0.9f));
            steps.push_back(engine::CallFunc::create([dimmer, root] {
                Node* offer = root->getChildByName("In");
                if (Node* front = root->getChildByName("Out")) front->setVisible(false);
                if (!offer) return;
                offer->setVisible(true);
                // levelReward hid this label separately from the offer, so showing the offer alone
                // would leave the price unseen.
                if (Node* price = pages::seek(offer, "pricefont")) price->setVisible(true);
                pages::addHand(dimmer, 1, offer, Vec2(130, 30));
                pages::onRelease(offer, "Button_Lingqu", [dimmer] {
                    PayScene::getInstance()->paysuccess(8);
                    dimmer->removeFromParent();
                });
            }));
        }
        out->runAction(engine::Sequence::create(steps));
    }
}

// Gives the five numbers for the unpicked cards. The middle one is lowered by the prize so that
// all six cards add up to 300 for pay types 7 and 9, or 400 otherwise.
std::vector<int> PayScene::levelCardValues(int payType, int prize) {
    std::vector<int> values = payType == 7 || payType == 9 ? std::vector<int>{14, 31, 45, 85, 125}
                                                           : std::vector<int>{14, 56, 70, 110, 150};
    values[2] -= prize;
    return values;
}

// Pay key 8 must be ready whichever page follows. Flag 2 leads to payPage1, 3 to payPage3 and 4 to
// the cards; other values open nothing.
void PayScene::levelReward() {
    if (!Logic::getInstance()->isPayKeyReady(8)) return;
    kt::LogText("feedata:id 8");
    const int flag = zelto::pay::PayManager::getGiftCtrlFlagUse(4);
    if (flag == 2) {
        payPage1();
        return;
    }
    if (flag == 3) {
        payPage3();
        return;
    }
    if (flag != 4) return;
    pages::Frame f = pages::shopFrame("animation/guoguangift.csb", true);
    if (!f.layout) return;
    Node* root = f.layout;
    if (engine::editor::Timeline* t = engine::editor::NodeLoader::createTimeline("animation/guoguangift.csb")) {
        root->runAction(t);
        t->play("loop", true);
    }
    const int type = zelto::pay::PayManager::getDefaultPayType();
    const std::string price = priceText(8, type == 7 || type == 9 ? "20.00" : "29.00");
    if (Node* front = root->getChildByName("Out")) front->setVisible(true);
    if (Node* offer = root->getChildByName("In")) {
        offer->setVisible(false);
        pages::setLabel(offer, "pricefont", price);
        if (Node* text = pages::seek(offer, "pricefont")) text->setVisible(false);
    }
    levelCardPickable = true;
    engine::LayerColor* dimmer = f.dimmer;
    for (int k = 1; k <= 6; ++k) {
        Node* c = card(root, k);
        if (!c) continue;
        if (Node* in = c->getChildByName("In")) in->setVisible(false);
        pages::onRelease(c->getChildByName("Out"), "Button_out", [dimmer, root, k] { PayScene::getInstance()->pickLevelCard(dimmer, root, k); });
    }
    pages::onRelease(root, "Button_Cancel", [dimmer] {
        // Removed a frame later; the page is kept until then, whatever happens meanwhile.
        dimmer->retain();
        ktSchedule::runOnNextFrame([dimmer] {
            dimmer->removeFromParent();
            // Comes after the removal because this may be the last reference to the dimmer.
            dimmer->release();
        });
    });
}

// Ids other than 14, 15 and 16 have no layout and return before a frame is made. The id is ordered
// unchanged, since payIdOfPage shifts just 2 to 5.
void PayScene::specialGiftPage(int payId) {
    const char* file = payId == 14   ? "animation/gift_new_xsyh.csb"
                       : payId == 15 ? "animation/gift_new_xsdlb.csb"
                       : payId == 16 ? "animation/gift_new_ggdlb.csb"
                                     : nullptr;
    if (!file) return;
    pages::Frame f = pages::shopFrame(file, true);
    if (!f.layout) return;
    Node* root = f.layout;
    pages::popIn(root, 1.1f, 0.2f, 0.1f);
    engine::LayerColor* dimmer = f.dimmer;
    pages::scaledButton(root, "Button_cha", [dimmer] {
        ktMusic::playEffect("video/tap.mp3", false);
        dimmer->removeFromParent();
    }, false);
    engine::ui::Button* buy = pages::scaledButton(root, "Button_2", [payId] {
        ktMusic::playEffect("video/tap.mp3", false);
        PayScene::getInstance()->paysuccess(payId);
    }, false);
    pages::pulse(buy, 0.98f, 1.0f);
    pages::addHand(root, 0, buy, Vec2(110, 20));
}
