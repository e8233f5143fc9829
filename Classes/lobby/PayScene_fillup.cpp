// The timed tap game's start page: three boosts bought with diamonds, the top of ranking board
// 103 and the player's own row, start and close.
#include <cstdio>

#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/rank/RankScene.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Texture.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Node;
using engine::Vec2;

namespace {

// Sells boosts for the timed game and starts it. fillupProp lays the page out on a dimmer,
// chooseProp trades diamonds for a boost flag and back, and rankingArea fills in the board. Each
// choice is kept in the record's fillUpPropChosen and saved at the touch, so the start button has
// nothing to hand over but the game type. The balance label polls the record, and so follows
// purchases and refunds without being told.
constexpr int kBoard = 103;
// Indexed by boost number minus one, for both the price shown and the amount charged or refunded,
// so the two cannot drift apart.
constexpr int kPropCosts[3] = {10, 20, 30};

// The buffer holds 15 characters and snprintf cuts off anything longer; the names built here, such
// as "prop3", fit easily.
std::string numbered(const char* pattern, int n) {
    char name[16];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Touch down on a boost: un-choosing refunds, choosing charges; both saved at once.
void chooseProp(int n, Node* mark) {
    GameData* data = GameData::getInstance();
    const int cost = kPropCosts[n - 1];
    // The mark's visibility stands for the choice. With 25 diamonds, a touch on boost 2 leaves 5
    // and sets its flag; the next touch restores 25 and clears it.
    if (mark && mark->isVisible()) {
        data->creditDiamonds(cost);
        data->fillUpPropChosen[n - 1] = 0;
        data->dataSave();
        mark->setVisible(false);
    } else if (data->trySpendDiamonds(cost)) {
        // Reached only once the charge has gone through. When it fails, no flag changes, and the
        // player gets the diamond shop if pay id 1 is ready or else a message.
        if (mark) mark->setVisible(true);
        data->fillUpPropChosen[n - 1] = 1;
        data->dataSave();
    } else if (Logic::getInstance()->isPayKeyReady(1)) {
        PayScene::getInstance()->payPage1();
    } else if (Toast* t = Toast::makeText("PAY_RESULT_FAIL", 0)) {
        t->show();
    }
}

// Works with whatever ranking data is present: a place without a row is hidden, and without a row
// for the player a loading text takes the place of the banner.
void rankingArea(engine::LayerColor* dimmer, Node* root) {
    RankScene* rank = RankScene::getInstance();
    // Sorted before any row is read, since the places below are fetched by their position on the
    // board.
    rank->rankSort(kBoard);
    InfoData* own = rank->getUserData(kBoard);
    for (int j = 1; j <= 3; ++j) {
        Node* place = root->getChildByName(numbered("rank%d", j));
        if (!place) continue;
        InfoData* row = rank->getUserData(j, kBoard);
        if (!row) {
            place->setVisible(false);
            continue;
        }
        // The default picture depends on whether the row is the player's own, judged by equal
        // rank; it is used when the row brings no icon.
        const int kind = own && row->rank == own->rank ? 2 : 1;
        Node* avatar = nullptr;
        if (row->icon) {
            avatar = rank->getTouXiang(row->icon);
        } else if (engine::Texture* icon = RankScene::getIcon(kind)) {
            avatar = rank->getTouXiang(icon);
            icon->release();   // handed over retained; the avatar's sprite holds its own reference
        }
        if (!avatar) continue;
        // The avatar is added to root, not to the place, so it starts from the place's own
        // position in root.
        avatar->setPosition(place->getPosition() + Vec2(55, -3));
        root->addChild(avatar, 1, "pic");
    }
    if (own) {
        // The banner gets a copy, so the board's stored row is not the object passed on.
        InfoData copy = *own;
        const Vec2 at(240, 185);
        if (Node* banner = rank->rankBanner(copy, 2, kBoard)) {
            banner->removeChildByName("liqu");
            banner->setPosition(at);
            root->addChild(banner);
        }
        // An invisible button lies over the banner and makes it open the ranking.
        ktMenu* open = ktMenu::createWithImage2("animation/Rank/paihangbangzi.png", [dimmer] {
            engine::Scene* running = engine::Director::getInstance()->getRunningScene();
            // The ranking page is already on the scene under this one, so closing this page is
            // enough to uncover it; otherwise it has to be opened.
            if (running && running->getChildByName("ranklay")) dimmer->removeFromParent();
            else RankScene::getInstance()->rankMainPage(kBoard);
        }, true);
        if (open) {
            open->setPosition(at);
            open->setOpacity(0);
            if (open->item()) open->item()->setOpacity(0);   // a touch area, not a picture
            dimmer->addChild(open, 10);
        }
    } else if (engine::Label* tip = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("rankdataload"), 25,
                                                                 "fonts/arial.ttf")) {
        tip->setPosition(Vec2(240, 200));
        dimmer->addChild(tip, 1, "tip");
    }
}

}  // namespace

// Needs a running scene and the layout, and checks both before adding the dimmer, so neither
// failure leaves an empty dark layer behind.
void PayScene::fillupProp() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    Node* root = engine::editor::NodeLoader::createNode("animation/FillUpProp.csb");
    if (!root) {
        engine::log("PayScene: no layout animation/FillUpProp.csb");
        return;
    }
    // Not tested for null: addFrame returns null only without a running scene, which was ruled out
    // above.
    engine::LayerColor* dimmer = addFrame(242, 100, "FILLUPPROP");
    dimmer->addChild(root);
    root->setPosition(pages::visibleOrigin());
    GameData* data = GameData::getInstance();

    if (engine::Label* count = ktAtlasLabel::createWithInt(data->diamonds(), "")) {
        count->setName("diamondcount");
        if (Node* at = root->getChildByName("diamond")) count->setPosition(at->getPosition() + Vec2(0, -2));
        root->addChild(count);
        // Ten refreshes a second keep the number in step with chooseProp and the shop, neither of
        // which knows this label.
        count->schedule([count](float) {
            count->setString(ktTTFLabel::getNameByInt("%d", GameData::getInstance()->diamonds()));
        }, 0.1f, "diamondcount");
    }

    for (int n = 1; n <= 3; ++n) {
        Node* prop = root->getChildByName(numbered("prop%d", n));
        if (!prop) continue;
        auto* buy = dynamic_cast<engine::ui::Button*>(prop->getChildByName("buy"));
        Node* mark = buy ? buy->getChildByName("huise") : nullptr;
        // Boosts paid for on an earlier visit and still set in the record show as chosen, so a
        // touch refunds them instead of charging again.
        if (mark) mark->setVisible(data->fillUpPropChosen[n - 1] != 0);
        if (Node* diamond = prop->getChildByName("zuanshi")) {
            if (engine::Label* cost = ktAtlasLabel::createWithInt(kPropCosts[n - 1], "")) {
                // Anchored at its left edge, so a longer price grows to the right, away from the
                // diamond picture.
                cost->setAnchorPoint(Vec2(0, 0.5f));
                cost->setPosition(diamond->getPosition() + Vec2(diamond->getContentSize().width / 2, 0));
                prop->addChild(cost);
            }
        }
        if (buy)
            buy->addTouchEventListener([n, mark](engine::Ref*, engine::ui::TouchEventType type) {
                // Acts on touch down alone; reacting to the release as well would undo the choice
                // within one tap.
                if (type == engine::ui::TouchEventType::BEGAN) chooseProp(n, mark);
            });
    }

    rankingArea(dimmer, root);

    pages::onRelease(root->getChildByName("diamond"), "add", [] { PayScene::getInstance()->payPage1(); });

    if (auto* start = dynamic_cast<engine::ui::Button*>(root->getChildByName("start"))) {
        start->addTouchEventListener([start, dimmer](engine::Ref*, engine::ui::TouchEventType type) {
            switch (type) {
                case engine::ui::TouchEventType::BEGAN:
                    ktMusic::playEffect("video/tap.mp3", false);
                    start->setScale(1.1f);
                    break;
                case engine::ui::TouchEventType::MOVED: start->setScale(1.0f); break;
                case engine::ui::TouchEventType::ENDED: {
                    // The dimmer owns this button, so both may be freed here. The lines after it
                    // use only singletons, not start or dimmer.
                    dimmer->removeFromParent();
                    kt::clickUMCount(29);
                    // The boosts were paid for the timed game: start that one.
                    GameData::getInstance()->gameType = GameData::kFillUp;
                    // The game type is set before the scene is created, so it is already in place
                    // for anything the creation reads. If no scene comes back, the current one
                    // keeps running.
                    if (engine::Scene* host = GameScene::createScene())
                        engine::Director::getInstance()->replaceScene(host);
                    break;
                }
                case engine::ui::TouchEventType::CANCELED: break;
            }
        });
        // A slow pulse, one second per cycle, between 1.02 and 0.98 of the button's size.
        start->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.02f), engine::ScaleTo::create(0.5f, 0.98f))));
    }
    if (auto* close = dynamic_cast<engine::ui::Button*>(root->getChildByName("cha"))) {
        close->addTouchEventListener([dimmer](engine::Ref*, engine::ui::TouchEventType type) {
            // Closing refunds nothing: chosen boosts stay paid and flagged in the record.
            if (type != engine::ui::TouchEventType::ENDED) return;
            kt::clickUMCount(28);
            ktMusic::playEffect("video/tap.mp3", false);
            dimmer->removeFromParent();
        });
    }
    Logic::getInstance()->addLayerEventer(dimmer);
}
