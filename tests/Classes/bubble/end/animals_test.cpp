// Trapped animals: cages of 1, 3 and 7 cells on a save-mode level, freed when a cell is popped or
// cut loose.
#include "tests/Classes/bubble/end/end_fixture.h"

#include <algorithm>

namespace {

using endtest::End;

// Size of the group that holds the cell. The answer 0 means no group has it and cannot be mistaken
// for a real size, as a group that holds the cell has at least one.
std::size_t sizeOfGroupWith(GameLayer* layer, ::Bubble* cell) {
    for (const auto& g : layer->animalGroups())
        if (std::find(g.begin(), g.end(), cell) != g.end()) return g.size();
    return 0;
}

TEST_F(End, SaveLevelBuildsOneCageForEachGroupOfOneThreeAndSeven) {
    GameLayer* layer = openPlaying("save.csv");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->animalGroups().size(), 3u);
    ASSERT_EQ(layer->animalCages().size(), 3u);
    // Every cage cell has been sorted into a group by now, so the list they were collected in is
    // empty.
    EXPECT_TRUE(layer->animalCells().empty());
    EXPECT_EQ(sizeOfGroupWith(layer, at(layer, 1, 1)), 3u);
    EXPECT_EQ(sizeOfGroupWith(layer, at(layer, 9, 1)), 1u);
    EXPECT_EQ(sizeOfGroupWith(layer, at(layer, 5, 3)), 7u);

    // Half a cell, the offset used below, is about 32.7 units on a 720-wide screen.
    const float c = W() / 11;
    struct Case {
        int column, row;   // a cell of the group
        const char* armature;
        float scale;
        engine::Vec2 offset;   // from the reference cell
        engine::Vec2 reference;
    };
    // A cage stands at its reference cell plus the offset. The three-cell cage is moved half a
    // cell left and up from (1, 1). The seven-cell cage starts from (6, 4), not from the probed
    // cell (5, 3), and sits 30 units higher still, about 62.7 above that cell.
    const Case cases[] = {
        {9, 1, "qingwa_kun", 1.0f, engine::Vec2(0, 0), engine::Vec2(9, 1)},
        {1, 1, "bianse_long_kun", 1.2f, engine::Vec2(-c / 2, c / 2), engine::Vec2(1, 1)},
        {5, 3, "shongshu_kun", 1.2f, engine::Vec2(-c / 2, c / 2 + 30), engine::Vec2(6, 4)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.armature);
        engine::Sprite* cage = nullptr;
        // Groups and cages are parallel lists, so the index of a group is also the index of its
        // cage. Code that removes one has to remove the other.
        for (std::size_t i = 0; i < layer->animalGroups().size(); ++i) {
            const auto& g = layer->animalGroups()[i];
            if (std::find(g.begin(), g.end(), at(layer, k.column, k.row)) != g.end()) cage = layer->animalCages()[i];
        }
        ASSERT_NE(cage, nullptr);
        EXPECT_EQ(cage->getParent(), layer->boardNode());
        EXPECT_FLOAT_EQ(cage->getScale(), k.scale);
        const engine::Vec2 expected = Algorithm::Enter_pos_Back_pos(k.reference) + k.offset;
        EXPECT_NEAR(cage->getPositionX(), expected.x, 0.01);
        EXPECT_NEAR(cage->getPositionY(), expected.y, 0.01);
        EXPECT_NE(cage->getChildByName(k.armature), nullptr);
    }
    // Building the cages must not count as freeing anything.
    EXPECT_EQ(layer->targetProgress(), 0);
}

TEST_F(End, CuttingOneCellOfTheSevenCellCageFreesTheWholeAnimal) {
    GameLayer* layer = openPlaying("save.csv");
    ASSERT_NE(layer, nullptr);
    std::size_t g = 0;
    while (g < layer->animalGroups().size() && layer->animalGroups()[g].size() != 7) ++g;
    // If no group has seven cells, g equals the size of the list, and this stops the test before
    // it reads past the end.
    ASSERT_LT(g, layer->animalGroups().size());
    engine::Sprite* cage = layer->animalCages()[g];
    // A copy, because the check below removes the group from the layer's list while the test still
    // needs its seven cells.
    const std::vector<::Bubble*> seven = layer->animalGroups()[g];

    // A fireball burns one cell of the cage: it is handed over as cut loose.
    layer->dropBall(at(layer, 4, 3));
    // The end of the shot picks up the handed-over cell, finds its group and drops all seven
    // cells, though only one was hit.
    layer->End_shoot_check();

    EXPECT_EQ(layer->animalGroups().size(), 2u);
    EXPECT_EQ(layer->animalCages().size(), 2u);
    EXPECT_TRUE(layer->handedAnimalCells().empty());
    for (::Bubble* b : seven) {
        EXPECT_TRUE(b->animalDropped());
        // A bubble keeps its column and row after leaving the board, so its old place can still be
        // looked up and must be empty.
        EXPECT_EQ(at(layer, static_cast<int>(b->get_m_pos().x), static_cast<int>(b->get_m_pos().y)), nullptr)
            << "left the board";
    }
    // Seven cells at five a frame need two frames. The third is spare.
    gbtest::frames(3);   // at most five a frame go into the physics world
    for (::Bubble* b : seven)
        EXPECT_NE(std::find(layer->physics()->falling().begin(), layer->physics()->falling().end(), b),
                  layer->physics()->falling().end());

    gbtest::seconds(0.2);
    EXPECT_EQ(cage->getParent(), nullptr) << "the cage leaves when the freed picture appears";
    // The target does not move yet. It counts the animal only later, after its freed picture has
    // been showing for a while.
    EXPECT_EQ(layer->targetProgress(), 0);
    gbtest::seconds(1.0);
    EXPECT_EQ(layer->targetProgress(), 1);
}

TEST_F(End, FreeingCountsOncePerAnimal) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> handed;   // cells handed over by pops and cuts, in order
        std::size_t left;
    };
    // The number left is 3 minus the different animals hit. Cells (1, 0) and (5, 2) belong to two
    // cages, which leaves 1. The same cell twice, or two cells of one cage, free a single animal
    // and leave 2.
    const Case cases[] = {
        {"two animals in one shot", {{1, 0}, {5, 2}}, 1},
        {"a cell popped and cut loose", {{1, 1}, {1, 1}}, 2},
        {"two cells of one cage", {{1, 0}, {2, 0}}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case opens the level afresh, so it starts with all three cages.
        GameLayer* layer = openPlaying("save.csv");
        ASSERT_NE(layer, nullptr);
        // All cells are handed over before the check runs, so it sees the repeated ones together,
        // as after a shot that both pops and cuts.
        for (const auto& cell : k.handed) layer->handAnimalCell(at(layer, cell.first, cell.second));
        // Earlier cases have already played this sound, so only the difference is compared: one
        // sound for each freed animal.
        const int sounds = soundCalls(65);
        layer->check_animal_drop();
        EXPECT_EQ(layer->animalGroups().size(), k.left);
        EXPECT_EQ(layer->animalCages().size(), k.left);
        EXPECT_EQ(soundCalls(65) - sounds, static_cast<int>(3 - k.left)) << "one freed picture each";
        gbtest::seconds(1.5);
        EXPECT_EQ(layer->targetProgress(), static_cast<int>(3 - k.left));
    }
}

TEST_F(End, CageCellsOfNoAnimalAreDiscarded) {
    GameLayer* layer = openPlaying("save.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* stray = place(layer, 53, 0, 6);   // not part of any group
    layer->handAnimalCell(stray);
    layer->check_animal_drop();
    // The stray cell is taken off the list although it freed nothing. Otherwise it would still be
    // waiting there at the next check.
    EXPECT_TRUE(layer->handedAnimalCells().empty());
    EXPECT_EQ(layer->animalGroups().size(), 3u);
}

// A group of another size than 1, 3 or 7 shows a one-cell animal's cage and is freed like one.
TEST_F(End, GroupOfAnotherSizeIsCagedAndFreedLikeOneCell) {
    std::string csv = endtest::levelFile("save.csv");
    // Each line gives type, column and row first. The two 53 cells form the group at (0, 6) and
    // (1, 6), and the plain cells at (0, 5) and (0, 4) above hold it up.
    csv += "53,0,6,0\n53,1,6,0\n1,0,5,0\n1,0,4,0\n";   // a two-cell group hanging on its own column
    installLevel(31, csv);
    data()->setCurrLevel(31);
    GameLayer* layer = open(31);
    ASSERT_NE(layer, nullptr);
    layer->stopAllActions();
    ASSERT_EQ(layer->animalGroups().size(), layer->animalCages().size());
    // The size of the list stands for "not found", which the assertion after the loop catches.
    std::size_t two = layer->animalGroups().size();
    for (std::size_t i = 0; i < layer->animalGroups().size(); ++i)
        if (layer->animalGroups()[i].size() == 2) two = i;
    ASSERT_LT(two, layer->animalGroups().size());
    engine::Sprite* cage = layer->animalCages()[two];
    EXPECT_NE(cage->getChildByName("qingwa_kun"), nullptr);

    const std::size_t before = layer->animalGroups().size();
    layer->handAnimalCell(at(layer, 0, 6));
    layer->check_animal_drop();
    EXPECT_EQ(layer->animalGroups().size(), before - 1);
    // Both cells are marked although one was handed over. They can still be found on the board,
    // because check_animal_drop was called alone, without the rest of the end of a shot.
    EXPECT_TRUE(at(layer, 0, 6)->animalDropped());
    EXPECT_TRUE(at(layer, 1, 6)->animalDropped());
}

TEST_F(End, HitOnALoneCageCellBumpsInDirectionTwo) {
    GameLayer* layer = openPlaying("save.csv");
    ASSERT_NE(layer, nullptr);
    engine::Sprite* cage = nullptr;
    for (std::size_t i = 0; i < layer->animalGroups().size(); ++i)
        if (layer->animalGroups()[i].size() == 7) cage = layer->animalCages()[i];
    ASSERT_NE(cage, nullptr);
    // The same bump on a node of its own tells where the cage must stand a moment later.
    engine::Node* probe = engine::Node::create();
    layer->boardNode()->addChild(probe);
    probe->setPosition(cage->getPosition());
    // The probe starts at the cage's position and runs the direction 2 bump over the same frames,
    // so the two must agree at each moment if the cage was given the same action.
    probe->runAction(Algorithm::Animal_Hit(2));
    layer->Animal_move(std::vector<::Bubble*>{at(layer, 5, 3)});
    ASSERT_GT(cage->getNumberOfRunningActions(), 0u);
    // Three frames stop in the middle of the bump, where another direction would show as a
    // different position.
    gbtest::frames(3);
    EXPECT_NEAR(cage->getPositionX(), probe->getPositionX(), 0.01);
    EXPECT_NEAR(cage->getPositionY(), probe->getPositionY(), 0.01);
    // The cage must really have left its resting place. Without this check, a bump that moved
    // neither node would pass as well.
    EXPECT_NE(cage->getPosition(), Algorithm::Enter_pos_Back_pos(engine::Vec2(6, 4)) + engine::Vec2(-W() / 22, W() / 22 + 30));

    // A plain cell is no cage: nothing moves.
    const std::size_t running = cage->getNumberOfRunningActions();
    layer->Animal_move(std::vector<::Bubble*>{at(layer, 3, 0)});
    EXPECT_EQ(cage->getNumberOfRunningActions(), running);
}

}  // namespace
