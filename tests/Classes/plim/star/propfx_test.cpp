// What the props do to the board: the bomb's square and path, the paint's picker and payment at
// the pick, the shuffle's bounds and the lightning's timing; and the sweep's duration.
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "platform/engine/AudioEngine.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Board;
using startest::Cell;
using startest::rows;
using startest::Star;

// Fixture for props on boards laid out cell by cell. playOn() saves the board, starts the game
// from that save and then sets 100 diamonds and no props, so a prop is paid in diamonds; the tests
// tap a prop button and, where the prop needs one, a cell, then compare colours and nodes after
// the effect's time.
class StarEffects : public Star {
protected:
    void SetUp() override {
        Star::SetUp();
        device.assets.write("animation/tupian/skill2_kuang.png", gbtest::pngHeader(300, 100));
    }
    void playOn(const Board& board, int giftKey = -1) {
        save(board, 1, 0, 100000, 0, giftKey);
        ASSERT_NE(play(), nullptr);
        GameData* data = GameData::getInstance();
        recordsetup::setDiamonds(data, 100);
        for (int i = 0; i < 4; ++i) recordsetup::setProps(data, i, 0);
        data->clearLimitPropNum();
    }
    engine::Node* picker() const { return game->getChildByName("paintpicker"); }
};

TEST_F(StarEffects, TheBombClearsTheNonEmptyCellsOfItsSquareInsideTheBoard) {
    // Keys are column * 10 + row, and the last string given to rows() is row 0. At the corner (0,
    // 0) the 3 by 3 square shrinks to keys 0, 1, 10 and 11. In the second board key 30 goes and 50
    // stays, being two columns away.
    const struct {
        Board board;
        Cell at;
        std::vector<int> cleared, kept;
    } cases[] = {
        {startest::checker(), {0, 0}, {0, 1, 10, 11}, {2, 20, 22, 12, 21}},
        {rows({"...1.2...."}), {3, 0}, {30}, {50}},
    };
    for (const auto& c : cases) {
        playOn(c.board);
        gbtest::tap(buttonAt(1));
        tapCell(c.at.column, c.at.row);
        // The blast comes at 0.7 + 0.1 = 0.8 s. At 0.9 s the columns have not fallen yet; later,
        // cells from above would fill keys 0 and 10, and the zero colours expected here would be
        // gone.
        gbtest::seconds(0.9);   // flight 0.7 s and the blast 0.1 s later
        for (int key : c.cleared) EXPECT_EQ(game->colourAt(key), 0) << key;
        for (int key : c.kept) EXPECT_NE(game->colourAt(key), 0) << key;
        EXPECT_TRUE(nodesMatchMap());
    }
}

TEST_F(StarEffects, TheBombsPathBendsTowardTheHalfOfItsTarget) {
    // Columns 4 and 5 lie on the two sides of the middle, so the smallest step across it must flip
    // the bend.
    for (int column : {4, 5}) {
        playOn(startest::checker());
        const float sx = buttonAt(1).x;
        gbtest::tap(buttonAt(1));
        tapCell(column, 0);
        gbtest::seconds(0.35);
        engine::Node* bomb = nullptr;
        for (engine::Node* n : game->getChildren())
            if (n->getLocalZOrder() == 99) bomb = n;
        ASSERT_NE(bomb, nullptr);
        if (column == 4) EXPECT_LT(bomb->getPosition().x, sx) << "left half: bends left";
        else EXPECT_GT(bomb->getPosition().x, sx) << "right half: bends right";
    }
}

TEST_F(StarEffects, ThePaintPickerSkipsTheOwnColourAndKeepsItsFrameOnScreen) {
    // Column 4 has its centre at 4.5 * 64 = 288 on a board 640 wide, and the frame sits there.
    // Columns 0 and 9 have theirs at 32 and 608, so the frame is held at 180 and 472 instead.
    const struct {
        int column;
        float frameX;
    } cases[] = {{0, 180.f}, {9, 640.f - 168.f}, {4, 288.f}};
    for (const auto& c : cases) {
        Board b = startest::checker();
        b[c.column * 10] = 3;
        playOn(b);
        gbtest::tap(buttonAt(2));
        tapCell(c.column, 0);
        ASSERT_NE(picker(), nullptr);
        EXPECT_NEAR(picker()->getChildByName("frame")->getPositionX(), c.frameX, 0.01) << c.column;
        EXPECT_EQ(picker()->getChildByName("colour3"), nullptr);
        const float x0 = picker()->getChildByName("colour1")->getPositionX();
        const char* names[] = {"colour2", "colour4", "colour5"};
        // Colours 1, 2, 4 and 5 stand 76 apart without a gap for the missing 3: the offsets from
        // colour1 are 76, 152 and 228.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(picker()->getChildByName(names[i])->getPositionX() - x0, 76.f * (i + 1), 0.01) << c.column;
        game->paintCancel(Cell{c.column, 0});
        EXPECT_EQ(picker(), nullptr);
        EXPECT_EQ(GameData::getInstance()->diamonds(), 100) << "cancel costs nothing";
        EXPECT_EQ(game->selectedProp(), 0);
        EXPECT_EQ(game->board()->getChildByTag(c.column * 10)->getLocalZOrder(), StartManage::kCellZ);
    }
}

TEST_F(StarEffects, ThePaintIsPaidAtThePickAgainstTheBalanceOfThatMoment) {
    // The paint costs 10 diamonds. The cell is chosen with 10 in hand, then the balance is set
    // again under the open picker: 10 pays and ends at 0, while 5 is refused and leaves colour,
    // gift and diamonds as they were.
    for (int balanceAtPick : {10, 5}) {
        Board b = startest::checker();
        b[40] = 3;
        playOn(b, 40);
        recordsetup::setDiamonds(GameData::getInstance(), 10);
        gbtest::tap(buttonAt(2));
        tapCell(4, 0);
        ASSERT_NE(picker(), nullptr);
        recordsetup::setDiamonds(GameData::getInstance(), balanceAtPick);   // spent elsewhere while the picker was open
        game->paintPick(Cell{4, 0}, 5);
        gbtest::seconds(1.1);
        EXPECT_EQ(picker(), nullptr);
        if (balanceAtPick == 10) {
            EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
            EXPECT_EQ(game->colourAt(40), 5);
            EXPECT_EQ(game->limitPropCellKey(), -1) << "painting the gift cell loses the gift";
        } else {
            EXPECT_EQ(GameData::getInstance()->diamonds(), 5) << "never below zero";
            EXPECT_EQ(game->colourAt(40), 3);
            EXPECT_EQ(game->limitPropCellKey(), 40);
        }
        EXPECT_TRUE(nodesMatchMap());
    }
}

TEST_F(StarEffects, TheShuffleKeepsEmptiesAndTheMarkEndsWithAGroupAndLeavesALoneBoardAlone) {
    Board b = startest::checker();
    b[55] = 0;
    b[99] = 0;
    playOn(b, 23);
    gbtest::tap(buttonAt(3));
    gbtest::seconds(4.0);
    EXPECT_EQ(game->colourAt(55), 0);
    EXPECT_EQ(game->colourAt(99), 0);
    EXPECT_TRUE(game->chessCanEliminate());
    EXPECT_TRUE(nodesMatchMap());
    ASSERT_NE(game->board()->getChildByTag(23), nullptr);
    ASSERT_NE(game->board()->getChildByTag(24), nullptr);
    // Cell 24 carries no mark, so one child more on 23 is the gift picture. Comparing the two
    // counts keeps the check independent of how many children a plain cell has.
    EXPECT_EQ(game->board()->getChildByTag(23)->getChildrenCount(),
              game->board()->getChildByTag(24)->getChildrenCount() + 1)
        << "the gift mark stays on its cell";
    EXPECT_EQ(game->limitPropCellKey(), 23);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);

    // No two cells touch: no colouring can make a group, so the board stays as it is.
    const Board lone = rows({"1.1.1.1.1.", ".2.2.2.2.2"});
    playOn(lone);
    gbtest::tap(buttonAt(3));
    gbtest::seconds(2.0);
    for (int key = 0; key < 100; ++key) EXPECT_EQ(game->colourAt(key), lone[key]) << key;
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
}

TEST_F(StarEffects, TheLightningRemovesOneCellATenthOfASecondAndSettlesAfterIt) {
    Board b = startest::checker();
    // The one cell of colour 3 makes a chain of length one, so each stage can be timed: still
    // there at 0.05 s, gone at 0.15 s, touches free again at 0.25 s, settled by 0.75 s.
    b[40] = 3;
    playOn(b);
    gbtest::tap(buttonAt(4));
    tapCell(4, 0);
    EXPECT_EQ(game->gameState, BaseManage::BUSY);
    gbtest::seconds(0.05);
    EXPECT_EQ(game->colourAt(40), 3);
    EXPECT_NE(game->getChildByName("paintdimmer"), nullptr) << "touches are swallowed during the chain";
    gbtest::seconds(0.1);
    EXPECT_EQ(game->colourAt(40), 0);
    gbtest::seconds(0.1);
    EXPECT_EQ(game->getChildByName("paintdimmer"), nullptr);
    gbtest::seconds(0.5);
    EXPECT_TRUE(nodesMatchMap());
}

TEST_F(StarEffects, ATwentyCellLightningDrawsALaserFromEachCellToTheNext) {
    device.assets.write("animation/prop_skill_laser.csb", R"({"kind": "node", "root": {"type": "Node",
        "name": "Layer", "children": [{"type": "Sprite", "name": "skill4_red", "image": "cube.png"}]}})");
    Board b = startest::checker();
    for (int key = 0; key < 20; ++key) b[key] = 3;   // columns 0 and 1
    save(b);
    // Stock of prop 4, at index 3, pays for this one; playOn() is not used, since it would set the
    // stock to 0.
    recordsetup::setProps(GameData::getInstance(), 3, 1);
    ASSERT_NE(play(), nullptr);
    std::vector<engine::Vec2> pinks;
    for (int key = 0; key < 20; ++key) pinks.push_back(game->cellCentre(Cell::of(key)));
    gbtest::tap(buttonAt(4));
    tapCell(0, 0);
    std::vector<engine::Vec2> starts;
    for (int frame = 0; frame < 180; ++frame) {
        for (engine::Node* child : game->getChildren()) {
            if (child->getName() != "laser") continue;
            const engine::Vec2 p = child->getPosition();
            bool seen = false;
            // A laser can be seen in several frames, so a start within 0.5 of a known one is taken
            // as the same laser and not counted twice.
            for (const engine::Vec2& q : starts) seen = seen || q.distance(p) < 0.5f;
            if (!seen) starts.push_back(p);
        }
        gbtest::frames(1);
    }
    EXPECT_EQ(starts.size(), 19u) << "one a link of the chain";
    for (const engine::Vec2& p : starts) {
        bool onPink = false;
        for (const engine::Vec2& q : pinks) onPink = onPink || q.distance(p) < 0.5f;
        EXPECT_TRUE(onPink) << p.x << "," << p.y;
    }
    for (int key = 0; key < 100; ++key) EXPECT_NE(game->colourAt(key), 3) << key;
}

TEST_F(StarEffects, TheSweepLastsHalfASecondAndEmptiesTheBoard) {
    playOn(startest::checker());
    StartManage::CellList all;
    for (int key = 0; key < 100; ++key) all.push_back(Cell::of(key));
    // The returned time must not grow with the number of cells: none and a hundred both give 0.5
    // s.
    EXPECT_FLOAT_EQ(game->smallPeopleCollect({}), 0.5f);
    EXPECT_FLOAT_EQ(game->smallPeopleCollect(all), 0.5f);
    gbtest::seconds(0.8);
    for (int key = 0; key < 100; ++key) EXPECT_EQ(game->colourAt(key), 0) << key;
    EXPECT_TRUE(nodesMatchMap());
}

TEST_F(StarEffects, TheMeteorShowerHitsEveryCandidateWhenFewAndScoresNothingForNoHit) {
    const std::vector<std::string> top = {"1212121212", "2121212121", "..........", "..........", "..........",
                                          "..........", "..........", "..........", "..........", ".........."};
    // Three candidates are all hit, and the points are 5 * 3 * 3 + 5 = 50. The second board has
    // cells in rows 8 and 9 alone, so nothing is hit and the score stays 0.
    const struct {
        Board board;
        std::vector<int> hits;
        int points;
    } cases[] = {
        {rows({"1.2.1....."}), {0, 20, 40}, 50},
        {rows(top), {}, 0},   // rows 8 and 9 are never hit
    };
    for (const auto& c : cases) {
        playOn(c.board);
        engine::AudioEngine::getInstance()->clearCalls();
        game->startRain();
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        // Each hit adds 0.3 s to the wait: 3.15 s for three hits, 2.25 s for none.
        gbtest::seconds(1.0 + 0.3 * c.hits.size() + 1.25);
        for (int key : c.hits) EXPECT_EQ(game->colourAt(key), 0) << key;
        EXPECT_EQ(game->mScore, c.points);
        gbtest::seconds(1.0);   // the last decoys
        std::vector<std::string> meteors;
        // The prefix is 10 characters long, so this keeps the two digits after it, in the order
        // the sounds were played.
        for (const std::string& l : engine::AudioEngine::getInstance()->callLines())
            if (l.find("video/lxy_") != std::string::npos) meteors.push_back(l.substr(l.find("video/lxy_") + 10, 2));
        ASSERT_GE(meteors.size(), 3u);
        EXPECT_EQ(meteors[0] + meteors[1] + meteors[2], "020301");
        // Twenty meteors fall besides the hits: 23 sounds for three hits, 20 for none.
        EXPECT_EQ(meteors.size(), 20 + c.hits.size());
    }
}

TEST_F(StarEffects, TheRoundPassedStampFollowsItsAnimationAndEndsSmallAtItsCorner) {
    device.assets.write("animation/tupian/gxgg.png", gbtest::pngHeader(200, 100));
    playOn(startest::checker());
    engine::AudioEngine::getInstance()->clearCalls();
    game->spriteShow("guoguan.png", true);
    // At 0.55 s neither the stamp nor its sound may exist yet, as the animation comes first. After
    // 1.5 s more the stamp has shrunk to 0.3 and rests at the corner.
    gbtest::seconds(0.55);
    EXPECT_EQ(game->getChildByTag(StartManage::kStampTag), nullptr);
    EXPECT_FALSE(startest::played("video/levelup.mp3"));
    gbtest::seconds(1.5);
    engine::Node* stamp = game->getChildByTag(StartManage::kStampTag);
    ASSERT_NE(stamp, nullptr);
    EXPECT_TRUE(startest::played("video/levelup.mp3"));
    EXPECT_NEAR(stamp->getScale(), 0.3f, 1e-4);
    const engine::Vec2 corner = kt::posChange(engine::Vec2(190, 875));
    EXPECT_NEAR(stamp->getPositionX(), corner.x, 0.01);
    EXPECT_NEAR(stamp->getPositionY(), corner.y, 0.01);
    EXPECT_EQ(stamp->getLocalZOrder(), 8);
}

}  // namespace
