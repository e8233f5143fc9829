// The hex puzzle's two props: the refresh of the candidate row (10 diamonds or a stocked prop
// kind 3) and the colour lightning (50 diamonds or a stocked prop kind 4), armed by its button and
// struck on a filled cell: every cell of that colour is cleared in a random chain.
#include <cmath>
#include <cstdio>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/random.h"

namespace {

// Sells and runs two board props that share one index i: 0 is the refresh and 1 the lightning. The
// node names and propMotion use i + 1, the stock uses i + 2. A tap goes through propTap and canPay
// to propMotion, where the refresh deals, charges and saves at once, while the lightning is only
// armed. It is charged in useProp2, when a touch hits a filled cell, and then plays as one
// prepared chain on a dark overlay until lightningEnd gives the board back.
const char* const kPictures[2] = {"animation/Start/prop3.png", "animation/Start/prop4.png"};
const char* const kLaserColours[5] = {"red", "yellow", "blue", "green", "purple"};
// The three heights belong together: the overlay darkens the board, the struck colour is raised
// above it, and the flashes and bolts lie on top of both.
constexpr int kOverlayZ = 12;
constexpr int kRaisedZ = 100;
constexpr int kEffectZ = 101;
constexpr float kStrikeStep = 0.1f;

std::string name(const char* format, int n) {
    // snprintf cuts longer text without a word. The longest name made here,
    // "animation/tupian/prop4_01_Z.png", has 31 characters and fills the buffer exactly with its
    // end mark, so a longer format needs a larger buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// Removes a layout once its timeline reached the last frame.
void playOnce(engine::Node* layout, const std::string& file, const std::string& animation) {
    engine::editor::Timeline* timeline = engine::editor::NodeLoader::createTimeline(file);
    // Without a timeline no last frame would ever come, so a fixed half second removes the layout
    // instead.
    if (!timeline) {
        layout->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
        return;
    }
    layout->runAction(timeline);
    timeline->play(animation, false);
    timeline->setLastFrameCallFunc([layout] { layout->runAction(engine::RemoveSelf::create()); });
}

}  // namespace

void AngleManage::initProps() {
    armedProp = 0;
    initHongbao();
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    // Moves with half of the extra height: a visible height of 1136 gives 300, one of 1336 gives
    // 400.
    const float y0 = (vs.height - 1136) * 0.5f + 300;
    GameData* data = GameData::getInstance();
    for (int i = 0; i < 2; ++i) {
        const engine::Vec2 at(i == 0 ? 50.f : vs.width - 50.f, y0);
        if (engine::Sprite* frame = engine::Sprite::create("animation/Start/frame4.png")) {
            frame->setPosition(at);
            addChild(frame, 0);
        }
        ktMenu* button = ktMenu::createWithImage2(kPictures[i], [this, i] { propTap(i); }, true);
        // Skips the price and the badge of this prop too, which leaves its count label unset;
        // propNumShow tests for that.
        if (!button) continue;
        // disarm, propMotion, lightningEnd and endGuide find the buttons by these names, as
        // propNumShow does with the price and badge names below. A renamed node would simply no
        // longer be found.
        button->setName(name("prop%d", i + 1));
        button->setAnchorPoint(engine::Vec2(0, 0));
        button->setPosition(at);
        addChild(button, 1);
        // The lightning gets a blinking marker in the same spot, shown in place of its button
        // while the prop is armed.
        if (i == 1) {
            engine::Node* marker = engine::Node::create();
            marker->setName("node");
            marker->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            marker->setPosition(at);
            marker->setVisible(false);
            addChild(marker, 1);
            for (int k = 1; k <= 2; ++k) {
                const std::string picture = name(data->languageMode == 2 ? "animation/tupian/prop4_%02d.png"
                                                                         : "animation/tupian/prop4_%02d_Z.png", k);
                engine::Sprite* s = engine::Sprite::create(picture);
                if (!s) continue;
                s->setName(name("prop4-%02d", k));
                marker->addChild(s);
                // Makes a new delay at each call, because one action object cannot serve as two
                // steps of a sequence.
                auto wait = [] { return engine::DelayTime::create(0.1f); };
                // The two pictures blink in opposite phase: the first shows from 0 to 0.1 s, the
                // second from 0.1 to 0.2 s, and so on, so one of them is on view at a time.
                if (k == 1) {
                    s->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        wait(), engine::Hide::create(), wait(), engine::Show::create())));
                } else {
                    s->setVisible(false);
                    s->runAction(engine::RepeatForever::create(engine::Sequence::create(
                        wait(), engine::Show::create(), wait(), engine::Hide::create())));
                }
            }
        }
        // endGuide switches both buttons on again.
        if (guideActive) button->setEnabledMenu(false);
        engine::Sprite* price = engine::Sprite::create("animation/Start/price.png");
        if (price) {
            price->setName(name("price%d", i + 1));
            price->setPosition(at + engine::Vec2(0, -45));
            const engine::Size ps = price->getContentSize();
            const engine::Vec2 c(ps.width / 2, ps.height / 2);
            if (engine::Sprite* icon = engine::Sprite::create("animation/Start/image9.png")) {
                icon->setScale(0.5f);
                icon->setPosition(c + engine::Vec2(10, -2));
                price->addChild(icon);
            }
            if (engine::Label* text = ktTTFLabel::createWithString(std::to_string(kPrices[i]), 18, "fonts/arial.ttf")) {
                text->setPosition(c + engine::Vec2(-10, 1));
                price->addChild(text);
            }
            addChild(price, 1);
        }
        engine::Sprite* badge = engine::Sprite::create("animation/Start/frame4_2.png");
        if (badge) {
            badge->setName(name("pricenode%d", i + 1));
            badge->setPosition(at + engine::Vec2(30, -30));
            if (engine::Label* count = ktAtlasLabel::createWithInt(data->propCount(i + 2), "")) {
                count->setColor(engine::Color3B(255, 255, 255));
                const engine::Size bs = badge->getContentSize();
                count->setPosition(engine::Vec2(bs.width / 2, bs.height / 2));
                badge->addChild(count, 2);
                propCountLabels[i] = count;
            }
            addChild(badge, 1);
        }
        // Either the badge or the price is on view: the badge while at least one prop is in stock,
        // else the price. propNumShow switches them when the stock changes.
        const bool stocked = data->propCount(i + 2) >= 1;
        if (price) price->setVisible(!stocked);
        if (badge) badge->setVisible(stocked);
        button->setScale(0.8f);
    }
    schedule([this](float dt) { hongbaoFlush(dt); }, 1.0f, "hongbaoFlush");
}

bool AngleManage::canPay(int i) const {
    const GameData* data = GameData::getInstance();
    // One stocked prop is enough without any diamonds. charge takes from the same two sources, so
    // the two tests must stay alike.
    return data->propCount(i + 2) >= 1 || data->diamonds() >= kPrices[i];
}

void AngleManage::propTap(int i) {
    GameData* data = GameData::getInstance();
    // dragSlot also stays set while a rejected piece flies back, so a prop cannot cut into that
    // return.
    if (dragSlot != 0 || data->guideRunning) return;
    // A second tap on the armed lightning calls it off. This costs nothing, as the charge comes
    // only with the strike.
    if (i == 1 && armedProp == 2) {
        disarm();
        return;
    }
    // A refresh in the middle of a move or of the failure would deal into a board that is changing
    // (and save a lost game as in progress).
    if (i == 0 && (touchState != TOUCH_OPEN || gameState != RUNNING)) return;
    if (canPay(i)) {
        propMotion(i + 1);
        return;
    }
    // At most one offer appears: the pay page if it is ready, else the tip for a video, else a
    // short message.
    if (Logic::getInstance()->isPayKeyReady(1)) PayScene::getInstance()->payPage1();
    else if (Logic::getInstance()->isAdReady("home_mfzs", "video")) PayScene::getInstance()->turnTip();
    else if (Toast* toast = Toast::makeText("diamondless", 0)) toast->show();
}

void AngleManage::disarm() {
    armedProp = 0;
    if (engine::Node* b = getChildByName("prop2")) b->setOpacity(255);
    if (engine::Node* m = getChildByName("node")) m->setVisible(false);
}

// Expects that canPay has just held for this prop, as it does not check the means itself. The
// lightning leaves without a charge; the refresh runs to the end.
void AngleManage::propMotion(int n) {
    // The use is reported first, whatever follows: the lightning's when it is armed.
    kt::consumeUMCount(n + 4);
    if (n == 2) {
        if (armedProp == 2) {
            disarm();
            return;
        }
        armedProp = 2;
        // Made transparent rather than invisible, so that the hidden button can still take the tap
        // that disarms the prop.
        if (engine::Node* b = getChildByName("prop2")) b->setOpacity(0);
        if (engine::Node* m = getChildByName("node")) m->setVisible(true);
        return;
    }
    if (n != 1) return;
    ktMusic::playEffect("video/qiehuan.mp3", false);
    engine::Node* button = getChildByName("prop1");
    if (button) button->setVisible(false);
    if (engine::Node* reset = engine::editor::NodeLoader::createNode("animation/prop_status_reset.csb")) {
        if (button) reset->setPosition(button->getPosition());
        addChild(reset, 10);
        if (engine::editor::Timeline* t = engine::editor::NodeLoader::createTimeline("animation/prop_status_reset.csb")) {
            reset->runAction(t);
            t->gotoFrameAndPlay(0, false);
        }
        reset->runAction(engine::Sequence::create(engine::DelayTime::create(0.4f), engine::RemoveSelf::create()));
    }
    // The same 0.4 s as the reset animation above, so the button comes back just as the animation
    // leaves.
    after(0.4f, [this] {
        if (engine::Node* b = getChildByName("prop1")) b->setVisible(true);
    });
    // The old pieces and their slot marks go before the deal; otherwise old and new candidates
    // would share the slot tags and a lookup could return the wrong one.
    for (int slot = 0; slot < 3; ++slot) {
        removeChildByTag(kSlotTag + slot);
        slotOccupied[slot] = false;
    }
    startNewRound(2);
    // The new set may not fit the board as it stands.
    BoxFillJudge();
    charge(0);
    // Saved last, so the record holds the new candidates together with the payment for them.
    dataSave(true);
}

// Takes one use of prop i from the stock, else its price in diamonds; the caller has checked
// that one of them is there.
void AngleManage::charge(int i) {
    GameData* data = GameData::getInstance();
    // Stock goes first: a player with both a prop and diamonds keeps the diamonds. The badge needs
    // an update only in this case.
    if (data->trySpendProp(i + 2)) {
        propNumShow(i, -1);
    } else if (!data->trySpendDiamonds(kPrices[i])) {
        engine::log("AngleManage::charge: prop %d used with neither stock nor its price", i + 1);
    }
}

void AngleManage::propNumShow(int i, int delta) {
    if (i < 0 || i > 1 || delta == 0) return;
    // Read after the change, so callers alter the stock first and delta only tells the direction.
    // Going from 3 to 2 writes 2 on the badge; going from 1 to 0 hides the badge and brings the
    // price back.
    const int stock = GameData::getInstance()->propCount(i + 2);
    engine::Node* badge = getChildByName(name("pricenode%d", i + 1));
    engine::Node* price = getChildByName(name("price%d", i + 1));
    auto showCount = [this, i, stock] {
        if (propCountLabels[i]) propCountLabels[i]->setString(std::to_string(stock));
    };
    if (delta > 0) {
        if (stock == 1) {
            if (badge) badge->setVisible(true);
            if (price) price->setVisible(false);
        }
        showCount();
    } else if (stock < 1) {
        if (badge) badge->setVisible(false);
        if (price) price->setVisible(true);
    } else {
        showCount();
    }
}

// ---- the lightning

void AngleManage::useProp2(const Cell& cell) {
    GameData* data = GameData::getInstance();
    if (data->guideRunning) return;
    // The balance may have changed since the prop was armed (a refresh in between): without the
    // stock or the price the prop disarms and the player gets the usual offer.
    if (!canPay(1)) {
        // Has to come before propTap: with the prop still armed, propTap would take the call for a
        // second tap and return without an offer.
        disarm();
        propTap(1);
        return;
    }
    charge(1);
    disarm();
    // Turns away board touches from now until lightningEnd.
    gameState = BUSY;
    // Two neighbouring kinds share a colour through the whole-number division: 4 and 5 both give
    // 2.
    const int colour = cellKinds[cell.first][cell.second] / 2;
    Cells left{cell};
    // The test for kinds above 0 is needed because an empty cell divides to 0 just as kind 1 does.
    // The struck cell is already in the list and is left out here, so it is neither paid nor
    // struck twice.
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r)
            if (Cell{q, r} != cell && cellKinds[q][r] > 0 && cellKinds[q][r] / 2 == colour) left.emplace_back(q, r);
    // The whole gain is paid before the first strike: five cells bring five times kCellPoints at
    // once, though they vanish one after another.
    const int gain = kCellPoints * static_cast<int>(left.size());
    addScore(gain);
    scoreMotion(gain, cell);
    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    engine::LayerColor* overlay = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), vs.width, vs.height);
    overlay->setName("lightninglayer");
    ktSchedule::shockBegin(this);
    for (const Cell& c : left)
        if (engine::Node* sprite = getChildByTag(cellIndex(c))) sprite->setLocalZOrder(kRaisedZ);
    // The sound keeps running through the chain, so its id is kept for lightningEnd to stop it.
    propSoundId = ktMusic::playEffect("video/shandian.mp3", true);
    std::vector<engine::FiniteTimeAction*> chain;
    Cell current = cell;
    bool more = true;
    // Settles the whole random order before anything plays. Each turn takes current out of the
    // list and draws the next from the rest. Three cells A, B, C might give A, C, B: three strikes
    // 0.1 s apart with two bolts between them, and the closing step at 0.4 s.
    while (more) {
        for (std::size_t k = 0; k < left.size(); ++k)
            if (left[k] == current) {
                left.erase(left.begin() + static_cast<long>(k));
                break;
            }
        more = !left.empty();
        const Cell next = more ? left[platform::random::next() % static_cast<int>(left.size())] : current;
        chain.push_back(engine::DelayTime::create(kStrikeStep));
        // Captures copies, as current and next change with each turn and are gone when the
        // callback runs.
        chain.push_back(engine::CallFunc::create([this, current, next, more] {
            strike(current);
            if (more) laser(current, next);
        }));
        current = next;
    }
    // strike removes its cell 1/30 s after it is called, so this pause of 0.1 s lets the last cell
    // go before the board is saved. A shorter pause could save a cell that is about to vanish.
    chain.push_back(engine::DelayTime::create(kStrikeStep));
    chain.push_back(engine::CallFunc::create([this, overlay] {
        // Kept on the stack because this closure belongs to an action of the overlay, which is on
        // its way out.
        AngleManage* self = this;
        overlay->runAction(engine::RemoveSelf::create());
        // The struck board, its score and the spent price go to the file together: a game left
        // now must not bring the cells back with the diamonds gone.
        self->dataSave(true);
        self->lightningEnd();
    }));
    overlay->runAction(engine::Sequence::create(chain));
    auto* swallow = engine::TouchListener::create();
    // Claims the touches that reach the overlay, so the board and buttons under it stay out of
    // play until the chain removes it.
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    overlay->getEventDispatcher()->addListener(swallow, overlay);
    addChild(overlay, kOverlayZ);
}

void AngleManage::strike(const Cell& cell) {
    engine::Node* holder = engine::Node::create();
    addChild(holder, kEffectZ);
    if (engine::Node* flash = engine::editor::NodeLoader::createNode("animation/xiaochu.csb")) {
        flash->setPosition(posToposition(cell));
        holder->addChild(flash, 3);
        playOnce(flash, "animation/xiaochu.csb", "red_line");
    }
    // Runs on the holder rather than the flash, so the cell is cleared even if the flash layout
    // cannot be loaded. The holder goes half a second later and takes any remaining flash with it.
    holder->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f / 30), engine::CallFunc::create([this, cell] {
            addParticle(cell.first, cell.second, cellKinds[cell.first][cell.second], 1);
            removeBox(cell);
        }),
        engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
}

void AngleManage::laser(const Cell& from, const Cell& to) {
    engine::Node* layout = engine::editor::NodeLoader::createNode("animation/prop_skill_laser.csb");
    if (!layout) return;
    layout->setName("laser");
    engine::Node* bolt = layout->getChildByName("skill4_red");
    // Drawn at random for each bolt; it does not follow the colour being cleared.
    const char* colour = kLaserColours[platform::random::next() % 5];
    if (auto* sprite = dynamic_cast<engine::Sprite*>(bolt))
        sprite->setSpriteFrame(std::string("animation/daoju_images/skill4_") + colour + ".png");
    const engine::Vec2 a = posToposition(from), b = posToposition(to);
    layout->setPosition(a);
    // Turns radians into degrees and flips the sign, since the engine turns clockwise for positive
    // angles. A target straight above gives -90.
    layout->setRotation(static_cast<float>(-57.29578 * std::atan2(b.y - a.y, b.x - a.x)));
    const float width = bolt ? bolt->getContentSize().width : 0;
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // Stretches the bolt to span both cells: a distance of 100 with a picture 50 wide gives 2.
    // Without a usable width the scale stays 1, which avoids a division by zero.
    layout->setScaleX(width > 0 ? length / width : 1.0f);
    addChild(layout, kEffectZ);
    playOnce(layout, "animation/prop_skill_laser.csb", "red");
}

void AngleManage::lightningEnd() {
    // Only the state set by useProp2 is taken back; if something else changed gameState during the
    // chain, that value stands.
    if (gameState == BUSY) gameState = RUNNING;
    ktMusic::stopEffect(propSoundId);
    ktSchedule::shockEnd(this);
    if (engine::Node* b = getChildByName("prop2")) b->setOpacity(255);
    if (engine::Node* m = getChildByName("node")) m->setVisible(false);
}
