/*
 * Builds the strip at the top of the screen from a layout, then keeps its star bar and target
 * effects in step with the game. init finds the widgets, and init_ui supplies the star scores,
 * without which updataStarBar returns 0 and awards nothing. On each pass updataStarBar turns the
 * score into a percent and hands out stars that are due, Update_Score_bar moves the visible fill,
 * and collect_star_end dims a star's button, which closes that star's award for good measure
 * alongside the star count. A ghost flight ends in collect_light, which shows a light at the
 * target and pulses the target widgets.
 */
#include "Classes/bubble/play/GameTop_ui.h"

#include <algorithm>
#include <string>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kLayout = "Atlases/Fernwisp_gamelayer.ExportJson";
const char* kGhostImage = "QOZ/image/xiaojingling.png";
const char* kSparkFile = "jdt.plist";
const char* kLightFile = "Atlases/mubiaotexiao.ExportJson";
const char* kLightArmature = "mubiaotexiao";

const Color3B kMarkerOpen(143, 211, 13);
const Color3B kMarkerReached(75, 27, 141);

// A widget of the layout by name and kind; a missing one is logged and left null, so its look
// is skipped rather than crashing the strip.
template <class T>
T* widget(Node* root, const char* name) {
    // The cast also gives null for a widget of another kind, so the log line covers a wrong type
    // as well as a missing name.
    T* w = dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name));
    if (!w) log("GameTop_ui: no widget %s in %s", name, kLayout);
    return w;
}

void hide(Node* n) {
    if (n) n->setVisible(false);
}

void scaleX(Node* n, float s) {
    if (n) n->setScaleX(s);
}

}  // namespace

GameTop_ui* GameTop_ui::create() { return initAutoreleased(new GameTop_ui()); }

bool GameTop_ui::init() {
    if (!Layer::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();

    m_root = editor::LegacyLayoutLoader::load(kLayout);
    if (!m_root) {
        log("GameTop_ui: cannot load %s", kLayout);
        return false;
    }
    addChild(m_root);
    m_root->setPosition(Vec2(visible.width * 0.5f, visible.height));

    Image_level = widget<ui::ImageView>(m_root, "Image_level");
    AtlasLabel_num = widget<ui::TextAtlas>(m_root, "AtlasLabel_num");
    Image_top_bg = widget<ui::ImageView>(m_root, "Image_top_bg");
    Image_save = widget<ui::ImageView>(m_root, "Image_save");
    Image_holes = widget<ui::ImageView>(m_root, "Image_holes");
    Image_hit = widget<ui::ImageView>(m_root, "Image_hit");
    Image_collect_all = widget<ui::ImageView>(m_root, "Image_collect_all");
    AtlasLabel_target = widget<ui::TextAtlas>(m_root, "AtlasLabel_target");
    AtlasLabel_scroe = widget<ui::TextBMFont>(m_root, "AtlasLabel_scroe");
    ProgressBar_star = widget<ui::LoadingBar>(m_root, "ProgressBar_star");
    Image_progressbg = widget<ui::ImageView>(m_root, "Image_progressbg");
    Image_star_bg = widget<ui::ImageView>(m_root, "Image_star_bg");
    Button_star_1 = widget<ui::Button>(m_root, "Button_star_1");
    Button_star_2 = widget<ui::Button>(m_root, "Button_star_2");
    Button_star_3 = widget<ui::Button>(m_root, "Button_star_3");
    Image_star_1_bg = widget<ui::ImageView>(m_root, "Image_star_1_bg");
    Image_star_2_bg = widget<ui::ImageView>(m_root, "Image_star_2_bg");
    Image_roof = widget<ui::ImageView>(m_root, "Image_roof");

    // The ghost's target picture stands in for the layout's placeholder, slightly above it.
    if (ui::Widget* place = widget<ui::Widget>(m_root, "Image_ghost")) {
        ghostPicture = Sprite::create(kGhostImage);
        if (!ghostPicture) {
            log("GameTop_ui: no picture %s", kGhostImage);
        } else if (Node* parent = place->getParent()) {
            ghostPicture->setScaleX(0.55f);
            ghostPicture->setScaleY(0.45f);
            ghostPicture->setRotation(-20);
            parent->addChild(ghostPicture, place->getLocalZOrder());
            ghostPicture->setPosition(place->getPosition() + Vec2(0, 10));
        } else {
            // A sprite that was never attached has no parent to keep it alive, so the pointer is
            // dropped and later code sees null rather than a stale picture.
            ghostPicture = nullptr;
        }
    }

    if (ProgressBar_star) {
        barSpark = ParticleSystem::create(kSparkFile);
        if (!barSpark) {
            log("GameTop_ui: no particle file %s", kSparkFile);
        } else {
            m_root->addChild(barSpark, 2);
            // The spark waits unseen at the empty end of the bar until the first step in
            // Update_Score_bar shows it.
            barSpark->setPosition(Vec2(barLeft(), ProgressBar_star->getPositionY()));
            barSpark->setVisible(false);
        }
    }

    for (Node* star : {Button_star_1, Button_star_2, Button_star_3})
        if (star) star->stopAllActions();
    hide(Image_roof);
    // The target pictures all start hidden because showTargetPicture only reveals one and never
    // hides another.
    hide(Image_save);
    hide(Image_holes);
    hide(ghostPicture);
    hide(Image_hit);
    hide(Image_collect_all);

    const float bgHeight = Image_top_bg ? Image_top_bg->getContentSize().height : 0;
    if (bgHeight > 0) {
        // The strip takes 9.375 percent of the visible height. With 1280 visible that is 120, so a
        // background 100 high gives a scale of 1.2.
        uiScale = visible.height * 0.09375f / bgHeight;
    } else {
        log("GameTop_ui: Image_top_bg has no height, the strip keeps scale 1");
    }
    m_root->setScaleY(uiScale);
    // The root is stretched in height only, so these children get the same factor in width to keep
    // their proportions. The star bar is left out: barWidth reads the content size, which ignores
    // scale, and the star positions would no longer match a bar scaled here.
    for (Node* n : std::initializer_list<Node*>{Image_save, Image_holes, Image_hit, Image_collect_all, AtlasLabel_target,
                                                AtlasLabel_scroe, Button_star_1, Button_star_2, Button_star_3,
                                                Image_star_1_bg, Image_star_2_bg, Image_level})
        scaleX(n, uiScale);
    scoreLabelScale = uiScale;
    return true;
}

void GameTop_ui::Set_level_num(int level) {
    if (AtlasLabel_num) AtlasLabel_num->setString(std::to_string(level));
}

// A mode without a case shows no picture. Calling this again with another mode leaves the earlier
// picture visible too.
void GameTop_ui::showTargetPicture(int mode) {
    Node* picture = nullptr;
    switch (mode) {
        case LevelMode::Classic: picture = Image_holes; break;
        case LevelMode::Save: picture = Image_save; break;
        case LevelMode::Wheel: picture = ghostPicture; break;
        case LevelMode::Hit: picture = Image_hit; break;
        default: break;
    }
    if (picture) picture->setVisible(true);
}

void GameTop_ui::init_ui(Normal_Data header) {
    showTargetPicture(header.mode);
    if (AtlasLabel_target) AtlasLabel_target->setString("0:" + std::to_string(header.target));
    init_StarBar(header);
}

void GameTop_ui::init_targetPictrue(int mode) { showTargetPicture(mode); }

float GameTop_ui::barWidth() const { return ProgressBar_star ? ProgressBar_star->getContentSize().width : 0; }

// The bar's position is taken as its middle, so a bar at x 300 that is 200 wide starts at 200.
float GameTop_ui::barLeft() const {
    return ProgressBar_star ? ProgressBar_star->getPositionX() - barWidth() * 0.5f : 0;
}

void GameTop_ui::init_StarBar(Normal_Data header) {
    // The scores are stored before the early return below, so stars can still be awarded when the
    // layout has no bar.
    m_starScore1 = header.starScore1;
    m_starScore2 = header.starScore2;
    m_starScore3 = header.starScore3;
    for (Node* marker : {Image_star_1_bg, Image_star_2_bg})
        if (marker) marker->setColor(kMarkerOpen);
    // Without a third star score there is no scale to place the thresholds on.
    if (!ProgressBar_star || m_starScore3 <= 0) return;
    const float w = barWidth();
    const float left = barLeft();
    // Thresholds are placed in proportion to the third star score, which stands for the full bar.
    // With left 100, width 300 and scores of 2000, 5000 and 10000, the first star lands at 160 and
    // the second at 250. The casts matter, as integer division would put both at the left end.
    const float x1 = left + w * (static_cast<float>(m_starScore1) / static_cast<float>(m_starScore3));
    const float x2 = left + w * (static_cast<float>(m_starScore2) / static_cast<float>(m_starScore3));
    if (Button_star_1) Button_star_1->setPositionX(x1);
    if (Image_star_1_bg) Image_star_1_bg->setPositionX(x1);
    if (Button_star_2) Button_star_2->setPositionX(x2);
    if (Image_star_2_bg) Image_star_2_bg->setPositionX(x2);
}

// The fill gains one point per call, so going from 37 to 40 percent takes three calls, and further
// calls change nothing until the percent grows.
void GameTop_ui::Update_Score_bar(int percent) {
    if (!ProgressBar_star) return;
    const float now = ProgressBar_star->getPercent();
    if (now >= static_cast<float>(percent)) return;
    ProgressBar_star->setPercent(now + 1);
    if (barSpark) {
        barSpark->setVisible(true);
        // The spark rides on the edge of the fill: with left 100 and width 300, 50 percent puts it
        // at 250.
        barSpark->setPositionX(barLeft() + barWidth() * ProgressBar_star->getPercent() / 100.0f);
    }
}

// Each star needs its score, a button that is still bright and exactly the stars before it, so
// they are handed out in order. starNum is a reference that the callback raises, which lets one
// call award several. With thresholds 2000, 5000 and 10000, a score of 6000 and no stars yet,
// stars 1 and 2 are collected and 60 is returned.
int GameTop_ui::updataStarBar(int score, int& starNum, const std::function<void(int)>& collectStar) {
    // A level without a third star score has no bar to fill.
    if (m_starScore3 <= 0) return 0;
    const float top = static_cast<float>(m_starScore3);
    const float ratio = static_cast<float>(score) / top;
    // Scores beyond the third threshold stay at 100 percent. The cast below rounds down, so 9999
    // of 10000 still gives 99.
    const float capped = std::min(ratio, 1.0f);
    const int percent = static_cast<int>(capped * 100);
    auto collect = [&](int n) {
        if (collectStar) collectStar(n);
    };
    if (capped >= static_cast<float>(m_starScore1) / top && Button_star_1 && Button_star_1->isBright() && starNum == 0) {
        if (Image_star_1_bg) Image_star_1_bg->setColor(kMarkerReached);
        collect(1);
    }
    if (capped >= static_cast<float>(m_starScore2) / top && Button_star_2 && Button_star_2->isBright() && starNum == 1) {
        if (Image_star_2_bg) Image_star_2_bg->setColor(kMarkerReached);
        collect(2);
    }
    if (ratio >= 1 && Button_star_3 && Button_star_3->isBright() && starNum == 2) collect(3);
    return percent;
}

// The tag of the arriving node, 1 to 3, says which star it is, and any other tag is ignored. The
// sound tags are consecutive, so star n plays FirstStar + n - 1, even if its button is missing.
void GameTop_ui::collect_star_end(Node* star) {
    if (!star) return;
    ui::Button* button = nullptr;
    int sound = 0;
    switch (star->getTag()) {
        case 3: button = Button_star_3; sound = SoundTag::FirstStar + 2; break;
        case 2: button = Button_star_2; sound = SoundTag::FirstStar + 1; break;
        case 1: button = Button_star_1; sound = SoundTag::FirstStar; break;
        default: return;
    }
    if (button) button->setBright(false);
    AudioManager::GetInstance()->playSoundByTag(sound);
}

// Image_holes marks the spot in every mode, even while hidden, because visibility does not affect
// its position. Without it the result is the origin.
Vec2 GameTop_ui::targetPoint() const {
    if (!Image_holes) return Vec2();
    Vec2 p = Image_holes->getPosition();
    if (Node* parent = Image_holes->getParent()) p = p + parent->getPosition();
    return p;
}

// The start position is read from the node at once and used in this layer's coordinates, so the
// node's parent should share them. The node itself is not kept.
void GameTop_ui::show_ghostFly(Node* from) {
    if (!from) return;
    SkeletonNode* ghost = SkeletonNode::createWithJsonFile("QozSpine/xjl.json", "QozSpine/xjl.atlas", 1);
    if (!ghost) {
        log("GameTop_ui: no skeleton QozSpine/xjl.json");
        return;
    }
    ghost->setAnimation(0, "01", true);
    const Vec2 start = from->getPosition();
    addChild(ghost, 11);
    ghost->setPosition(start);
    ActionInterval* move = Algorithm::GetBezier(1.0f, targetPoint(), Vec2(360, start.y - 100), Vec2());
    // The light starts when the one-second flight ends. Removal comes last, since it takes the
    // ghost and its actions away.
    ghost->runAction(Sequence::create(move, CallFunc::create([this] { collect_light(); }), RemoveSelf::create()));
}

// The showing flag is raised only once the armature exists, so after a failed load the next call
// tries again.
void GameTop_ui::startLight(bool done) {
    ArmatureData::getInstance()->addFile(kLightFile);
    Armature* light = Armature::create(kLightArmature);
    if (!light) {
        log("GameTop_ui: no armature %s in %s", kLightArmature, kLightFile);
        return;
    }
    addChild(light, 7);
    const Vec2 at = targetPoint();
    light->setPosition(Vec2(at.x, at.y - light->getContentSize().height / 4));
    (done ? doneLightShowing : progressLightShowing) = true;
    light->getAnimation()->playWithIndex(done ? 1 : 0);
    // The two lights can overlap, so each has its own handler that clears only its own flag.
    if (done)
        light->getAnimation()->setMovementEventCallFunc(this, &GameTop_ui::Armature_delete_selflast);
    else
        light->getAnimation()->setMovementEventCallFunc(this, &GameTop_ui::Armature_delete_self);
}

// At most one light of each kind plays at a time; calls that arrive meanwhile only add the pulse.
// The kind follows m_targetDone at the moment of the call, so setTargetDone has to come first for
// the done light to appear.
void GameTop_ui::collect_light() {
    if (m_targetDone && !doneLightShowing)
        startLight(true);
    else if (!m_targetDone && !progressLightShowing)
        startLight(false);
    for (Node* n : std::initializer_list<Node*>{AtlasLabel_target, Image_hit, Image_holes, Image_save}) {
        if (!n) continue;
        // Two pulses of half a second each. The height already gets uiScale from the root, so only
        // the width includes it: at 1.2 the width goes from 1.2 to 1.8 and back, the height from 1
        // to 1.5 and back. The end scales are absolute, so the widgets return to the size set in
        // init.
        n->runAction(Sequence::create(ScaleTo::create(0.25f, 1.5f * uiScale, 1.5f), ScaleTo::create(0.25f, uiScale, 1.0f),
                                      ScaleTo::create(0.25f, 1.5f * uiScale, 1.5f), ScaleTo::create(0.25f, uiScale, 1.0f)));
    }
}

void GameTop_ui::collect_light(Node*) { collect_light(); }

void GameTop_ui::delete_self(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void GameTop_ui::Armature_delete_selflast(Armature* armature, MovementEventType event, const std::string&) {
    // Other movement events pass by, so the flag and the armature last until the clip has
    // finished.
    if (event != MovementEventType::COMPLETE) return;
    doneLightShowing = false;
    if (armature) armature->removeFromParentAndCleanup(true);
}

void GameTop_ui::Armature_delete_self(Armature* armature, MovementEventType event, const std::string&) {
    if (event != MovementEventType::COMPLETE) return;
    progressLightShowing = false;
    if (armature) armature->removeFromParentAndCleanup(true);
}

void GameTop_ui::updataStarBar(Node* playLayer) {
    auto* game = dynamic_cast<GameLayer*>(playLayer);
    if (!game) return;
    // A star collected on the way counts for the next one in the same pass.
    int stars = game->starsCollected();
    // The gates read the local count by reference, so the callback must copy the game's new count
    // back into it after each star.
    const int percent = updataStarBar(game->score(), stars, [game, &stars](int n) {
        game->collect_star(n);
        stars = game->starsCollected();
    });
    game->setScorePercent(percent);
}
