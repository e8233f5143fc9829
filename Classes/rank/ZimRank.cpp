// The table layer's nodes, its once-a-second fill of each mode and the table's cells.
#include "Classes/rank/ZimRank.h"

#include <algorithm>

#include "Classes/lobby/PagesKit.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/rank/NetWork.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using engine::Node;
using engine::Vec2;

namespace {

// The index is the mode number, so this order must match the order of the boards and the tables.
const char* const kModeButtons[] = {"Button_jd", "Button_td", "Button_fk"};

// A text or a digit label of a layout, set when it is one.
void setText(Node* parent, const std::string& name, const std::string& text) {
    // A null parent, an unknown name or a node of another class ends in two failed casts, so
    // nothing is set and no error is raised. Layouts may therefore lack a label.
    Node* node = parent ? pages::seek(parent, name) : nullptr;
    if (auto* t = dynamic_cast<engine::ui::Text*>(node)) t->setString(text);
    else if (auto* a = dynamic_cast<engine::ui::TextAtlas*>(node)) a->setString(text);
}

}  // namespace

ZimRank* ZimRank::create() { return engine::initAutoreleased(new ZimRank()); }

ZimRank::~ZimRank() = default;

bool ZimRank::init() {
    if (!engine::Layer::init()) return false;
    RankScene* boards = RankScene::getInstance();
    // One request covers the boards, so the loop stops at the first one without data. The layer
    // does not wait for the reply; dateUpdate picks the rows up later.
    for (int type = rankboard::kFirst; type < rankboard::kFirst + rankboard::kCount; ++type)
        if (!boards->getUserData(type)) {
            NetWork::getInstance()->getRankData(rankboard::kBoth);
            break;
        }
    initLayer();
    // Boards that are already loaded show at once instead of a second later. This must follow
    // initLayer, because the fill uses the tables, the header and the own row created there.
    dateUpdate(0);
    schedule([this](float dt) { dateUpdate(dt); }, 1.0f, "dateUpdate");
    return true;
}

void ZimRank::onEnter() {
    engine::Layer::onEnter();
    Logic::getInstance()->openAd("banner", nullptr, nullptr);
}

void ZimRank::initLayer() {
    const engine::Size v = pages::visibleSize();
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 242), v.width, v.height);
    dim->setPosition(pages::visibleOrigin());
    addChild(dim, 0, 100);

    rootNode = engine::editor::NodeLoader::createNode("animation/RankPage_zim.csb");
    // An empty node stands in for a layout that fails to load, so the later searches and addChild
    // calls still have a parent to work on.
    if (!rootNode) {
        engine::log("ZimRank: no layout animation/RankPage_zim.csb");
        rootNode = Node::create();
    }
    addChild(rootNode);

    if (auto* close = dynamic_cast<engine::ui::Button*>(pages::seek(rootNode, "cha"))) {
        close->setPosition(Vec2(v.width * 0.95f, v.height * 0.97f));
        close->addTouchEventListener([this, close](engine::Ref*, engine::ui::TouchEventType type) {
            switch (type) {
                case engine::ui::TouchEventType::BEGAN:
                    ktMusic::playEffect("video/tap.mp3", false);
                    close->setScale(0.98f);
                    break;
                case engine::ui::TouchEventType::CANCELED: close->setScale(1); break;
                case engine::ui::TouchEventType::ENDED:
                    close->setScale(1);
                    Logic::getInstance()->closeAd("banner");
                    // This stays the last step: leaving the parent can free the layer, and with it
                    // the button and this listener, so nothing may touch them afterwards.
                    removeFromParent();
                    break;
                case engine::ui::TouchEventType::MOVED: break;
            }
        });
    }

    // The top edge of the visible band scales with the screen: 910 at a height of 1136, about 1025
    // at 1280. The bottom edge stays at 200.
    const float h = v.height / 1136 * 910;
    engine::DrawNode* stencil = engine::DrawNode::create();
    const Vec2 quad[] = {Vec2(0, 200), Vec2(640, 200), Vec2(640, h), Vec2(0, h)};
    stencil->drawSolidPoly(quad, 4, engine::Color4F(1, 1, 1, 1));
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setPosition(Vec2(0, 0));
    rootNode->addChild(clip, 3, "clip");

    Node* modes = pages::seek(rootNode, "Button_model");
    for (int k = 0; k < kModes; ++k) {
        auto* button = modes ? dynamic_cast<engine::ui::Button*>(pages::seek(modes, kModeButtons[k])) : nullptr;
        modeButtons[k] = button;
        if (!button) continue;
        // The listener keeps its own copy of k. It also records the mode, which pageUpdate does
        // not do; dateUpdate needs it to know whose header is on show.
        button->addTouchEventListener([this, k](engine::Ref*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::ENDED) return;
            pageUpdate(k);
            currentMode = k;
        });
    }
    // Mode 0 is open at the start, so its button gets the state pageUpdate gives a chosen mode:
    // not bright and not touchable.
    if (modeButtons[0]) {
        modeButtons[0]->setBright(false);
        modeButtons[0]->setTouchEnabled(false);
    }

    for (int mode = 0; mode < kModes; ++mode) {
        engine::ext::TableView* t = engine::ext::TableView::create(this, engine::Size(600, 610));
        t->setDelegate(this);
        t->setPosition(Vec2(15, 205));
        t->setDirection(engine::ext::ScrollView::Direction::VERTICAL);
        // The tag is how the data source callbacks tell the three tables apart. It is one above
        // the mode, and they subtract it again, so mode 2 has tag 3.
        t->setTag(mode + 1);
        t->setVisible(mode == 0);
        clip->addChild(t);
        tables.push_back(t);
    }

    selfNode = engine::editor::NodeLoader::createNode("animation/rankcell2.csb");
    if (!selfNode) {
        engine::log("ZimRank: no layout animation/rankcell2.csb");
        selfNode = Node::create();
    }
    selfNode->setAnchorPoint(Vec2(0.5f, 0));
    selfNode->setPosition(Vec2(v.width * 0.5f, 203));
    addChild(selfNode, 100, "selfnode");
    // No rows are copied yet, so this blanks the header and shows the own row as unranked until
    // dateUpdate fills the mode.
    updateTopRank(0);
    currentMode = 0;
    kt::layTouchElimit(dim);
}

void ZimRank::dateUpdate(float) {
    RankScene* boards = RankScene::getInstance();
    for (int mode = 0; mode < kModes; ++mode) {
        const std::vector<InfoData>& board = boards->board(rankboard::kFirst + mode);
        // A non-empty copy marks the mode as done, so each mode is filled once. An empty board is
        // simply tried again at the next tick.
        if (!modeRows[mode].empty() || board.empty()) continue;
        kt::LogText("rank update: " + std::to_string(mode) + "---" + std::to_string(board.size()));
        modeRows[mode] = board;
        // The order matters: padding comes before sorting so that generated and real rows mix by
        // score, and the table reloads last because its cells read positions in the sorted list.
        addData(mode);
        reSort(mode);
        tables[mode]->reloadData();
        if (mode == currentMode) updateTopRank(mode);
    }
}

void ZimRank::addData(int mode) {
    for (int i = 1; i <= kPadding; ++i) {
        InfoData row;
        row.rank = i;
        row.name = RankScene::generatedName();
        // Scores climb by 150 with a random part below 40, so generated rows never tie or swap:
        // row 1 starts from 500 and row 50 from 7850. The rank stored above is not what is
        // displayed; that comes from the sorted position.
        row.score = 500 + 150 * (i - 1) + platform::random::next() % 40;
        modeRows[mode].push_back(row);
    }
}

int ZimRank::getSelfScore(int mode) {
    switch (mode) {
        case 0: return GameData::getInstance()->tetrisModelData.bestScore;
        case 1: return Logic::getInstance()->getOnezeroHighScore();
        case 2: return Logic::getInstance()->getTetrisHighScore();
        default: return 0;
    }
}

void ZimRank::reSort(int mode) {
    const std::string ownName = ktTTFLabel::getStringByKey("ziji");
    const int best = getSelfScore(mode);
    // The own row takes the local best, whatever the board said. Another row that carries the
    // own-player label gets a generated name, so it cannot be mistaken for the player.
    for (InfoData& row : modeRows[mode]) {
        if (row.isSelf) row.score = best;
        else if (row.name == ownName) row.name = RankScene::generatedName();
    }
    // Lowest first means that ranks are counted from the end of the list. Rows with equal scores
    // may land in either order.
    std::sort(modeRows[mode].begin(), modeRows[mode].end(),
              [](const InfoData& a, const InfoData& b) { return a.score < b.score; });
}

int ZimRank::getSelfRank(int mode) const {
    if (mode < 0 || mode >= kModes) return -1;
    const std::vector<InfoData>& list = modeRows[mode];
    int position = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].isSelf) position = static_cast<int>(i);
    if (position < 0) return -1;
    // The last element is rank 1. With 80 rows, position 78 gives rank 2, while position 20 gives
    // 60, which is past 50 and counts as unranked (-1).
    const int h = static_cast<int>(list.size()) - position;
    return h <= kPadding ? h : -1;
}

void ZimRank::updateTopRank(int mode) {
    const std::vector<InfoData>& list = modeRows[mode];
    for (int i = 1; i <= 3; ++i) {
        Node* header = pages::seek(rootNode, "rank" + std::to_string(i));
        // This test guards the index below: the i-th best is at size - i, which would wrap around
        // on a list shorter than i. With 80 rows, ranks 1 to 3 are at 79, 78 and 77.
        const bool has = static_cast<int>(list.size()) >= i;
        setText(header, "name", has ? list[list.size() - i].name : "");
        setText(header, "score", has ? std::to_string(list[list.size() - i].score) : "");
    }
    const int h = getSelfRank(mode);
    if (h >= 1 && h <= 3) {
        selfNode->setVisible(false);   // the header shows the player
        return;
    }
    selfNode->setVisible(true);
    // The layout holds a number and an unranked mark, and just one of them is visible. The score
    // below is set in both cases.
    if (Node* rank = pages::seek(selfNode, "rank")) rank->setVisible(h != -1);
    if (Node* norank = pages::seek(selfNode, "norank")) norank->setVisible(h == -1);
    if (h != -1) setText(selfNode, "rank", std::to_string(h));
    setText(selfNode, "score", std::to_string(getSelfScore(mode)));
}

void ZimRank::pageUpdate(int mode) {
    for (int k = 0; k < kModes; ++k) {
        if (modeButtons[k]) {
            modeButtons[k]->setBright(k != mode);
            modeButtons[k]->setTouchEnabled(k != mode);
        }
        if (k < static_cast<int>(tables.size())) tables[k]->setVisible(k == mode);
    }
    updateTopRank(mode);
}

ssize_t ZimRank::numberOfCellsInTableView(engine::ext::TableView* t) {
    const int mode = t ? t->getTag() - 1 : -1;
    if (mode < 0 || mode >= kModes) return 0;
    // Before the fill the list is empty and the table has no cells. Afterwards the count is fixed,
    // since padding guarantees at least 50 rows.
    return modeRows[mode].size() >= 3 ? kCells : 0;
}

engine::ext::TableViewCell* ZimRank::tableCellAtIndex(engine::ext::TableView* t, ssize_t idx) {
    engine::ext::TableViewCell* cell = t->dequeueCell();
    // A reused cell still holds its former row, which must go first or the new one would be drawn
    // over it.
    if (cell) cell->removeChildByName("cell");
    else cell = engine::ext::TableViewCell::create();
    if (Node* row = engine::editor::NodeLoader::createNode("animation/rankcell1.csb")) {
        setCell(row, static_cast<int>(idx), t->getTag());
        cell->addChild(row, 1, "cell");
    }
    return cell;
}

void ZimRank::setCell(Node* node, int index, int tag) {
    const int mode = tag - 1;
    if (mode < 0 || mode >= kModes) return;
    const std::vector<InfoData>& list = modeRows[mode];
    const int count = static_cast<int>(list.size());
    // Cell 0 is rank 50 and the last cell is rank 4. With 80 rows, index 0 reads position 30 and
    // index 46 reads position 76, the fourth from the end.
    const int at = count - kPadding + index;
    if (at < 0 || at >= count) return;   // a list shorter than 50 rows has no such cell
    setText(node, "rank", std::to_string(std::min(count, kPadding) - index));
    setText(node, "Text_3", list[at].name);
    setText(node, "AtlasLabel_1", std::to_string(list[at].score));
}
