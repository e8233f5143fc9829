// The drop search and the open face: what hangs from the anchors stays, what loses its support
// falls, a bat rider falls with its life, a lone root is not listed; the open face is seeded from
// the cells the row below the board really has, stays inside the board and never enters a pocket
// closed in by bubbles.
#include <set>

#include "tests/Classes/bubble/shot/shot_fixture.h"

namespace {

using shottest::key;
using shottest::Shot;

TEST_F(Shot, WhatHangsFromTheAnchorsStaysAndWhatLosesItsSupportFalls) {
    GameLayer* layer = openBoard("chain.csv");
    ASSERT_NE(layer, nullptr);
    for (int r = 0; r <= 7; ++r) ASSERT_NE(at(layer, 5, r), nullptr) << r;
    ::Bubble* rider = at(layer, 5, 7);
    ASSERT_EQ(rider->attribute(), 2);

    layer->check_Drops();
    for (int r = 0; r <= 7; ++r) EXPECT_NE(at(layer, 5, r), nullptr) << r;
    for (const auto& entry : layer->board()) {
        EXPECT_FALSE(entry.second->dropReached());
        EXPECT_FALSE(entry.second->dropAnchor());
    }
    std::set<const ::Bubble*> held(layer->heldUp().begin(), layer->heldUp().end());
    for (int r = 0; r <= 7; ++r) EXPECT_EQ(held.count(at(layer, 5, r)), 1u) << r;

    // Cut below row 2: the rest of the chain falls, the rider keeps its life.
    std::vector<::Bubble*> below;
    for (int r = 4; r <= 7; ++r) below.push_back(at(layer, 5, r));
    at(layer, 5, 3)->removeFromParent();
    layer->board().erase(key(5, 3));
    layer->check_Drops();
    for (int r = 0; r <= 2; ++r) EXPECT_NE(at(layer, 5, r), nullptr) << r;
    for (int r = 4; r <= 7; ++r) EXPECT_EQ(at(layer, 5, r), nullptr) << r;
    for (::Bubble* b : below) EXPECT_EQ(b->life(), b == rider ? 1 : 0);
}

TEST_F(Shot, ARootTouchingNothingStaysOnTheBoardUnlisted) {
    GameLayer* layer = openBoard("lonely-centre.csv");
    ASSERT_NE(layer, nullptr);
    layer->check_Drops();
    ::Bubble* centre = at(layer, 5, 5);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->type(), 51);
    EXPECT_TRUE(layer->heldUp().empty());
    EXPECT_EQ(at(layer, 1, 1), nullptr);   // nothing holds it: it fell
}

TEST_F(Shot, TheOpenFaceIsSeededFromTheCellsOfTheRowBelowTheBoard) {
    struct Case {
        const char* board;
        int cutFrom;       // chain cells from this row down are taken away first
        int bottom;
        std::size_t seeds;
    };
    const Case cases[] = {
        {"chain.csv", 8, 7, 11},
        {"chain.csv", 7, 6, 10},
        {"chain-parity0.csv", 8, 7, 10},   // parity 0: row 8 is short
        {"chain-parity0.csv", 7, 6, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " bottom " + std::to_string(c.bottom));
        GameLayer* layer = openBoard(c.board);
        ASSERT_NE(layer, nullptr);
        for (int r = c.cutFrom; r <= 7; ++r) {
            at(layer, 5, r)->removeFromParent();
            layer->board().erase(key(5, r));
        }
        layer->Check_Side_Vt();
        EXPECT_EQ(layer->bottomRow(), c.bottom);
        std::size_t seeds = 0;
        for (const auto& entry : layer->openFaceCells()) {
            const engine::Vec2 cell(static_cast<float>(entry.first.first), static_cast<float>(entry.first.second));
            EXPECT_FALSE(Algorithm::Check_is_outWorld(cell)) << entry.first.first << "," << entry.first.second;
            EXPECT_LE(entry.first.second, c.bottom + 1);
            if (entry.first.second == c.bottom + 1) ++seeds;
        }
        EXPECT_EQ(seeds, c.seeds);
        // The whole chain faces the open region, and so do the anchors above the empty columns.
        std::set<const ::Bubble*> face(layer->openFace().begin(), layer->openFace().end());
        for (int r = 0; r < c.cutFrom; ++r) EXPECT_EQ(face.count(at(layer, 5, r)), 1u) << r;
        EXPECT_EQ(face.count(at(layer, 0, -1)), 1u);
        for (const ::Bubble* b : layer->openFace()) EXPECT_TRUE(b->onOpenFace());
    }
}

TEST_F(Shot, AMissingAnchorDoesNotLetTheOpenFaceRunAbove) {
    GameLayer* layer = openBoard("chain.csv");
    ASSERT_NE(layer, nullptr);
    at(layer, 0, -1)->removeFromParent();
    layer->board().erase(key(0, -1));
    layer->Check_Side_Vt();
    for (const auto& entry : layer->openFaceCells()) EXPECT_GE(entry.first.second, 0);
    EXPECT_EQ(layer->openFaceCells().count(key(0, -1)), 0u);
}

TEST_F(Shot, APocketClosedInByBubblesIsNotOpenFace) {
    GameLayer* layer = openBoard("pocket.csv");
    ASSERT_NE(layer, nullptr);
    layer->Check_Side_Vt();
    EXPECT_EQ(layer->openFaceCells().count(key(5, 1)), 0u);
    std::set<BubbleKey> face;
    for (const ::Bubble* b : layer->openFace())
        face.insert(key(static_cast<int>(b->get_m_pos().x), static_cast<int>(b->get_m_pos().y)));
    // Only the lowest row faces the open region; the bubbles around the pocket do not.
    std::set<BubbleKey> lowest;
    for (int c = 0; c < 10; ++c) lowest.insert(key(c, 3));
    EXPECT_EQ(face, lowest);
}

TEST_F(Shot, TheNeighboursOfAHitBossCellStayDuringARainbowOrMagicShot) {
    for (int front : {6, 8, 2}) {
        SCOPED_TRACE(front);
        GameLayer* layer = openBoard("pair.csv");
        ASSERT_NE(layer, nullptr);
        layer->shotQueue().front()->change_type(front);
        ::Bubble* boss = ::Bubble::create(Ball_Data(50, 0, 5, 1));
        layer->boardNode()->addChild(boss);
        layer->board()[key(5, 1)] = boss;
        ::Bubble* left = at(layer, 4, 0);   // not around (5, 1)
        ::Bubble* up = at(layer, 5, 0);     // its upper left
        ASSERT_NE(left, nullptr);
        layer->drop_round(boss);
        const bool knocked = front == 2;
        EXPECT_EQ(up->life() == 0, knocked);
        EXPECT_EQ(left->life(), 1);
        EXPECT_EQ(layer->erasedCells().size(), knocked ? 1u : 0u);
        EXPECT_EQ(boss->life(), 1);
    }
}

}  // namespace
