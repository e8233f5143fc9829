/*
 * Builds the scrolling list of candy levels and starts the game for the one touched. Both ways of
 * opening it go through create and init, which load the layout, find the list view and let
 * initListView fill it with clones of one model row. A single number from GameData, the levels
 * passed, decides whether a cell is passed, current or locked, and Logic remembers for which level
 * the card has already turned. A touch released on an open cell stores its tag as the current
 * level, sets the game type and replaces the scene.
 */
#include "Classes/plim/star/TgLevel.h"

#include <algorithm>
#include <new>

#include "Classes/lobby/MainScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/minigame/tgLevelManager.h"
#include "ad/ADManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"

namespace {

const char* const kLayoutFile = "animation/tgLevel.csb";
const char* const kCurrent = "animation/Tglevel/tt_04.png";
const char* const kLocked = "animation/Tglevel/tt_01.png";
const char* const kLock = "animation/Tglevel/tt_02.png";

// The lobby's candy button lays the list over the lobby.
const bool g_registered = [] {
    // Runs during static initialisation and just hands over the factory. A list made this way
    // keeps ownScene_ false, so close removes the layer and leaves the lobby's scene running.
    MainScene::setLevelListFactory([]() -> engine::Node* { return TgLevel::create(); });
    return true;
}();

std::string numeral(int digit) { return "animation/Tglevel/num/" + std::to_string(digit) + ".png"; }

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return engine::Vec2(s.width / 2, s.height / 2);
}

}  // namespace

engine::Scene* TgLevel::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (TgLevel* list = create()) {
        // Tells close to leave through Logic, since no lobby lies under this scene. If create
        // fails, the scene is returned without a list.
        list->ownScene_ = true;
        scene->addChild(list, 1, "mainlayer");
    }
    return scene;
}

TgLevel* TgLevel::create() {
    auto* list = new (std::nothrow) TgLevel();
    if (!list) return nullptr;
    if (!list->init()) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

TgLevel::~TgLevel() = default;

bool TgLevel::init() {
    if (!BaseLayer::init()) return false;
    zelto::ad::ADManager::openAd("banner");
    engine::Node* layout = engine::editor::NodeLoader::createNode(kLayoutFile);
    if (!layout) {
        engine::log("TgLevel: no layout %s", kLayoutFile);
        return false;
    }
    addNode(layout);
    // The size has to be set before doLayout, which places the children from it.
    layout->setContentSize(engine::Director::getInstance()->getVisibleSize());
    engine::ui::Helper::doLayout(layout);
    kt::FW(layout, "Button_cha", [this] { close(); });
    engine::Node* node = layout->getChildByName("node");
    listView_ = node ? dynamic_cast<engine::ui::ListView*>(node->getChildByName("ListView")) : nullptr;
    if (!listView_) {
        engine::log("TgLevel: %s has no node/ListView", kLayoutFile);
        return false;
    }
    initListView();
    return true;
}

void TgLevel::close() {
    if (ownScene_) {
        Logic::getInstance()->backToMain();
        return;
    }
    // Over the lobby: the lobby is where the player came from.
    runAction(engine::RemoveSelf::create());
}

void TgLevel::initListView() {
    auto* model = dynamic_cast<engine::ui::Widget*>(listView_->getChildByName("Item"));
    if (!model) {
        engine::log("TgLevel: the list has no row \"Item\"");
        // init does not learn of this and still succeeds, so the page opens with the list as the
        // layout file left it.
        return;
    }
    // The model is itself a child of the list and is still cloned after removeAllChildren. Making
    // it the item model first lets the list keep it alive; in the other order it could be
    // destroyed before the loop.
    listView_->setItemModel(model);
    listView_->removeAllChildren();
    const int passed = GameData::getInstance()->getTgLevelPost();
    for (int r = 0; r < kRows; ++r) {
        engine::ui::Widget* row = model->clone();
        if (!row) continue;
        for (int j = 0; j < kPerRow; ++j) {
            auto* cell = dynamic_cast<engine::ui::ImageView*>(row->getChildByName("node_" + std::to_string(j + 1)));
            if (!cell) continue;
            // k counts cells from 0 and levels count from 1. Row 2, j 1 gives k = 9, which is
            // level 10; with 9 levels passed it is the current one, k 0 to 8 are passed and k from
            // 10 is locked. With all 100 passed, no cell is current.
            const int k = kPerRow * r + j;
            if (k < passed) {
                showLevel(cell, k + 1, false);
            } else if (k == passed) {
                cell->loadTexture(kCurrent);
                Logic* logic = Logic::getInstance();
                if (logic->getFanpaiLevel() == passed) {
                    showLevel(cell, passed + 1, false);
                } else {
                    // Stored before the card starts, so leaving in mid-turn does not replay it;
                    // the next visit takes the branch above.
                    logic->setFanpaiLevel(passed);
                    addFanPai(passed + 1, cell, row);
                }
            } else {
                cell->loadTexture(kLocked);
                if (engine::Sprite* lock = engine::Sprite::create(kLock)) {
                    lock->setPosition(centreOf(cell));
                    lock->setName("lock");
                    cell->addChild(lock);
                }
            }
            if (k <= passed) {
                cell->setTouchEnabled(true);
                cell->setTag(k + 1);
                cell->addTouchEventListener([this, cell](engine::Ref*, engine::ui::TouchEventType type) {
                    onCellTouch(cell, static_cast<int>(type));
                });
            } else {
                cell->setTouchEnabled(false);
            }
        }
        listView_->pushBackCustomItem(row);
    }
    // The rows have to be laid out first, because the jump works from the height of the list's
    // content.
    listView_->refreshView();
    const int q = (passed - 1) / 4;   // truncated toward zero: 0 for no level passed
    // q is the row of the last level passed, and 96 is four times the last row index, 24. Ten
    // passed gives q = 2 and 8.3 percent; 100 passed gives q = 24 and 100 percent.
    listView_->jumpToPercentVertical(std::min(100.f, 100.f * 4.f * static_cast<float>(q) / 96.f));
}

std::vector<std::string> TgLevel::numeralsOf(int level) {
    std::vector<std::string> pictures;
    int h = level;
    if (level >= 100) {
        pictures.push_back(numeral(level / 100));
        pictures.push_back("animation/Tglevel/num/100.png");
        h = level % 100;
    }
    if (h > 9) {
        // Exactly 10 is spelled by the "10" picture alone. Otherwise the tens digit goes first: 12
        // gives 1, 10, 2 and 20 gives 2, 10, with no units picture.
        if (!(level < 100 && h == 10)) pictures.push_back(numeral(h / 10));
        pictures.push_back("animation/Tglevel/num/10.png");
        h %= 10;
    }
    if (h > 0) pictures.push_back(numeral(h));
    return pictures;
}

void TgLevel::showLevel(engine::Node* cell, int level, bool animate) {
    if (!cell) return;
    const std::vector<std::string> pictures = numeralsOf(level);
    engine::Node* number = engine::Node::create();
    number->setName("number");
    const float n = static_cast<float>(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        engine::Sprite* s = engine::Sprite::create(pictures[i]);
        if (!s) {
            engine::log("TgLevel: no picture %s", pictures[i].c_str());
            continue;
        }
        // Centres the stack on the cell, first picture on top: three pictures sit at 50, 0 and
        // -50. A picture that fails to load leaves its slot empty, because the count includes it.
        s->setPosition(engine::Vec2(0, ((n - 1) / 2 - static_cast<float>(i)) * kNumeralStep));
        if (animate) {
            s->setOpacity(0);
            s->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f * static_cast<float>(i)),
                                                  engine::FadeIn::create(0.5f)));
        }
        number->addChild(s);
    }
    number->setPosition(centreOf(cell));
    cell->addChild(number);
}

void TgLevel::addFanPai(int level, engine::Node* cell, engine::Node* row) {
    engine::SkeletonNode* turn =
        engine::SkeletonNode::createWithJsonFile("animation/spine/fanpai/fp.json", "animation/spine/fanpai/fp.atlas", 1.0f);
    if (!turn) {
        // Without the card the number shows at once.
        engine::log("TgLevel: no skeleton fanpai/fp");
        showLevel(cell, level, true);
        return;
    }
    turn->setName("fanpai");
    turn->setPosition(cell->getPosition());
    // The card hangs on the row, not on the cell, because hiding the cell would hide its children
    // too.
    row->addChild(turn, 10);
    cell->setVisible(false);
    // The row may be gone (the list left) before the next frame: hold both until then.
    cell->retain();
    turn->retain();
    turn->setCompleteListener([cell, turn, level](engine::TrackEntry*) {
        // Waiting a frame keeps the card from being destroyed inside its own listener. The
        // animation does not loop, so it completes once and the two releases match the two
        // retains.
        ktSchedule::runOnNextFrame([cell, turn, level] {
            cell->setVisible(true);
            showLevel(cell, level, true);
            turn->removeFromParent();
            turn->release();
            cell->release();
        });
    });
    turn->setAnimation(0, "01", false);
}

void TgLevel::onCellTouch(engine::ui::Widget* cell, int type) {
    switch (static_cast<engine::ui::TouchEventType>(type)) {
        case engine::ui::TouchEventType::BEGAN: cell->setScale(0.98f); break;
        case engine::ui::TouchEventType::CANCELED: cell->setScale(1.0f); break;
        case engine::ui::TouchEventType::ENDED: {
            cell->setScale(1.0f);
            // The level and game type must be set before createScene: the type selects the
            // registered game, and TgLevelScene deals its map from currentLevel.
            tgLevelManager::getInstance()->currentLevel = cell->getTag();
            GameData::getInstance()->gameType = GameData::kTgLevel;
            engine::Director::getInstance()->replaceScene(GameScene::createScene());
            Logic::getInstance()->openAd("game_in", nullptr, nullptr);
            break;
        }
        case engine::ui::TouchEventType::MOVED: break;
    }
}
