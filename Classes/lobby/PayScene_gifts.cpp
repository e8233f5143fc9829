// The free-diamond offer and its reward, the level-win gift, the free gift box offer and the gift
// box.
#include <cstdio>

#include "Classes/jsbHelper.h"
#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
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
#include "platform/random.h"

using engine::Node;
using engine::Vec2;

namespace {

// Hands out free rewards, some after a rewarded video and some at once. turnTip offers a video for
// diamonds and turnTipReward shows them; levelWinGift offers one after a won level, and
// getLevelWinReward draws, credits and shows the prize; prefFreeDiamond leads to cubeGift, which
// grants a few diamonds without a video. Video buttons do nothing while PayScene::_adVideo is
// false, so one video cannot be asked for twice. Grants go to the GameData record and are saved in
// the same call, while the popups only display them.
Node* sizedLayout(Node* page, const std::string& file, int z) {
    Node* layout = engine::editor::NodeLoader::createNode(file);
    if (!layout) {
        engine::log("PayScene: no layout %s", file.c_str());
        return nullptr;
    }
    layout->setContentSize(pages::visibleSize());
    page->addChild(layout, z);
    engine::ui::Helper::doLayout(layout);
    return layout;
}

// One full swing takes a second and repeats until the node goes.
engine::RepeatForever* pulse(float big, float small) {
    return engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, big), engine::ScaleTo::create(0.5f, small)));
}

}  // namespace

// Leads from the offer to the video and then to turnTipReward. The credit is made in the video's
// success callback, so closing the page or a failed video grants nothing.
void PayScene::turnTip() {
    kt::clickUMCount(2);
    engine::LayerColor* page = addFrame(229, 100, "secondlayer");
    if (!page) return;
    Node* layout = sizedLayout(page, "animation/diamondtip_get_Z.csb", 1);
    if (engine::SkeletonNode* gift = pages::skeleton("libao/jblh", "01", "02")) {
        gift->setPosition(pages::visibleCentre());
        page->addChild(gift, 3);
    }
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", "home_mfzs");
    if (Node* watch = kt::FW(layout, "Button_mffh", [page] {
            if (!_adVideo) return;   // a video is open already: one reward per video
            kt::clickUMCount(2);
            // The page may be gone when the answer comes; the reward is the player's either way.
            page->retain();
            // Each accepted press takes one reference on the page, and whichever callback answers
            // gives it back. A new path out of the video has to release it too, or the page leaks.
            Logic::getInstance()->openVideo(
                "home_mfzs",
                [page] {
                    // Removal comes before the release, which may drop the last reference; the
                    // page must not be used after that.
                    page->removeFromParent();
                    page->release();
                    GameData* data = GameData::getInstance();
                    data->creditDiamonds(kVideoDiamonds);
                    data->dataSave();
                    PayScene::getInstance()->turnTipReward();
                },
                [page] { page->release(); });
        })) {
        if (handNode* hand = handNode::create()) {
            hand->setPosition(watch->getPosition() + Vec2(130, 20));
            page->addChild(hand, 3);
        }
    }
    kt::FW(layout, "cha", [page] { page->removeFromParent(); });
    Logic::getInstance()->addLayerEventer(page);
}

// Display only: turnTip has already credited and saved the diamonds. The number shown is the same
// constant that was credited.
void PayScene::turnTipReward() {
    engine::LayerColor* page = addFrame(204, 100, "tipreward");
    if (!page) return;
    const engine::Size v = pages::visibleSize();
    if (engine::SkeletonNode* gift = pages::skeleton("libao/jblh", "03", "04")) {
        gift->setPosition(pages::visibleCentre());
        page->addChild(gift);
    }
    Node* item = Node::create();
    item->setName("item");
    item->setPosition(Vec2(v.width * 0.5f, v.height * 0.5f + 150));
    page->addChild(item, 1);
    if (engine::Sprite* ring = engine::Sprite::create("animation/Libao/ui_tb.png")) item->addChild(ring);
    if (engine::Sprite* icon = engine::Sprite::create("animation/Shop/3.png")) item->addChild(icon);
    if (engine::Label* text = ktTTFLabel::createWithString(ktTTFLabel::getNameByInt("X %d", kVideoDiamonds), 30, "Arial")) {
        text->setPosition(Vec2(0, -70));
        item->addChild(text, 1, "geshu");
    }
    if (engine::SkeletonNode* frame = pages::skeleton("libao/bk", "01")) item->addChild(frame);
    // Hidden for the first 1.2 s while the gift opens; until then a tap is swallowed but does not
    // close the popup.
    item->setVisible(false);
    item->runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::Show::create()));
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [page, item](engine::Touch*, engine::Event*) {
        if (item->isVisible()) page->runAction(engine::RemoveSelf::create());
    };
    page->getEventDispatcher()->addListener(listener, page);
    // Closes itself, never another popup that holds tag 100 by then.
    page->runAction(engine::Sequence::create(engine::DelayTime::create(4.0f), engine::RemoveSelf::create()));
}

// onDone may be empty. It receives 0 when there is no video, no scene or the player closes the
// page, and 2 after a finished video.
void PayScene::levelWinGift(std::function<void(float)> onDone) {
    // Checked before anything is built, so without a video the player sees no offer and the caller
    // goes straight on.
    if (!Logic::getInstance()->isAdReady("level_win_mfzs", "video")) {
        if (onDone) onDone(0.f);
        return;
    }
    engine::LayerColor* page = addFrame(204, 999, "levelWinLayer");
    if (!page) {
        if (onDone) onDone(0.f);
        return;
    }
    const engine::Size v = pages::visibleSize();
    Node* layout = sizedLayout(page, "animation/LevelWin.csb", 1);
    if (engine::SkeletonNode* title = pages::skeleton("biaoti/gglb", "01")) {
        title->setPosition(Vec2(v.width * 0.5f, v.height * 0.85f));
        page->addChild(title, 2);
    }
    if (engine::SkeletonNode* gift = pages::skeleton("libao/hlb", "01", "02")) {
        gift->setPosition(Vec2(v.width * 0.5f, v.height * 0.4f));
        page->addChild(gift, 2);
    }
    kt::FW(layout, "Button_gb", [page, onDone] {
        page->removeFromParent();
        if (onDone) onDone(0.f);
    });
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", "level_win_mfzs");
    Node* claim = kt::FW(layout, "Button_lq", [onDone] {
        if (!_adVideo) return;   // a video is open already: one reward per video
        Logic::getInstance()->openVideo(
            "level_win_mfzs",
            [onDone] {
                // The page is looked up by name on the scene running now instead of being
                // captured, because it may have gone while the video played; a missing one is
                // simply skipped.
                if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
                    running->removeChildByName("levelWinLayer");
                // The caller hears of the result before the prize is drawn and its popup is added.
                if (onDone) onDone(2.f);
                PayScene::getInstance()->getLevelWinReward();
            },
            nullptr);
    });
    // The video was given no failure callback: after a failed one the page stays, onDone has not
    // run, and the player can try again or close.
    Logic::getInstance()->addBgMotion(page);
    if (claim) claim->runAction(pulse(0.98f, 1.0f));
    Logic::getInstance()->addLayerEventer(page);
}

// Shares out 100 draws: 0..21, 22..43 and 44..65 give props 1 to 3, 66..77 gives prop 4, and
// 78..99 gives diamonds. So prop 4 has 12 chances in 100 and each other prize 22. A draw of 70
// gives one of prop 4, and 85 gives 10 diamonds.
void PayScene::levelWinRewardOf(int r, int* kind, int* count) {
    // Folds any integer into 0..99, negative ones included: -5 becomes 95.
    r %= 100;
    if (r < 0) r += 100;
    *count = 1;
    if (r <= 21) *kind = 1;
    else if (r <= 43) *kind = 2;
    else if (r <= 65) *kind = 3;
    else if (r <= 77) *kind = 4;
    else {
        *kind = 5;
        *count = kVideoDiamonds;
    }
}

void PayScene::getLevelWinReward() {
    int kind = 0, count = 0;
    levelWinRewardOf(platform::random::next() % 100, &kind, &count);
    GameData* data = GameData::getInstance();
    // The popup's numbering applies here: kind 5 is diamonds, and kinds 1..4 are props that
    // creditProps counts from 0.
    if (kind == 5) data->creditDiamonds(count);
    else data->creditProps(kind - 1, count);
    // getReward shows nothing without a running scene, but the credit and the save below still
    // take place.
    getReward(kind, count);
    data->dataSave();
}

void PayScene::prefFreeDiamond() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    // An open pause page is taken down together with its banner, so it does not remain beneath the
    // offer.
    if (running->getChildByName("pauselayer")) {
        running->removeChildByName("pauselayer");
        Logic::getInstance()->closeAd("pause_banner");
    }
    GameData* data = GameData::getInstance();
    // Outside a restart the contents sit lower: the button by 300 and the box by half of that, at
    // height 800 instead of 950.
    const float d = data->restartFlag ? 0.f : 300.f;
    engine::LayerColor* page = addFrame(204, 100, "freegiftbox");
    if (!page) return;
    const engine::Size v = pages::visibleSize();
    if (engine::Sprite* box = engine::Sprite::create("animation/Tongyong/lihe.png")) {
        box->setPosition(Vec2(320, 950 - d / 2));
        box->runAction(pulse(1.05f, 0.95f));
        page->addChild(box);
    }
    // Either button closes the page and its banner; the gift button then opens the box.
    auto leave = [page](bool open) {
        ktMusic::playEffect("video/tap.mp3", false);
        // Removed through an action, not directly, so the page and the button whose handler is
        // running stay alive until the handler has finished.
        page->runAction(engine::RemoveSelf::create());
        GameData* g = GameData::getInstance();
        // The flag tells which banner belongs to this offer. It is cleared on leaving, so the next
        // offer counts as an ordinary one unless the flag is set again.
        if (g->restartFlag) {
            Logic::getInstance()->closeAd("restart_game_banner");
            g->restartFlag = false;
        } else {
            Logic::getInstance()->closeAd("qhb_banner");
        }
        if (open) PayScene::getInstance()->cubeGift();
    };
    const Vec2 at(v.width * 0.5f, v.height * 0.6f + 46 - d);
    if (ktMenu* gift = ktMenu::createWithImage2("animation/Rank/btnlv.png", [leave] { leave(true); }, true)) {
        gift->setName("giftbutton");
        gift->setPosition(at);
        page->addChild(gift, 1);
    }
    if (engine::Sprite* text = engine::Sprite::create("animation/DailyGift/fnt_mflq_Z.png")) {
        text->setPosition(at);
        page->addChild(text, 2);
    }
    if (ktMenu* close = ktMenu::createWithImage2("animation/Rank/guanbi.png", [leave] { leave(false); }, true)) {
        close->setName("closebutton");
        close->setAnchorPoint(Vec2(0, 0));
        close->setScale(1.5f);
        close->setPosition(Vec2(575, 1070));
        page->addChild(close, 1);
    }
    Logic::getInstance()->addLayerEventer(page);
}

// Builds its own dark layer instead of calling addFrame and attaches it to the scene as the last
// step, when the contents are complete.
void PayScene::cubeGift() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    GameData* data = GameData::getInstance();
    const engine::Size v = pages::visibleSize();
    const Vec2 o = pages::visibleOrigin();
    engine::LayerColor* page = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204));
    page->setName("cubegift");
    const std::string file = data->languageMode == 2 ? "animation/hugift_Y.csb" : "animation/hugift_Z.csb";
    Node* layout = engine::editor::NodeLoader::createNode(file);
    Node* bg = nullptr;
    if (layout) {
        page->addChild(layout);
        bg = layout->getChildByName("bg");
        // With a banner ready the layout moves down by 8% of the visible height, 80 on a height of
        // 1000; without one the background is centred.
        if (Logic::getInstance()->isAdReady("game_gift_banner", "no")) {
            layout->setPosition(Vec2(o.x, o.y - 0.08f * v.height));
        } else {
            layout->setPosition(o);
            if (bg) bg->setPosition(pages::visibleCentre());
        }
        if (engine::editor::Timeline* intro = engine::editor::NodeLoader::createTimeline(file)) {
            layout->runAction(intro);
            intro->play("xingxinglibao", false);
            // The callback is cleared first, because it would otherwise fire at the end of the
            // looping part too and start that part over.
            intro->setLastFrameCallFunc([intro] {
                intro->clearLastFrameCallFunc();
                intro->play("xingxinglibao_loop", true);
            });
        }
        // A second timeline on the same layout, so that "loop" can run alongside the intro and its
        // follow-up.
        if (engine::editor::Timeline* loop = engine::editor::NodeLoader::createTimeline(file)) {
            layout->runAction(loop);
            loop->play("loop", true);
        }
    } else {
        engine::log("PayScene: no layout %s", file.c_str());
    }
    // The diamonds are granted, and saved, when the box opens: whichever button closes it.
    const int amount = platform::random::next() % 4 + 2;
    // The amount is a remainder of 0 to 3 plus 2, so a draw of 7 gives 5 and a draw of 8 gives 2.
    data->creditDiamonds(amount);
    data->dataSave();

    Node* reward = bg ? bg->getChildByName("reward") : nullptr;
    if (reward) {
        if (engine::Sprite* bubble = engine::Sprite::create("animation/Newhand/xx_paopao.png")) {
            bubble->setScale(0.9f);
            reward->addChild(bubble, 1);
            if (engine::Sprite* diamond = engine::Sprite::create("animation/Shop/1.png")) {
                // A child's position counts from its parent's lower left corner, so half the
                // bubble's size puts the diamond in its middle.
                const engine::Size s = bubble->getContentSize();
                diamond->setPosition(Vec2(s.width / 2, s.height / 2));
                bubble->addChild(diamond);
            }
        }
    }
    // Looked up step by step, so a layout without one of these nodes loses the text and not the
    // grant made above.
    Node* line = bg ? bg->getChildByName("xx_line2_2") : nullptr;
    if (auto* text = dynamic_cast<engine::ui::Text*>(pages::seek(line, "Text_1"))) {
        if (data->languageMode == 2) {
            text->setString(ktTTFLabel::getNameByInt("you have get %d", amount));
            text->setScale(1.5f);
            if (engine::Sprite* diamond = engine::Sprite::create("animation/Start/image9.png")) {
                // Placed after the new text is set, since the offset uses half of that text's
                // width plus a gap of 80. The picture joins line, the node the text was sought in.
                diamond->setPosition(Vec2(text->getPositionX() + text->getContentSize().width * 0.5f + 80,
                                          text->getPositionY() - 5));
                line->addChild(diamond);
            }
        } else {
            text->setString(ktTTFLabel::getNameByInt(ktTTFLabel::getStringByKey("zuanshi"), amount));
        }
    }
    // Shared by both buttons: neither grants anything, and both also close the gift banner.
    auto close = [page] {
        page->runAction(engine::RemoveSelf::create());
        Logic::getInstance()->closeAd("game_gift_banner");
    };
    pages::onRelease(layout, "Button_Cancel", close);
    pages::onRelease(bg, "Button_Lingqu", close);
    Logic::getInstance()->addLayerEventer(page);
    // Attached with the popup tag, as addFrame's layers are, so code that looks for an open popup
    // by that tag finds this one as well.
    running->addChild(page, 100, kPopupTag);
}
