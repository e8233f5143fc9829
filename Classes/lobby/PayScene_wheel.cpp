// The prize wheel: eight sectors of "config/turnrond.csv", a spin per rewarded video, twenty a
// day.
#include <cstdio>
#include <vector>

#include "Classes/jsbHelper.h"
#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using engine::Node;
using engine::Vec2;

namespace {

// One name for the readiness check, the button event and the video itself, so the three ask about
// the same video.
constexpr const char* kVideo = "rotary_mfzs";
constexpr const char* kPlain = "animation/Turntable/tab_4.png";
constexpr const char* kLit = "animation/Turntable/tab_4_1.png";
constexpr int kPollTag = 7301;
// Reward kinds of the sector table: diamonds, a free turn (not counted), props 1..4.
constexpr int kKindDiamonds = 1;
constexpr int kKindFreeTurn = 2;
constexpr int kKindFirstProp = 51;
constexpr int kKindLastProp = 54;

// A sector's row: kind, smallest, largest, weight; null when the table has none (refused at load).
const std::vector<int>* sectorRow(int sector) {
    // Sectors count from 0 and the table from 1, so sector 7 is row 8. A row shorter than five
    // columns is refused here, which lets callers read up to [4] unchecked: kind at [1], smallest
    // at [2], largest at [3], weight at [4].
    const auto& table = GameData::getInstance()->wheelSectorTable;
    auto it = table.find(sector + 1);
    return it == table.end() || it->second.size() < 5 ? nullptr : &it->second;
}

void setBack(Node* sector, const char* picture) {
    if (auto* back = dynamic_cast<engine::Sprite*>(sector ? sector->getChildByName("back") : nullptr))
        back->setTexture(picture);
}

// Never negative: with twenty spins a day, a count of 19 leaves 1, and 20 or more leaves 0.
int spinsLeft() {
    const int count = GameData::getInstance()->wheelSpinCount;
    return count <= PayScene::kWheelSpinsADay - 1 ? PayScene::kWheelSpinsADay - count : 0;
}

// A null parent gives null, so lookups can be nested without a check at each level.
Node* child(Node* parent, const char* name) { return parent ? parent->getChildByName(name) : nullptr; }

void showSpinsLeft(Node* csb) {
    pages::setLabel(child(child(child(csb, "node"), "tab_back"), "turnshow"), "num",
                    ktTTFLabel::getNameByInt("%d", spinsLeft()));
}

void setVisible(Node* node, bool on) {
    if (node) node->setVisible(on);
}

}  // namespace

// Picks a sector by weight: the first whose running sum exceeds r. With weights 10, 20 and 70, r =
// 9 gives sector 0, r = 10 gives 1 and r = 30 gives 2. Weights adding up to 100 are thus
// percentages for r in 0..99; with a smaller sum, the highest values of r fall through to sector
// 0.
int PayScene::wheelStopOf(int r) {
    int sum = 0;
    for (int s = 0; s < 8; ++s) {
        const std::vector<int>* row = sectorRow(s);
        if (!row) continue;
        sum += (*row)[4];
        if (sum > r) return s;
    }
    return 0;
}

// The spin button's state: active with a video and spins left; used up after the day's
// spins; else waiting, polled every second until a video is ready.
void PayScene::wheelButtons(Node* page, Node* csb) {
    Node* buttons = child(csb, "mfcj");
    auto* spin = dynamic_cast<engine::ui::Button*>(child(buttons, "menu_1"));
    Node* other = child(buttons, "menu_2");
    Node* hand = child(csb, "hand");
    Node* tips = child(csb, "tipShow");
    const bool left = GameData::getInstance()->wheelSpinCount < kWheelSpinsADay;
    if (left && Logic::getInstance()->isAdReady(kVideo, "video")) {
        setVisible(spin, true);
        if (spin) spin->setEnabled(true);
        setVisible(hand, true);
        setVisible(other, false);
        setVisible(tips, false);
        return;
    }
    setVisible(spin, false);
    setVisible(hand, false);
    setVisible(other, true);
    setVisible(tips, true);
    setVisible(child(tips, "tip1"), left);
    setVisible(child(tips, "tip2"), !left);
    // With no spins left a ready video would change nothing, so no poll starts. The tag check
    // keeps a second poll from running beside the first.
    if (!left || page->getActionByTag(kPollTag)) return;
    auto* poll = engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::CallFunc::create([page, csb, tips, other, spin, hand] {
            if (!Logic::getInstance()->isAdReady(kVideo, "video")) return;
            page->stopActionByTag(kPollTag);
            setVisible(tips, false);
            setVisible(other, false);
            setVisible(spin, true);
            if (spin) spin->setEnabled(true);
            setVisible(hand, true);
        })));
    poll->setTag(kPollTag);
    page->runAction(poll);
}

void PayScene::turnTable() {
    GameData* data = GameData::getInstance();
    const std::string file = data->languageMode == 2 ? "animation/Truntable_ios_Y.csb" : "animation/Truntable.csb";
    kt::clickUMCount(1);
    Logic::getInstance()->openAd("rotary_banner", nullptr, nullptr);

    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    Node* csb = engine::editor::NodeLoader::createNode(file);
    if (!csb) {
        engine::log("PayScene: no layout %s", file.c_str());
        return;
    }
    const engine::Size v = pages::visibleSize();
    engine::LayerColor* page = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    running->addChild(page, 100, "colorlay");
    wheelPage_ = page;
    page->setTag(kPopupTag);
    page->setPosition(pages::visibleOrigin());
    page->addChild(csb, 1, "csb");
    // The size has to be set before doLayout, which arranges the children for the size it finds.
    csb->setContentSize(v);
    engine::ui::Helper::doLayout(csb);
    csb->setAnchorPoint(Vec2(0.5f, 0.5f));
    csb->setPosition(pages::visibleCentre());
    // A page closed while its video or spin was under way can leave this true, which would make
    // the new page's button refuse every press.
    spinning_ = false;

    Node* wheel = csb->getChildByName("node");
    Node* back = child(wheel, "tab_back");
    // Plain pointers into this page's tree: they are good only while the page is, which is why
    // menuchange and sectorNode ask wheelOpen first.
    for (int s = 0; s < 8; ++s) sectorNodes[s] = child(back, ("reward_" + std::to_string(s + 1)).c_str());

    if (engine::editor::Timeline* light = engine::editor::NodeLoader::createTimeline(file)) {
        csb->runAction(light);
        light->play("light", true);
    }
    if (Node* ring = child(wheel, "tx_hyq_4")) {
        if (back) ring->setPosition(back->getPosition());
        ring->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 150)));
    }
    if (Node* cha = kt::FW(csb, "cha", [page] { page->removeFromParent(); })) {
        cha->setVisible(false);
        cha->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::Show::create()));
    }
    Node* counter = csb->getChildByName("diamondnum");
    pages::onRelease(counter, "add", [] { PayScene::getInstance()->payPage1(); });
    for (const char* name : {"mfcj", "tab_title", "node"}) pages::popIn(csb->getChildByName(name), 1.02f, 0.2f, 0.2f);

    auto showDiamonds = [counter](float) {
        pages::setLabel(counter, "num", ktTTFLabel::getNameByInt("%d", GameData::getInstance()->diamonds()));
    };
    // Called once by hand so the number is there at once; the schedule then refreshes it every
    // second, as the diamonds can change while the page is up.
    showDiamonds(0);
    page->schedule(showDiamonds, 1.0f, "diamondnum");

    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", kVideo);
    Node* buttons = csb->getChildByName("mfcj");
    auto* spin = dynamic_cast<engine::ui::Button*>(kt::FW(buttons, "menu_1", [page, csb] {
        PayScene* shop = PayScene::getInstance();
        // One spin per video, never past the day's spins.
        if (shop->spinning_ || GameData::getInstance()->wheelSpinCount >= kWheelSpinsADay) return;
        shop->spinning_ = true;
        // Ends a poll still running, which could otherwise enable the button again in mid-spin.
        page->stopAllActions();
        auto* button = dynamic_cast<engine::ui::Button*>(child(child(csb, "mfcj"), "menu_1"));
        if (button) button->setEnabled(false);
        // The answer may come after the page has gone: then it spins nothing.
        page->retain();
        // Each callback gives back the reference taken above, so the count balances when exactly
        // one of them runs, once. A page without a parent has been closed; while retained, it
        // still keeps csb alive as its child.
        Logic::getInstance()->openVideo(
            kVideo,
            [page, csb] {
                if (page->getParent()) PayScene::getInstance()->tableCallBack(csb);
                page->release();
            },
            [page, csb, button] {
                if (page->getParent()) {
                    // No reward, no spin: the press is undone, and wheelButtons then decides by
                    // readiness whether the button stays or the wait begins again.
                    PayScene::getInstance()->spinning_ = false;
                    if (button) button->setEnabled(true);
                    PayScene::getInstance()->wheelButtons(page, csb);
                }
                page->release();
            });
    }));
    if (spin) {
        if (handNode* hand = handNode::create()) {
            hand->setPosition(spin->getPosition() + Vec2(120, 20));
            csb->addChild(hand, 2, "hand");
        }
    }
    showSpinsLeft(csb);
    // Comes after the hand is added, because it looks the hand up by name to show or hide it.
    wheelButtons(page, csb);

    if (engine::Label* text = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("huodong"), 25, "fonts/arial.ttf")) {
        text->setTextColor(engine::Color4B(22, 97, 171, 255));
        text->setPosition(Vec2(v.width * 0.5f, 280));
        page->addChild(text, 2, "huodong");
    }
    Logic::getInstance()->addBgMotion(page);
    Logic::getInstance()->addLayerEventer(page);
    // The lit sector and currentSector must agree, since menuchange turns off the light of
    // currentSector alone.
    currentSector = 0;
    setBack(sectorNodes[0], kLit);
}

// Draws the stop first, then builds a run of menuchange steps that ends on it, slow at both ends
// and fast in the middle.
void PayScene::tableCallBack(Node* root) {
    if (!root) return;
    const int r = platform::random::next() % 100;
    const int stop = wheelStopOf(r);
    const int c = currentSector;
    std::vector<engine::FiniteTimeAction*> steps;
    auto step = [&steps](float delay) {
        steps.push_back(engine::DelayTime::create(delay));
        steps.push_back(engine::CallFunc::create([] { PayScene::getInstance()->menuchange(); }));
    };
    for (float d : {0.30f, 0.25f, 0.20f, 0.15f, 0.10f, 0.05f}) step(d);
    // The two ramps add 12 steps, so the run is stop - c + 56 long, and 56 is seven full rounds of
    // 8. From c = 5 to stop = 2 that is 41 steps here and 53 in all: (5 + 53) % 8 = 2. The
    // smallest count here is 0 - 7 + 44 = 37, so it cannot go negative. Changing a ramp's length
    // means changing the 44 too.
    for (int i = 0; i < stop - c + 44; ++i) step(0.05f);
    for (float d : {0.05f, 0.10f, 0.15f, 0.20f, 0.25f, 0.30f}) step(d);
    steps.push_back(engine::DelayTime::create(0.5f));
    steps.push_back(engine::CallFunc::create([] {
        ktMusic::playEffect("video/Wheel_stop.mp3", false);
        PayScene* shop = PayScene::getInstance();
        shop->tableReward(shop->currentSector);
    }));
    root->runAction(engine::Sequence::create(steps));
}

engine::Node* PayScene::sectorNode(int sector) const {
    return sector >= 0 && sector < 8 && wheelOpen() ? sectorNodes[sector] : nullptr;
}

// wheelPage_ is compared with the scene's children and not followed, so it may still hold the
// address of a page that has gone.
bool PayScene::wheelOpen() const {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!wheelPage_ || !running) return false;
    for (Node* child : running->getChildren())
        if (child == wheelPage_) return true;
    return false;
}

void PayScene::menuchange() {
    if (!wheelOpen()) return;   // the sector nodes went with their page
    const int c = currentSector;
    const int next = (c + 1) % 8;
    setBack(sectorNodes[c], kPlain);
    setBack(sectorNodes[next], kLit);
    currentSector = next;
    ktMusic::playEffect("video/Wheel_move.mp3", false);
}

// The grant, the count and the save do not depend on the page still being there; it is needed just
// for the redraw near the end.
void PayScene::tableReward(int sector) {
    GameData* data = GameData::getInstance();
    ktMusic::playEffect("video/Wheel_get.mp3", false);
    data->wheelNewDay = false;
    data->wheelDay = data->today;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    Node* page = running ? running->getChildByName("colorlay") : nullptr;
    Node* csb = child(page, "csb");
    // Cleared before wheelButtons below can enable the button, whose handler refuses a press while
    // this is set.
    spinning_ = false;

    int kind = 0, count = 0;
    const std::vector<int>* row = sector >= 0 && sector < 8 ? sectorRow(sector) : nullptr;
    const int what = row ? (*row)[1] : 0;
    if (what == kKindDiamonds) {
        const int low = (*row)[2], high = (*row)[3];
        // Both ends are included: a row of 5 to 10 gives 5 + next() % 6.
        count = low == high ? low : low + platform::random::next() % (high - low + 1);
        data->creditDiamonds(count);
    } else if (what >= kKindFirstProp && what <= kKindLastProp) {
        // Kind 51 becomes 1 for the animation and index 0 for creditProps; 54 becomes 4 and 3.
        kind = what - kKindFirstProp + 1;
        count = 1;
        data->creditProps(kind - 1, 1);
    } else if (!row) {
        engine::log("PayScene: wheel sector %d has no row: nothing granted", sector);
    }
    // A kind-2 sector is a free turn: the spin is not counted.
    if (what != kKindFreeTurn) ++data->wheelSpinCount;
    data->dataSave();
    if (page && csb) {
        // Runs after the count went up, so the label and the button both work from the new number
        // of spins.
        showSpinsLeft(csb);
        wheelButtons(page, csb);
    }
    Logic::getInstance()->gxhdMotion(kind, count, 1);
}
