// Level buttons, the level marker, the current-level glow, the gate jars, which dialog a level
// opens, and the arrival on the current level with its milestone reward and potion school.
#include <algorithm>
#include <cstdlib>

#include "Classes/bubble/data/LevelData.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "Classes/bubble/map/StartLevel.h"
#include "Classes/bubble/map/LockLevel.h"
#include "Classes/bubble/popups/LevelRewardLayer.h"
#include "Classes/bubble/popups/MagicSchool.h"

using namespace engine;

namespace {

// A button gets one of these three pictures for all its states: won below the current level, and
// from the current level on either play or new, depending on its gate or its shown arrival.
const char* kPlayPicture = "Map/tex/level_play.png";
const char* kWonPicture = "Map/tex/level_win.png";
const char* kNewPicture = "Map/tex/n_level.png";

// Gate k (1..10) whose level value is `level`, or 0.
int gateOfLevel(int level) {
    // Gates count from 1 so that 0 can mean none, while the table counts from 0: gate k is at k -
    // 1.
    for (int k = 1; k <= 10; ++k)
        if (BubbleDataManager::kGateLevels[k - 1] == level) return k;
    return 0;
}

// The gate of a level value that is not open yet, or 0.
int closedGate(int level) {
    const int k = gateOfLevel(level);
    return k != 0 && !BubbleDataManager::getInstance()->getLockFlag(k) ? k : 0;
}

// A cell is a pair whose second part is the text. A missing column and text that is not a number
// both read as 0.
int intAt(const CSVRow& row, std::size_t c) { return c < row.size() ? std::atoi(row[c].second.c_str()) : 0; }

// A level that has its own picture keeps it only until the player is past it: level 5 shows the
// fire icon while the current level is 5, and from 6 on falls through to the picture of its mode.
// Level 35 is the exception and keeps its icon for good.
const char* iconPicture(int level, int currentLevel_, int mode) {
    switch (level) {
        case 2: if (currentLevel_ < 3) return "Map/icon/ball/rainbow_icon.png"; break;
        case 5: if (currentLevel_ < 6) return "Map/icon/ball/fire_icon.png"; break;
        case 8: if (currentLevel_ < 9) return "Map/icon/ball/magic_icon.png"; break;
        case 10: if (currentLevel_ < 11) return "Map/icon/ball/add_ball_icon.png"; break;
        case 15: if (currentLevel_ < 16) return "Map/icon/ball/lava_icon.png"; break;
        case 25: if (currentLevel_ < 26) return "Map/icon/ball/spirite.png"; break;
        case 35: return "Map/icon/magischool_icon.png";
        default: break;
    }
    switch (mode) {
        case 1: return "Map/tex/save.png";
        case 2: return "Map/tex/heel.png";
        case 3: return "Map/tex/hit.png";
        default: return "Map/tex/classic.png";
    }
}

Armature* makeGlow(const Vec2& buttonPosition, float buttonHeight) {
    ArmatureData::getInstance()->addFile("Particle/guankai/guanka0.png", "Particle/guankai/guanka0.plist",
                                         "Particle/guankai/guanka.ExportJson");
    Armature* glow = Armature::create("guanka");
    if (!glow) return nullptr;
    // showButton looks the glow up by this name to avoid adding a second one, so both places must
    // use the same string.
    glow->setName("armatureGuanKai");
    // Lifts the glow by half the button's height less 44.8; with a height of 100 it sits 5.2 above
    // the button's position.
    glow->setPosition(buttonPosition.x, buttonPosition.y + buttonHeight * 0.5f - 44.8f);
    glow->getAnimation()->play("Animation1");
    return glow;
}

}  // namespace

// Builds the buttons around focusLevel at once and leaves the rest to timed steps, one button per
// step. With focus 50 and 100 unlocked levels, indices 20 to 79 and the last, 99, are built here;
// init_bt_second then goes from 19 down to 0 and init_bt_third from 80 up to 98. Needs at least
// one unlocked level, because entry top - 1 is read.
void SelectLevel::initLevelBt(int focusLevel) {
    const int top = BubbleDataManager::getInstance()->getLevelLock();
    if (!placeholder_) {
        placeholder_ = ui::Button::create();
        // The map keeps its own reference, since the placeholder is never added to the scene graph
        // here and the other methods compare against its pointer.
        placeholder_->retain();
    }
    // Every slot starts as the placeholder, so a slot can be read before its button exists. Code
    // that needs a real button must compare with placeholder_ first.
    levelButtons_.assign(static_cast<std::size_t>(top) + 1, placeholder_);
    levelRows_ = BubbleDataManager::getInstance()->getButtonList();
    const int low = focusLevel > kBuildAround ? focusLevel - kBuildAround : 0;
    const int high = std::min(focusLevel + kBuildAround, top);
    lowerBuildIndex_ = low;
    upperBuildIndex_ = high;
    if (low > 0)
        runAction(Repeat::create(Sequence::create(DelayTime::create(kBuildStep),
                                                  CallFuncN::create([this](Node* n) { init_bt_second(n); })),
                                 static_cast<unsigned>(low)));
    if (top - high > 0)
        runAction(Repeat::create(Sequence::create(DelayTime::create(kBuildStep),
                                                  CallFuncN::create([this](Node* n) { init_bt_third(n); })),
                                 static_cast<unsigned>(top - high)));
    // Stops before top - 1 because the next call builds that button; otherwise it would be added
    // twice when the focus is near the end.
    for (int i = low; i < high && i < top - 1; ++i) init_one_bt(i);
    // The newest level is built at once wherever the focus is, as the marker comes with the
    // current level's button. It comes after the loop so that the button before it, where the
    // marker may start, already exists if it is in range.
    init_one_bt(top - 1);
    // The extra last entry repeats the newest button, or the placeholder if that button could not
    // be built.
    levelButtons_[top] = levelButtons_[top - 1];
}

void SelectLevel::init_bt_second(Node*) {
    // Steps down before building, because the index it starts from was already built by
    // initLevelBt.
    --lowerBuildIndex_;
    if (lowerBuildIndex_ >= 0) init_one_bt(lowerBuildIndex_);
}

void SelectLevel::init_bt_third(Node*) {
    // Builds before stepping up, because initLevelBt stopped short of this index. The last button
    // is skipped, as it already exists.
    if (upperBuildIndex_ < BubbleDataManager::getInstance()->getLevelLock() - 1) init_one_bt(upperBuildIndex_);
    ++upperBuildIndex_;
}

// Builds all that belongs to the level at index i: button, icon, stars, number and, for the
// current level, marker and glow. On an early return the slot keeps the placeholder, which the
// marker and arrival methods test for.
void SelectLevel::init_one_bt(int i) {
    if (!scrollView_ || i < 0 || i >= static_cast<int>(levelButtons_.size())) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int level = i + 1;
    // Without its place or its mode a level cannot be drawn; it gets no button.
    const std::vector<LevelData>& headers = LevelHeaders::getInstance()->levels;
    if (i >= static_cast<int>(levelRows_.size()) || levelRows_[i].size() < 4) {
        engine::log("SelectLevel: level %d has no row in CSV/LevelMapData.csv; no button", level);
        return;
    }
    if (i >= static_cast<int>(headers.size())) {
        engine::log("SelectLevel: level %d has no entry in UI_Layout/levelHeaders.json; no button", level);
        return;
    }
    const CSVRow& row = levelRows_[i];
    const int x = intAt(row, 1), y = intAt(row, 2), page = intAt(row, 3);
    // The height from which the row's y is measured downwards. Pages up to 6 follow a formula,
    // with a different offset from index 101 (level 102) on; pages 7 to 9 have fixed values. Page
    // 2, index 20 gives 2 * 1280 - 4 = 2556, so y = 300 puts the button at 2556 - 300 - 29 = 2227.
    int base;
    if (page == 7)
        base = i <= 100 ? 8956 : 8941;
    else if (page == 8)
        base = i <= 100 ? 10236 : 8926;
    else if (page == 9)
        base = 10195;
    else
        base = i <= 100 ? page * 1280 - 4 : page * 1280 - 249;
    // Half of 67 and half of 58 move the point from the upper-left corner of a box of that size to
    // its centre.
    const Vec2 position(x + 67 * 0.5f, base - y - 58 * 0.5f);

    const int L = currentLevel_;
    // On a gate level the picture follows the gate's flag; on other levels it follows whether the
    // arrival has been shown.
    const bool gateLevel = gateOfLevel(L) != 0;
    const char* picture;
    if (level < L)
        picture = kWonPicture;
    else if (gateLevel)
        picture = closedGate(L) == 0 ? kPlayPicture : kNewPicture;
    else
        picture = shownLevel_ == L ? kPlayPicture : kNewPicture;
    ui::Button* button = ui::Button::create(picture, picture, picture);
    button->setScale(0.6f);
    button->setPosition(position);
    button->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonStartLevel(s, t); });

    if (Sprite* icon = Sprite::create(iconPicture(level, L, headers[i].mode))) {
        icon->setScale(1.6f);
        button->addChild(icon);
        icon->setPosition(button->getContentSize().width * 0.5f, button->getContentSize().height - 25);
    }
    if (level <= L) addStar(data->getLevelStar(level), position);
    levelButtons_[i] = button;

    if (i == L - 1) {
        // Before its arrival has been shown the marker starts on the previous level's button, so
        // that updateMoveNv can walk it over. If that button is not built yet, it starts on its
        // own level.
        Vec2 place = position;
        if (i >= 1 && shownLevel_ != L && levelButtons_[i - 1] != placeholder_) place = levelButtons_[i - 1]->getPosition();
        if (SkeletonNode* marker = SkeletonNode::createWithJsonFile("QozSpine/qoz3.json", "QozSpine/qoz3.atlas", 1)) {
            marker->setAnimation(0, "01", true);
            marker->setScale(0.25f);
            marker->setPosition(place.x, place.y + 20);
            scrollView_->addChild(marker, 4, kMarkerTag);
        }
        // A gate level, or one whose arrival is still to come, gets no glow here; showButton adds
        // it on arrival.
        if ((i == 0 || shownLevel_ == L) && !gateLevel) {
            if (Armature* glow = makeGlow(position, button->getContentSize().height)) scrollView_->addChild(glow, 2);
        }
        // While the gate is closed the marker goes to the gate's jar instead, 15 to the right of
        // the jar's position and 5 more than its height above it.
        if (const int k = closedGate(L)) {
            Node* jar = scrollView_->getChildByName("Button_difficulty" + std::to_string(k));
            Node* marker = scrollView_->getChildByTag(kMarkerTag);
            if (jar && marker)
                marker->runAction(MoveTo::create(
                    1.5f, Vec2(jar->getPositionX() + 15, jar->getPositionY() + jar->getContentSize().height + 5)));
        }
    }

    // The tag is how a touch finds its level: level 1 has tag 11, and touchButtonStartLevel takes
    // the 10 off again.
    button->setTag(level + kButtonTagBase);
    scrollView_->addChild(button);
    // The number is a child of the scroll view, not of the button, so the button's 0.6 scale does
    // not shrink it. Its order of 3 puts it above the glow at 2 and below the marker at 4.
    if (Label* number = Label::createWithBMFont("Map/tex/showMapLevel.fnt", std::to_string(level))) {
        number->setPosition(position.x, position.y - (number->getContentSize().height * 0.5f + 7));
        number->setScale(0.9f);
        scrollView_->addChild(number, 3);
    }
}

// Sets up the ten jars from the number of gates already behind the player: jars up to that number
// are hidden, the next one is replaced by an animated pot, and later ones stay as the layout drew
// them.
void SelectLevel::LockGuan() {
    if (!scrollView_) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int L = currentLevel_;
    const int* V = BubbleDataManager::kGateLevels;
    int passed = 0;
    if (L <= V[0]) {
        passed = data->getLockFlag(1) ? 1 : 0;
    } else if (L > V[9]) {
        passed = 10;
    } else {
        // Relies on the gate levels rising. If L lies above gate 2's level and not above gate 3's,
        // two gates are passed, or three once gate 3 is open; the pot then stands at jar 3 or jar
        // 4.
        for (int k = 2; k <= 10; ++k)
            if (V[k - 2] < L && L <= V[k - 1]) passed = (k - 1) + (data->getLockFlag(k) ? 1 : 0);
    }
    for (int k = 1; k <= 10; ++k) {
        auto* jar = dynamic_cast<ui::Widget*>(scrollView_->getChildByName("Button_difficulty" + std::to_string(k)));
        if (!jar) continue;
        // Numbered from 0, so touchButtonLockLevel hands showGuanZi an index one below the gate
        // number.
        jar->setTag(kJarTagBase + k - 1);
        jar->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonLockLevel(s, t); });
        if (k == passed + 1) {
            // The jar is made transparent rather than hidden: the pot only plays in its place,
            // while the jar carries the touch listener.
            jar->setOpacity(0);
            ArmatureData::getInstance()->addFile("Particle/Level_guanzi/guanzi0.png",
                                                 "Particle/Level_guanzi/guanzi0.plist",
                                                 "Particle/Level_guanzi/guanzi.ExportJson");
            if (Armature* pot = Armature::create("guanzi")) {
                pot->setPosition(jar->getPosition());
                pot->getAnimation()->play("Animation1");
                scrollView_->addChild(pot);
            }
        } else if (k <= passed) {
            jar->setVisible(false);
        }
    }
}

void SelectLevel::touchButtonStartLevel(Ref* sender, ui::TouchEventType type) {
    // The click sounds when the finger goes down, but the dialog opens only when the touch ends on
    // the button; other touch events do nothing.
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        if (auto* node = dynamic_cast<Node*>(sender)) Show_StartLevelByLevel(node->getTag() - kButtonTagBase);
    }
}

void SelectLevel::touchButtonLockLevel(Ref* sender, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        if (auto* node = dynamic_cast<Node*>(sender)) showGuanZi(node->getTag() - kJarTagBase, 2);
    }
}

// Opens the dialog for a level whose arrival has been shown, unless it is the newest level and its
// gate is closed. The level is stored as the current one before the dialog is created, and
// showBaoLevel later reads it from there.
void SelectLevel::Show_StartLevelByLevel(int level) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (level > shownLevel_) return;   // its arrival has not been shown yet
    if (level == data->getLevelLock() && closedGate(level)) return;
    data->setCurrLevel(level);
    if (data->isLockMagic()) {
        if (Node* dialog = LockLevel::createLevel(level)) addChild(dialog);
    } else {
        if (Node* dialog = StartLevel::createLevel(level)) addChild(dialog);
    }
}

// Takes the level last stored in the data manager, which need not be the map's own currentLevel_.
void SelectLevel::showBaoLevel() { Show_StartLevelByLevel(BubbleDataManager::getInstance()->getCurrLevel()); }

void SelectLevel::Show_lock(Node*) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int k = gateOfLevel(currentLevel_);
    // Sets the flag once, and only while the current level's gate is still closed.
    if (k != 0 && !data->getLockFlag(k) && !data->getLockShowFlag(k)) data->setLockShowFlag(k);
}

void SelectLevel::showGuanZi(int gateIndex, int kind) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int k = gateOfLevel(data->getLevelLock());
    // Only the jar of the newest level's gate passes; gateIndex counts from 0, hence k - 1.
    if (k == 0 || k - 1 != gateIndex) return;
    // Reading the bits is all a pressed jar does.
    if (kind == 1)
        (void)data->getLockShowFlag(k);
    else if (kind == 2)
        (void)data->getLockFlag(k);
}

void SelectLevel::delete_cloud(Node*) {
    if (closedGate(currentLevel_)) return;   // the marker stays at the jar
    updateMoveNv();
}

// Walks the marker to the current level's button and runs showButton when it gets there. If the
// marker or the button is missing, nothing runs and the arrival is not saved.
void SelectLevel::updateMoveNv() {
    if (!scrollView_ || currentLevel_ < 1) return;
    Node* marker = scrollView_->getChildByTag(kMarkerTag);
    ui::Button* button = levelButtons_[currentLevel_ - 1];
    if (!marker || button == placeholder_) return;
    // With the arrival already shown the move is cut to 0.1 seconds, but showButton still runs at
    // its end.
    const float time = shownLevel_ != currentLevel_ ? 1.5f : 0.1f;
    marker->runAction(Sequence::create(MoveTo::create(time, Vec2(button->getPositionX(), button->getPositionY() + 20)),
                                       CallFunc::create([this] { showButton(); })));
}

void SelectLevel::updateButton() {
    if (!scrollView_ || currentLevel_ < 1) return;
    Node* marker = scrollView_->getChildByTag(kMarkerTag);
    ui::Button* button = levelButtons_[currentLevel_ - 1];
    if (!marker || button == placeholder_) return;
    // Unlike updateMoveNv, this stops 10 to the right and above the button's upper half: 77 above
    // its position for a height of 100.
    const Vec2 to(button->getPositionX() + 10, button->getPositionY() + button->getContentSize().height * 0.5f + 27);
    marker->runAction(Sequence::create(MoveTo::create(1.5f, to), CallFunc::create([this] { showButton(); })));
}

void SelectLevel::showButton() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // Saved before any of the returns below, so the arrival counts even if the button is missing.
    // It must also precede showBaoLevel, because Show_StartLevelByLevel refuses levels above
    // shownLevel_.
    shownLevel_ = currentLevel_;
    data->setShowMapLevel(currentLevel_);
    if (!scrollView_ || currentLevel_ < 1) return;
    ui::Button* button = levelButtons_[currentLevel_ - 1];
    if (button == placeholder_) return;
    button->loadTextures(kPlayPicture, kPlayPicture, kPlayPicture);
    // showButton can run again for the same level, so a glow that is already there is kept.
    if (!scrollView_->getChildByName("armatureGuanKai")) {
        if (Armature* glow = makeGlow(button->getPosition(), button->getContentSize().height))
            scrollView_->addChild(glow, 2);
    }
    // The reward does not end the arrival: the steps below still run, and the order of 10 keeps
    // the reward above a dialog added with the default order.
    if ((currentLevel_ == 51 || currentLevel_ == 101 || currentLevel_ == 200) && data->getIsShowWard()) {
        if (LevelRewardLayer* reward = LevelRewardLayer::CreateReward(1)) addChild(reward, 10);
    }
    if (!data->getShowStart()) return;
    // On level 35 the school takes the place of the level's dialog for as long as it has not been
    // shown.
    if (currentLevel_ == 35 && !data->isShowMagic()) {
        // The school re-opens the level's dialog itself when it closes.
        if (MagicSchool* school = MagicSchool::create()) {
            school->setAnchorPoint(Vec2(0.5f, 0.5f));
            school->setPosition(0, visibleSize_.height * -0.09f);
            addChild(school);
        }
        return;
    }
    showBaoLevel();
}
