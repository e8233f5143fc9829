// The ranking page: a modal layer over the running scene with the tabs of boards 101 and 102, the
// countdown to the next ranking day (UTC+8), the lists built five rows a frame, the own row with
// its claim button, the start and close buttons, and late avatars put into rows on screen.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/rank/NetWork.h"
#include "Classes/rank/RankScene.h"
#include "platform/clock.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ext/TableView.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Color3B;
using engine::Node;
using engine::Vec2;

namespace {

// A row is 95 high in rankBanner, so this leaves a gap of 8 between neighbours.
constexpr float kRowPitch = 103;
constexpr float kTickSeconds = 0.030303031f;   // 1/33 s
constexpr int kDaySeconds = 86400;
constexpr const char* kFont = "fonts/arial.ttf";
// The order is that of the board types: entry 0 belongs to 101 and entry 1 to 102.
const char* const kTabNames[] = {"jingdian", "xinxin"};
// The page creates only the first two layers. The third name is there because imgUpdate walks all
// the boards; its lookup finds no layer and that board is skipped.
const char* const kTabLayers[] = {"layer1", "layer2", "layer3"};

// Half of the height beyond 1136, added to fixed heights so that the lists and tips stay centred.
// A visible height of 1336 gives 100 and one of 960 gives -88.
int centringOffset() {
    return static_cast<int>((engine::Director::getInstance()->getVisibleSize().height - 1136) * 0.5f);
}

// A missing picture is logged and gives null, so callers that go on to change the sprite must test
// the result.
Node* addSprite(Node* parent, const std::string& file, const Vec2& at, int z = 0) {
    engine::Sprite* s = engine::Sprite::create(file);
    if (!s) {
        engine::log("RankScene: no picture %s", file.c_str());
        return nullptr;
    }
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

engine::Label* addLabel(Node* parent, const std::string& text, float size, const Color3B& colour, const Vec2& at,
                        const char* name) {
    engine::Label* label = ktTTFLabel::createWithString(text, size, kFont);
    if (!label) return nullptr;
    label->setColor(colour);
    label->setPosition(at);
    parent->addChild(label, 0, name);
    return label;
}

// The page is looked up by name each time instead of being remembered, so null means that it was
// closed or that another scene is running. Code that touches the page's nodes checks this first.
Node* runningPage() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return running ? running->getChildByName("ranklay") : nullptr;
}

// The row node's avatar sprite, replaced by one of the texture.
void putAvatar(Node* rowNode, engine::Texture* texture) {
    Node* frame = rowNode ? rowNode->getChildByName("touxiang") : nullptr;
    if (!frame || !texture) return;
    // The old sprite goes first, since both carry the name "pic" and a later lookup by name could
    // otherwise find the outdated one. The frame picture around it stays.
    frame->removeChildByName("pic");
    if (engine::Sprite* pic = engine::Sprite::createWithTexture(texture)) frame->addChild(pic, 1, "pic");
}

}  // namespace

// The byte at the cut decides: while it is a continuation byte the cut moves back. Four characters
// of three bytes make 12 bytes; byte 10 is inside the fourth, so the cut falls back to 9 and three
// whole characters remain.
std::string RankScene::shownName(const std::string& name) {
    constexpr std::size_t kMaxBytes = 10;
    if (name.size() <= kMaxBytes) return name;
    // Back up over continuation bytes so a character is never split.
    std::size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// The 28800 seconds are the 8 hours of UTC+8. Wall time 0 is 08:00 there, which leaves 86400 -
// 28800 = 57600 seconds. At midnight itself the remainder is 0 and the result is a full 86400,
// never 0. The time is expected not to be negative.
int RankScene::secondsToRankDay(std::int64_t wallSeconds) {
    return kDaySeconds - static_cast<int>((wallSeconds + 28800) % kDaySeconds);
}

// 3661 seconds and 7 hundredths give "01:01:01:07". A full day reads 24 in the hours and does not
// wrap to 00.
std::string RankScene::countdownText(int seconds, int hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60,
                  hundredths);
    return text;
}

// The marks grow as rows are built, so a place with no mark yet counts as not shown.
bool RankScene::listMark(int type, std::size_t k) const {
    if (!rankboard::valid(type)) return false;
    const std::vector<bool>& bits = iconShown[type - rankboard::kFirst];
    return k < bits.size() && bits[k];
}

// Opens without waiting for the network: a tab whose board has rows is built at once, the other
// shows a tip and polls. The page is added and named before anything else, because setRank,
// countdownTick and imgUpdate find it through the running scene by that name.
void RankScene::rankMainPage(int type) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    // An own row on either board counts as data already fetched, so opening the page again doesn't
    // ask the server again.
    if (!getUserData(rankboard::kTetris) && !getUserData(rankboard::kStart))
        NetWork::getInstance()->getRankData(rankboard::kBoth);
    kt::clickUMCount(3);
    Logic::getInstance()->openAd("rank_banner", nullptr, nullptr);
    currentType = type;

    const engine::Size v = pages::visibleSize();
    const int d = centringOffset();
    engine::LayerColor* page = engine::LayerColor::create(engine::Color4B(0, 0, 0, 242), v.width, v.height);
    page->setPosition(pages::visibleOrigin());
    running->addChild(page, 100, kPageTag);
    page->setName("ranklay");
    const char* file = GameData::getInstance()->languageMode == 2 ? "animation/RankPage_Y.csb" : "animation/RankPage_Z.csb";
    Node* layout = engine::editor::NodeLoader::createNode(file);
    if (layout) {
        // The size is set before doLayout, which arranges the children by it.
        layout->setContentSize(v);
        engine::ui::Helper::doLayout(layout);
        page->addChild(layout, 1, "backcsb");
    } else {
        engine::log("RankScene: no layout %s", file);
    }

    // The countdown: its seconds come from the clock at each tick, the hundredths only turn.
    const std::int64_t now = platform::clock::wallSeconds();
    leftSeconds = secondsToRankDay(now);
    leftHundredths = 99;
    // The end is kept as a point on the clock, so late or skipped ticks can't make the countdown
    // drift.
    countdownEnd_ = now + leftSeconds;
    countdownLabel = ktTTFLabel::createWithString(countdownText(leftSeconds, leftHundredths), 32, kFont);
    if (countdownLabel) {
        countdownLabel->setColor(Color3B(255, 245, 176));
        countdownLabel->setAnchorPoint(Vec2(0, 0.5f));
        // Places the label 5 units right of the word's right edge, taking the word as anchored at
        // its centre: at x 100 with a scaled width of 80, the label starts at 100 + 40 + 5 = 145.
        // The label's left anchor keeps that edge fixed as the digits change.
        if (Node* word = layout ? pages::seek(layout, "word2_2") : nullptr)
            countdownLabel->setPosition(Vec2(word->getPositionX() + word->getContentSize().width * word->getScaleX() / 2 + 5,
                                             word->getPositionY()));
        page->addChild(countdownLabel, 0, "countdown");
    }
    // The timer belongs to the page, and the captured object is never destroyed, so the callback
    // can't outlive what it uses.
    page->schedule([this](float) { countdownTick(); }, kTickSeconds, "countdown");

    for (int tab = 0; tab < 2; ++tab) {
        engine::Layer* tabLayer = engine::Layer::create();
        page->addChild(tabLayer, 2, kTabLayers[tab]);
        const int b = rankboard::kFirst + tab;
        if (!board(b).empty()) {
            buildTabList(tabLayer, tab);
            continue;
        }
        if (engine::Label* tip = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("rankdataload"), 25, kFont)) {
            tip->setPosition(Vec2(320, d + 580));
            tabLayer->addChild(tip, 1, "tip");
        }
        // Until the board arrives; the list is then built once.
        tabLayer->schedule(
            [this, tabLayer, tab, b](float) {
                // An empty board means that the reply is not here yet, or that it had no rows;
                // both keep the tip and try again in 0.2 seconds.
                if (board(b).empty()) return;
                buildTabList(tabLayer, tab);
                tabLayer->removeChildByName("tip");
                tabLayer->unschedule("poll");
            },
            0.2f, "poll");
    }

    if (Node* tabs = layout ? pages::seek(layout, "node") : nullptr) {
        for (int tab = 0; tab < 2; ++tab)
            if (Node* t = tabs->getChildByName(kTabNames[tab])) {
                const int b = rankboard::kFirst + tab;
                kt::FW(t, "lv", [this, b] { setRank(b); });
            }
    }
    // This must come after both layers are added, as setRank shows one and hides the other. With a
    // type other than 101 or 102 both are hidden.
    setRank(type);
    kt::FW(layout, "Button_Start", [this] { startGame(); });
    // The close button is hidden at first and appears after one second.
    if (Node* close = kt::FW(layout, "Button_Cha", [page] { page->removeFromParent(); })) {
        close->setVisible(false);
        close->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::Show::create()));
    }
    page->schedule([this](float) { imgUpdate(); }, 1.0f, "imgUpdate");
    Logic::getInstance()->addBgMotion(page);
    Logic::getInstance()->addTreeFlower(page, Vec2(320, v.height * 0.508f - 340), 1);
    Logic::getInstance()->addLayerEventer(page);
}

// The order is needed: rankSort puts rows in place before they are drawn, and rankList clears the
// tab's avatar marks, so the own row has to set its mark after that. The own row is drawn apart
// from the list, and so appears even when its place is past the listed rows.
void RankScene::buildTabList(Node* tabLayer, int tab) {
    const int b = rankboard::kFirst + tab;
    const int d = centringOffset();
    rankSort(b);
    if (Node* list = rankList(tab)) {
        list->setPosition(Vec2(320, d + 400));
        tabLayer->addChild(list, 1, "sview");
    }
    if (const InfoData* own = getUserData(b)) {
        // A copy, so that drawing the row doesn't depend on a pointer into the board's vector.
        const InfoData copy = *own;
        if (Node* row = rankBanner(copy, kOwnRow, b)) {
            row->setPosition(Vec2(320, d + 310));
            tabLayer->addChild(row, 1, "ziji");
            // Marked only when the row has its own picture; with the default one the mark stays
            // clear and imgUpdate may still put the real avatar in.
            if (copy.icon) selfIconShown[tab] = true;
        }
    }
}

// The hundredths step 99, 96, ... 3, 0 and start over at 99. They run on their own and are not
// tied to the moment when the seconds change.
void RankScene::countdownTick() {
    leftHundredths -= 3;
    if (leftHundredths < 0) leftHundredths = 99;
    const std::int64_t now = platform::clock::wallSeconds();
    // Past the day's end the next day's count starts (it shows 0 first).
    while (countdownEnd_ - now < 0) countdownEnd_ += kDaySeconds;
    leftSeconds = static_cast<int>(countdownEnd_ - now);
    // The label belongs to the page and the pointer is not cleared when the page closes, so the
    // page is looked up before the label is used.
    if (countdownLabel && runningPage()) countdownLabel->setString(countdownText(leftSeconds, leftHundredths));
}

// Switches tabs without building anything: for 101 the first tab's "huang" turns opaque and its
// "lv" transparent, the second tab gets the reverse, and only the first layer is visible. The type
// is stored even when no page is open; startGame reads it to choose the game.
void RankScene::setRank(int type) {
    currentType = type;
    Node* page = runningPage();
    Node* layout = page ? page->getChildByName("backcsb") : nullptr;
    Node* tabs = layout ? pages::seek(layout, "node") : nullptr;
    for (int tab = 0; tab < 2; ++tab) {
        const bool on = type - rankboard::kFirst == tab;
        if (Node* t = tabs ? tabs->getChildByName(kTabNames[tab]) : nullptr) {
            if (Node* lv = pages::seek(t, "lv")) lv->setOpacity(on ? 0 : 255);
            if (Node* huang = pages::seek(t, "huang")) huang->setOpacity(on ? 255 : 0);
        }
        if (Node* layer = page ? page->getChildByName(kTabLayers[tab]) : nullptr) layer->setVisible(on);
    }
}

// Returns the view at once with an empty container; the rows follow over the next frames. The row
// count is fixed here, at most 50, and sets the height and the positions, so a board refilled
// later doesn't change the layout.
Node* RankScene::rankList(int tab) {
    const int b = rankboard::kFirst + tab;
    if (!rankboard::valid(b)) return nullptr;
    const int n = static_cast<int>(std::min<std::size_t>(board(b).size(), kListedRows));
    engine::LayerColor* container = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    engine::ext::ScrollView* view = engine::ext::ScrollView::create(engine::Size(506, 390), container);
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(Vec2(0.5f, 0));
    // A list built again starts with no avatar on screen: late avatars may land in any row.
    iconShown[tab].clear();
    selfIconShown[tab] = false;
    view->setContentSize(engine::Size(506, n * kRowPitch + 13));
    view->setDirection(engine::ext::ScrollView::Direction::VERTICAL);
    view->setTouchEnabled(true);
    view->setBounceable(false);
    // Shows the top of the list first: the offset is the view height minus the content height, 390
    // - (n * 103 + 13). With 50 rows it is -4773; with 3 rows it is 68, which puts the short list
    // at the top of the view.
    view->setContentOffset(Vec2(0, 377 - n * kRowPitch));
    // Five rows a frame, from the next frame on, in board order.
    auto built = std::make_shared<int>(0);
    // The counter is shared because it must last from frame to frame, and copies of the callback
    // have to count together.
    view->schedule(
        [this, view, container, b, n, built](float) {
            for (int step = 0; step < 5 && *built < n; ++step) {
                // The count goes up before the length check, so places that no longer have a row
                // are still passed and the timer reaches its end.
                const int k = (*built)++;
                const std::vector<InfoData>& rows = board(b);
                if (static_cast<std::size_t>(k) >= rows.size()) continue;   // the board was refilled shorter
                std::vector<bool>& bits = iconShown[b - rankboard::kFirst];
                if (bits.size() <= static_cast<std::size_t>(k)) bits.resize(k + 1, false);
                // A row's number, tag and position are its place in the list: after the sort
                // that is its rank, and a board refilled since the sort (rows still carrying the
                // server's numbers) is numbered the same way.
                InfoData row = rows[k];
                row.rank = k + 1;
                Node* node = rankBanner(row, kListRow, b);
                // The tag is the place counted from 1; imgUpdate finds the row node by it when an
                // avatar comes late.
                container->addChild(node, 1, k + 1);
                // Heights count from the bottom, so the first row gets the largest: with 50 rows
                // it sits at 49.5 * 103 + 3 = 5101.5 and the last one at 54.5. The x of 253 is
                // half the row's width.
                node->setPosition(Vec2(253, (n - (k + 1) + 0.5f) * kRowPitch + 3));
                // A row drawn with the default picture stays unmarked, which lets imgUpdate
                // replace it once the real one is there.
                if (row.icon) bits[k] = true;
            }
            if (*built >= n) view->unschedule("rows");
        },
        0.0f, "rows");
    return view;
}

// Draws one row for either use: the kind decides the background, the colours and what stands at
// the right end. The anchor is in the middle, so callers place the row by its centre. The names
// "touxiang" and "liqu" given to children here are how putAvatar and claim find them again.
Node* RankScene::rankBanner(const InfoData& row, int kind, int type) {
    Node* node = Node::create();
    node->setContentSize(engine::Size(506, 95));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    const bool own = kind == kOwnRow;
    if (Node* back = addSprite(node, "animation/Rank/ui_phb_02.png", Vec2(253, 47.5f))) {
        if (!own) {
            back->setOpacity(0);
            addSprite(back, "animation/Rank/line.png", Vec2(236, 5));
        }
    }
    char picture[64];
    // A score of 0 takes the "weidenglu" badge whatever the rank. Otherwise ranks 1 to 3 have a
    // picture and the rest a plain number.
    if (row.score == 0) {
        if (Node* badge = addSprite(node, "animation/Rank/weidenglu.png", Vec2(48, 51)))
            if (row.rank < 1 || row.rank > 3) badge->setScale(0.6f);
    } else if (row.rank >= 1 && row.rank <= 3) {
        std::snprintf(picture, sizeof picture, "animation/Rank/%d.png", row.rank);
        addSprite(node, picture, Vec2(48, 51));
    } else {
        addLabel(node, std::to_string(row.rank), 24, Color3B(81, 51, 36), Vec2(48, 49), "rank");
    }
    // Without a picture of its own the row gets pic2 if it is the player's, in the list as well,
    // and pic1 if it is not.
    if (Node* face = getTouXiang(row.icon ? row.icon : getIcon(own || row.isSelf ? 2 : 1))) {
        face->setPosition(Vec2(133, 45));
        node->addChild(face, 1, "touxiang");
    }
    const Color3B nameColour = own ? Color3B(148, 61, 54) : row.rank < 4 ? Color3B(103, 78, 62) : Color3B(119, 63, 15);
    addLabel(node, shownName(row.name), 25, nameColour, Vec2(260, 64), "name");
    addLabel(node, std::to_string(row.score), 24, own ? Color3B(148, 61, 54) : Color3B(68, 112, 60), Vec2(260, 30),
             "score");
    // The right end holds one of three things: the claim button on the own row while a reward is
    // open, a prize picture on listed rows 1 to 3 with a score, or else the total.
    if (own && NetWork::getInstance()->reward(type)._reward) {
        // The callback keeps the row node, which is the button's parent and so is there whenever
        // the button can be tapped.
        ktMenu* claimButton = ktMenu::createWithImage2("animation/Rank/liqu.png", [this, node, type] { claim(node, type); }, true);
        if (claimButton) {
            claimButton->setPosition(Vec2(428, 45));
            node->addChild(claimButton, 1, "liqu");
        }
    } else if (!own && row.rank >= 1 && row.rank < 4 && row.score != 0) {
        std::snprintf(picture, sizeof picture, "animation/Rank/huafei%d.png", row.rank);
        addSprite(node, picture, Vec2(428, 49));
    } else {
        addLabel(node, row.total, 22, Color3B(229, 164, 87), Vec2(428, 49), "total");
    }
    return node;
}

// The picture is named "pic" so that putAvatar can swap it and leave the frame alone.
Node* RankScene::getTouXiang(engine::Texture* texture) {
    Node* node = Node::create();
    if (Node* frame = addSprite(node, "animation/Rank/pic3.png", Vec2(0, 3))) frame->setScale(0.85f);
    if (engine::Sprite* pic = engine::Sprite::createWithTexture(texture)) node->addChild(pic, 1, "pic");
    return node;
}

void RankScene::claim(Node* ownRow, int type) {
    NetWork* net = NetWork::getInstance();
    // This has to stay a reference: clearing _reward below must reach the stored reward, or the
    // next row drawn would offer the button again.
    RankReward& reward = net->reward(type);
    GameData* data = GameData::getInstance();
    const int index = type - rankboard::kFirst;
    // A period is paid once, with the count of its first tier: the server sends tiers only to
    // the players it rewards. The reply's tiers are bounded (NetWork::kMaxTierCount); the credit
    // still stops at the largest balance instead of wrapping.
    if (reward._reward && !reward._reward_info.empty()) {
        // Only the first tier counts: with first counts of 30 and then 20, the player is credited
        // 30.
        const int count = reward._reward_info.front().second;
        data->creditDiamonds(count);
        PayScene::getInstance()->dailyClickTip(count, 2, -1, -1);
    }
    ownRow->removeChildByName("liqu");
    reward._reward = false;
    // The save comes last, so that the new balance and the claimed mark are written together.
    data->rankRewardTopDt[index] = data->rankTopDt[index];
    data->dataSave();
}

// The game type is set before the scene is created. A tab type other than 101 or 102 returns
// without changing the scene, and if no scene can be created the page stays open.
void RankScene::startGame() {
    GameData* data = GameData::getInstance();
    data->gameStartTime = platform::clock::wallSeconds();
    if (currentType == rankboard::kStart) {
        data->gameType = GameData::kStart;
    } else if (currentType == rankboard::kTetris) {
        // The host hands type 5 to the 10x20 game's own scene.
        data->gameType = GameData::kTetris;
    } else {
        return;
    }
    if (engine::Scene* scene = GameScene::createScene())
        engine::Director::getInstance()->replaceScene(scene);
    else
        engine::log("RankScene: game type %d is not in this build", data->gameType);
}

// Runs once a second and puts in avatars that arrived after their rows were drawn. Boards without
// rows or without a built list are skipped.
void RankScene::imgUpdate() {
    Node* page = runningPage();
    if (!page) return;
    for (int index = 0; index < rankboard::kCount; ++index) {
        const std::vector<InfoData>& rows = boards[index];
        Node* tabLayer = page->getChildByName(kTabLayers[index]);
        auto* list = tabLayer ? dynamic_cast<engine::ext::ScrollView*>(tabLayer->getChildByName("sview")) : nullptr;
        if (rows.empty() || !list) continue;
        std::vector<bool>& bits = iconShown[index];
        const std::size_t n = std::min<std::size_t>(rows.size(), kListedRows);
        for (std::size_t k = 0; k < n; ++k) {
            // Skips rows with no picture yet, rows that rankList has not built, and rows already
            // done; the mark makes each place change once per built list.
            if (!rows[k].icon || k >= bits.size() || bits[k]) continue;
            // Board place 0 is the node with tag 1, as set in rankList.
            if (Node* rowNode = list->getContainer()->getChildByTag(static_cast<int>(k) + 1)) {
                bits[k] = true;
                putAvatar(rowNode, rows[k].icon);
            }
        }
        for (const InfoData& row : rows) {
            if (!row.isSelf) continue;
            if (row.rank > kListedRows && row.icon && !selfIconShown[index]) {
                if (Node* own = tabLayer->getChildByName("ziji")) {
                    selfIconShown[index] = true;
                    putAvatar(own, row.icon);
                }
            }
            // Only the first own row counts, the same one that getUserData returns for the row
            // drawn below the list.
            break;
        }
    }
}

// A shorter row than rankBanner's: no score, total or button, and no number for ranks past 3. The
// kind also serves as the number of the default avatar, so kind 1 falls back to pic1 and kind 2 to
// pic2.
Node* RankScene::rankBanner2(const InfoData& row, int kind) {
    Node* node = Node::create();
    node->setContentSize(engine::Size(365, 100));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    addSprite(node, kind == 1 ? "animation/Rank/paiminglan.png" : "animation/Rank/paiminglv.png", Vec2(182.5f, 50));
    if (row.rank >= 1 && row.rank <= 3) {
        char picture[64];
        std::snprintf(picture, sizeof picture, "animation/Rank/%d.png", row.rank);
        addSprite(node, picture, Vec2(42, 50));
    }
    if (Node* face = getTouXiang(row.icon ? row.icon : getIcon(kind))) {
        face->setPosition(Vec2(115, 50));
        node->addChild(face, 0, "touxiang");
    }
    const Color3B colour = kind == 2 ? Color3B(148, 61, 54) : row.rank > 3 ? Color3B(119, 63, 15) : Color3B(103, 78, 62);
    // The left anchor makes names of different lengths start at the same x of 180.
    if (engine::Label* name = addLabel(node, shownName(row.name), 25, colour, Vec2(180, 70), "name"))
        name->setAnchorPoint(Vec2(0, 0.5f));
    return node;
}

// Does nothing with its time step; the countdown is moved by countdownTick, which rankMainPage
// schedules.
void RankScene::timeUpdate(float) {}
