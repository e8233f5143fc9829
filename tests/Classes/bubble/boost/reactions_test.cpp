// Special-bubble reactions: the lightning and magic row clears, the lava spread's chain and its
// timings, the zombie group, the three-eye monsters' count and the black hole's pull.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/effects/Armature.h"
#include "tests/Classes/bubble/boost/boost_fixture.h"

namespace {

using boosttest::Boost;

// Opens small boards built for one reaction each and triggers the reaction by calling the layer
// directly, without a shot being fired. The tests then step frames and read the board, the erased
// cells and the falls.
class Specials : public Boost {
protected:
    // Returns null if the level did not open, which the tests assert on. Stopping the layer's
    // actions keeps rows and positions as the file lays them out.
    GameLayer* board(const std::string& file) {
        GameLayer* layer = openLevel(file, 7);
        if (layer) layer->stopAllActions();   // the board stays where it was built
        return layer;
    }
    // Searches the board node's children, not the layer's, because the flashes move with the
    // board.
    static engine::Armature* flash(GameLayer* layer, const std::string& name) {
        for (engine::Node* child : layer->boardNode()->getChildren())
            if (auto* a = dynamic_cast<engine::Armature*>(child); a && a->getArmatureName() == name) return a;
        return nullptr;
    }
    // Cells are stored as float vectors with x as the column and y as the row, so they are cut to
    // integers before comparing.
    static bool holds(const std::vector<engine::Vec2>& cells, int column, int row) {
        for (const engine::Vec2& c : cells)
            if (static_cast<int>(c.x) == column && static_cast<int>(c.y) == row) return true;
        return false;
    }
};

TEST_F(Specials, ALightningRowClearKeepsTheCentreDropsTheBossCellAndScoresEachPlainBubble) {
    GameLayer* layer = board("row-clear.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* centre = at(layer, 3, 3);
    ::Bubble* boss = at(layer, 4, 3);
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->type(), 50);
    // The boss is handed to the fall, which may let go of it, so the test keeps its own reference
    // to read life() afterwards and gives it back at the end.
    boss->retain();
    layer->setComboSteps(2);
    const int score = layer->score();

    layer->Deley_Light_or_magic(3, false);
    EXPECT_TRUE(layer->allBlack());
    gbtest::frames(2);
    EXPECT_EQ(layer->blackBottomCount(), 1);
    EXPECT_EQ(at(layer, 3, 3), centre);
    EXPECT_EQ(centre->life(), 1);
    // Columns 3 and 4 are left out on purpose: the centre stays on the board, and the boss is
    // checked through its life. Row 2 next to them shows that the clear keeps to its own row.
    for (int column : {0, 1, 2, 5}) EXPECT_EQ(at(layer, column, 3), nullptr) << column;
    for (int column = 0; column < 6; ++column) EXPECT_NE(at(layer, column, 2), nullptr) << column;
    EXPECT_EQ(boss->life(), 0);   // handed to the fall

    gbtest::seconds(1.3);
    EXPECT_EQ(layer->blackBottomCount(), 0);
    gbtest::seconds(1);
    // Four plain bubbles, in columns 0, 1, 2 and 5, score 15 each with the combo at 2, so 60 in
    // all; the centre and the boss add nothing.
    EXPECT_EQ(layer->score() - score, 4 * (2 * 5 + 5));
    boss->release();
}

TEST_F(Specials, RowFlashesLieOnTheBoardAlongTheirRow) {
    const struct {
        bool magic;
        const char* armature;
        int z;
        int movement;
    } flashes[] = {{false, "SDQ_SJ_Effect", 3, 0}, {true, "MFQ_Effect", 2, 1}};
    GameLayer* layer = board("row-clear.csv");
    ASSERT_NE(layer, nullptr);
    const float pitch = W() / 11 - 7;
    for (const auto& f : flashes) {
        // Both flashes go onto the same layer. They have different armature names, so the second
        // lookup cannot pick up the first flash.
        layer->clearOneFloor(5, f.magic);   // an empty row still flashes
        engine::Armature* a = flash(layer, f.armature);
        ASSERT_NE(a, nullptr) << f.armature;
        EXPECT_EQ(a->getLocalZOrder(), f.z);
        EXPECT_EQ(a->getAnimation()->getCurrentMovementID(),
                  a->getDesc().movements[static_cast<std::size_t>(f.movement)].name);
        EXPECT_FLOAT_EQ(a->getPositionX(), W() / 2);
        // The 6 is row 5 plus one: the flash is placed up from the row's lower edge by half its
        // own height.
        EXPECT_FLOAT_EQ(a->getPositionY(), a->getContentSize().height / 2 - 6 * pitch);
    }
}

// The logic runs at once and the visuals follow: types and erased cells are settled when
// check_lavapop() returns, while the effect appears on one bubble after another and the fall comes
// last.
TEST_F(Specials, ALavaShotTakesUpToThreeBubblesOneByOneAndTheChainFallsTogether) {
    const struct {
        const char* file;
        std::vector<std::pair<int, int>> taken;   // in the order they turn
        float fallsAfter;
    } spreads[] = {{"lava-chain.csv", {{0, 1}, {1, 0}}, 0.2f},
                   {"lava-region.csv", {{0, 1}, {1, 0}, {1, 1}}, 0.9f}};
    for (const auto& s : spreads) {
        SCOPED_TRACE(s.file);
        GameLayer* layer = board(s.file);
        ASSERT_NE(layer, nullptr);
        ::Bubble* shot = at(layer, 0, 0);
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->type(), 5);
        // The chain begins with the shot itself and then lists the taken bubbles in the order they
        // turn, as lavaChain() must report them.
        std::vector<::Bubble*> chain{shot};
        for (auto [c, r] : s.taken) chain.push_back(at(layer, c, r));
        std::vector<::Bubble*> untouched;
        for (const auto& entry : layer->board())
            if (entry.second->type() != 49 && std::find(chain.begin(), chain.end(), entry.second) == chain.end())
                untouched.push_back(entry.second);
        std::vector<int> kinds;
        // Kept index by index beside `untouched`, so that a bubble wrongly turned to lava is
        // noticed by its changed type.
        for (::Bubble* b : untouched) kinds.push_back(b->type());

        layer->startLavaChain(shot);
        layer->check_lavapop();
        EXPECT_EQ(layer->lavaChain(), chain);
        for (::Bubble* b : chain) EXPECT_EQ(b->type(), 5);
        for (std::size_t i = 0; i < untouched.size(); ++i) EXPECT_EQ(untouched[i]->type(), kinds[i]);
        for (std::size_t i = 1; i < chain.size(); ++i)
            EXPECT_TRUE(holds(layer->erasedCells(), static_cast<int>(chain[i]->get_m_pos().x),
                              static_cast<int>(chain[i]->get_m_pos().y)));

        // Each taken bubble turns 0.1 s after the one before it; times in frames of 1/60 s.
        int frame = 0;
        // Steps to an absolute time since the chain began, so rounding to frames does not add up
        // over several calls. Times must not go backwards: the difference is passed on as a frame
        // count.
        auto until = [&frame](double seconds) {
            const int target = static_cast<int>(seconds * 60 + 0.5);
            gbtest::frames(target - frame);
            frame = target;
        };
        // Each turn is bracketed: the first bubble has no effect at 0.06 s (frame 4) and has it at
        // 0.13 s (frame 8), when the next one must still be bare.
        for (std::size_t i = 1; i < chain.size(); ++i) {
            until(0.1 * static_cast<double>(i) - 0.04);
            EXPECT_EQ(chain[i]->getChildByName("Ball_HBQ"), nullptr) << i;
            EXPECT_TRUE(layer->pendingFalls().empty()) << i;
            until(0.1 * static_cast<double>(i) + 0.03);
            EXPECT_NE(chain[i]->getChildByName("Ball_HBQ"), nullptr) << i;
            if (i + 1 < chain.size()) {
                EXPECT_EQ(chain[i + 1]->getChildByName("Ball_HBQ"), nullptr) << i;
            }
        }
        // Skipped when that moment has already passed. For lava-chain the loop ends at frame 14,
        // while 0.16 s is frame 10; for lava-region it ends at frame 20 and the check runs at
        // frame 52.
        if (static_cast<int>((s.fallsAfter - 0.04) * 60 + 0.5) > frame) {
            until(s.fallsAfter - 0.04);
            EXPECT_TRUE(layer->pendingFalls().empty());
        }
        until(s.fallsAfter + 0.04);
        // The falls are queued from the last taken bubble back to the shot, the reverse of the
        // order in which they turned.
        EXPECT_EQ(layer->pendingFalls(), std::vector<::Bubble*>(chain.rbegin(), chain.rend()));
        EXPECT_TRUE(layer->lavaChain().empty());
    }
}

TEST_F(Specials, FiveConnectedZombiesDieTogetherFourOnlyGrumble) {
    const struct {
        const char* file;
        int zombies;
        bool die;
    } groups[] = {{"zombies-4.csv", 4, false}, {"zombies-5.csv", 5, true}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.file);
        GameLayer* layer = board(g.file);
        ASSERT_NE(layer, nullptr);
        std::vector<::Bubble*> zombies;
        for (int column = 0; column < g.zombies; ++column) {
            zombies.push_back(at(layer, column, 2));
            ASSERT_NE(zombies.back(), nullptr);
            ASSERT_EQ(zombies.back()->type(), 62);
            // Dying zombies may be let go by the layer, so each is held until its life and marks
            // have been read.
            zombies.back()->retain();
        }
        clearSounds();
        layer->startPopFrom(zombies[0]);   // the newly infected shot
        layer->Check_Zombie();

        // Sound 45 belongs to the group that survives; a dying group must not play it.
        EXPECT_EQ(played(45), g.die ? 0 : 1);
        for (::Bubble* z : zombies) {
            EXPECT_EQ(z->life(), g.die ? 0 : 1);
            EXPECT_EQ(holds(layer->erasedCells(), static_cast<int>(z->get_m_pos().x), 2), g.die);
            // The search marks are cleared whether the group dies or not, since marks left on
            // survivors would upset a later search.
            EXPECT_FALSE(z->canPop());
            EXPECT_FALSE(z->groupVisited());
        }
        // The group is gathered in full even when it is too small to die, so four zombies still
        // give a size of 4.
        EXPECT_EQ(layer->popGroup().size(), static_cast<std::size_t>(g.zombies));
        EXPECT_EQ(at(layer, 5, 2)->life(), 1);   // the plain neighbour is no zombie
        for (::Bubble* z : zombies) z->release();
    }
}

TEST_F(Specials, AThreeEyeMonsterCountsOnlyWhileSeenAndWakesOnItsThirdCount) {
    GameLayer* layer = board("every-kind.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* monster = at(layer, 5, 2);
    ASSERT_NE(monster, nullptr);
    ASSERT_EQ(monster->type(), 57);
    ASSERT_EQ(layer->threeEyes(), std::vector<::Bubble*>{monster});

    // Set to true beforehand, so that the false read below proves the check itself cleared it for
    // a monster out of view.
    monster->setCanSee(true);
    layer->setBottomRow(20);   // row 2 lies above the visible window
    layer->Check_ThreeEye();
    EXPECT_FALSE(monster->canSee());
    EXPECT_EQ(monster->threeEyeHits(), 0);

    // Has to be set again, as the check above cleared it. With the bottom row at 3, row 2 is
    // inside the window and counting starts.
    monster->setCanSee(true);
    layer->setBottomRow(3);
    for (int hits : {1, 2}) {
        layer->Check_ThreeEye();
        EXPECT_EQ(monster->threeEyeHits(), hits);
        EXPECT_EQ(layer->threeEyeSpawnsLeft(), 0);
    }
    layer->Check_ThreeEye();
    // The hits run 1, 2 and then back to 0: the third count is spent on waking, which marks the
    // monster and leaves three spawns to come.
    EXPECT_EQ(monster->threeEyeHits(), 0);
    EXPECT_TRUE(monster->threeEyeMarked());
    EXPECT_EQ(layer->threeEyeSpawnsLeft(), 3);

    // A monster gone from the board leaves the list.
    layer->board().erase(BubbleKey(5, 2));
    // The list is not updated by the erase; the next check drops the monster because its cell is
    // gone.
    layer->Check_ThreeEye();
    EXPECT_TRUE(layer->threeEyes().empty());
}

TEST_F(Specials, ABlackHolePullsItsNeighboursInAndLetsThemGoBack) {
    GameLayer* layer = board("every-kind.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* hole = at(layer, 2, 2);
    ASSERT_NE(hole, nullptr);
    ASSERT_EQ(hole->type(), 54);
    ::Bubble* first = at(layer, 3, 2);    // first ring
    ::Bubble* second = at(layer, 4, 2);   // second ring
    // Taken before the pull starts, as the distances and the way back are both measured against
    // these places.
    const engine::Vec2 centre = hole->getPosition(), p1 = first->getPosition(), p2 = second->getPosition();

    layer->Black_hole(hole->get_m_pos(), centre);
    gbtest::seconds(0.3);
    EXPECT_LT(first->getPosition().distance(centre), p1.distance(centre) - 1);
    EXPECT_LT(second->getPosition().distance(centre), p2.distance(centre) - 1);
    EXPECT_EQ(hole->getPosition(), centre);
    gbtest::seconds(0.4);
    // Compared exactly: after 0.7 s the neighbours must be back on their own places, not just near
    // them, or the board would drift with each pull.
    EXPECT_EQ(first->getPosition(), p1);
    EXPECT_EQ(second->getPosition(), p2);
}

}  // namespace
