// The play layer's parts meeting in real play: shots fired through the engine's touch dispatch
// summon bats (at the hit point after a pop, from beside the screen after a spent fireball), a
// cut-loose bubble falling through the physics world scores on a hovering bat, and the bubbles a
// special reaction kills leave the board map before their deaths free them.
#include <cmath>
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/Label.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/boost/boost_fixture.h"

namespace {

using engine::Vec2;

std::string board(const std::string& name) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/wire/fixtures/LevelData/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Wire : public boosttest::Boost {
protected:
    // The board as level 20 (its colours are kept as written and it opens no guide), in play
    // with touch on.
    GameLayer* openBoard(const std::string& csv) {
        installLevel(20, csv);
        GameLayer* layer = open(20);
        if (!layer) return nullptr;
        layer->StartGame();
        gbtest::seconds(2);
        layer->setTouch(true);
        layer->setShootCoolTime(1);
        return layer;
    }

    static Vec2 launcher(const GameLayer* layer) {
        const engine::Node* slot = layer->shooterDisplay()->Image_ball_0;
        return slot->getPosition() + slot->getParent()->getPosition();
    }

    static Vec2 screenOf(const GameLayer* layer, int column, int row) {
        return Algorithm::Enter_pos_Back_pos(Vec2(static_cast<float>(column), static_cast<float>(row))) +
               layer->boardNode()->getPosition();
    }

    // The queue front, turned into the kind, is aimed at the point and released; frames run until
    // it has settled or is spent (the after-shot sequence runs in that same frame). The touch goes
    // halfway along the aim, below the top bar's buttons.
    static ::Bubble* fire(GameLayer* layer, int kind, Vec2 target) {
        ::Bubble* shot = layer->shotQueue().front();
        if (shot->type() != kind) shot->change_type(kind);
        layer->setShootCoolTime(1);
        const Vec2 aim = (launcher(layer) + target) * 0.5f;
        gbtest::touchDown(aim);
        gbtest::touchMove(aim);
        gbtest::touchUp(aim);
        if (!layer->shotInFlight()) return nullptr;
        for (int frame = 0; frame < 300 && layer->shotInFlight(); ++frame) gbtest::frames(1);
        return layer->shotInFlight() ? nullptr : shot;
    }

    // Every board entry is still a live bubble on the board; under ASan a freed one is caught here.
    static void expectBoardAlive(const GameLayer* layer) {
        for (const auto& entry : layer->board()) {
            const ::Bubble* b = entry.second;
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getParent(), layer->boardNode()) << entry.first.first << "," << entry.first.second;
            EXPECT_EQ(static_cast<int>(b->get_m_pos().x), entry.first.first);
            EXPECT_EQ(static_cast<int>(b->get_m_pos().y), entry.first.second);
        }
    }

    // One summon whose hover spot is the given layer point, on a 720-wide screen.
    static void summonAt(BatControl* control, Vec2 spot) {
        // y = 387 - draw % 162, x = 20.8 + draw % 679.
        platform::testing::scriptRandom({static_cast<int>(std::lround(387 - spot.y)),
                                         static_cast<int>(std::lround(spot.x - 20.8f))});
        control->init_bat(Vec2(0, 0));
    }
};

// ---------------------------------------------------------------- summons

TEST_F(Wire, APopSummonsABatAtTheHitPointAndTheCutLooseRiderIsCarriedBack) {
    GameLayer* layer = openBoard(board("rider.csv"));
    ASSERT_NE(layer, nullptr);
    ASSERT_FLOAT_EQ(W(), 720);
    BatControl* control = layer->bats();
    ASSERT_NE(control, nullptr);
    ::Bubble* rider = at(layer, 2, 2);
    ASSERT_NE(rider, nullptr);
    ASSERT_EQ(rider->attribute(), 2);
    ASSERT_NE(rider->getChildByName("Dragon"), nullptr);
    ASSERT_TRUE(control->hovering().empty());
    clearSounds();

    // The red pair pops with the shot; the green below it and the rider hanging from that lose
    // their hold.
    ASSERT_NE(fire(layer, 2, screenOf(layer, 4, 0)), nullptr);
    EXPECT_EQ(at(layer, 3, 0), nullptr);
    EXPECT_EQ(at(layer, 4, 0), nullptr);
    EXPECT_EQ(at(layer, 2, 1), nullptr);
    ASSERT_EQ(control->hovering().size(), 1u);
    Bat* bat = control->hovering().front();
    EXPECT_EQ(bat->getParent(), layer);
    EXPECT_EQ(control->leftCount() + control->rightCount(), 1);
    EXPECT_GE(played(22), 1);
    // It starts where the shot met the board and flies to its hover spot.
    const float entry = layer->hitPoint().distance(bat->target());
    EXPECT_LE(bat->getPosition().distance(layer->hitPoint()), entry * 0.1f + 1);
    EXPECT_TRUE(layer->physics()->batBodies().empty());
    gbtest::seconds(0.55);
    EXPECT_LT(bat->getPosition().distance(bat->target()), 0.01f);
    EXPECT_EQ(layer->physics()->batBodies().size(), 1u);

    // The rider's bat takes it beside a bubble that is still held up.
    gbtest::seconds(4);
    EXPECT_FALSE(rider->batFlying());
    EXPECT_TRUE(layer->waitingRiders().empty());
    const BubbleKey cell(static_cast<int>(rider->get_m_pos().x), static_cast<int>(rider->get_m_pos().y));
    EXPECT_EQ(at(layer, cell.first, cell.second), rider);
    bool beside = false;
    for (const Vec2& n : Algorithm::GetRoundPosVt(rider->get_m_pos()))
        beside = beside || at(layer, static_cast<int>(n.x), static_cast<int>(n.y)) != nullptr;
    EXPECT_TRUE(beside);

    // A shot that pops nothing sends the hovering bat away.
    ASSERT_NE(fire(layer, 3, screenOf(layer, 9, 0)), nullptr);
    EXPECT_TRUE(control->hovering().empty());
    EXPECT_TRUE(layer->physics()->batBodies().empty());
    gbtest::seconds(1.05);
    EXPECT_EQ(bat->getParent(), nullptr);
}

TEST_F(Wire, ASpentFireballBringsABatInFromBesideTheScreen) {
    GameLayer* layer = openBoard(board("rider.csv"));
    ASSERT_NE(layer, nullptr);
    BubbleDataManager::getInstance()->setFireBallNum(1);
    BatControl* control = layer->bats();

    ASSERT_NE(fire(layer, 7, screenOf(layer, 8, 0)), nullptr);

    ASSERT_EQ(control->hovering().size(), 1u);
    Bat* bat = control->hovering().front();
    const bool left = bat->target().x < W() / 2;
    EXPECT_TRUE(left ? bat->getPositionX() < 0 : bat->getPositionX() > W()) << bat->getPositionX();
    EXPECT_NEAR(bat->getPositionY(), W(), 0.1 * std::fabs(W() - bat->target().y) + 1);
    gbtest::seconds(0.55);
    EXPECT_LT(bat->getPosition().distance(bat->target()), 0.01f);
    EXPECT_EQ(layer->physics()->batBodies().size(), 1u);
}

// ---------------------------------------------------------------- a bounce off a bat

TEST_F(Wire, ACutLooseBubbleFallingOnAHoveringBatScoresThroughTheBat) {
    GameLayer* layer = openBoard(board("rider.csv"));
    ASSERT_NE(layer, nullptr);
    BatControl* control = layer->bats();
    ::Bubble* green = at(layer, 2, 1);
    ASSERT_NE(green, nullptr);
    green->retain();

    // Two bats under the green, half a cell either side: its sideways push at the start of the
    // fall, whichever way it goes, carries it onto one of them.
    const float x = screenOf(layer, 2, 1).x;
    summonAt(control, Vec2(x - 50, 300));
    summonAt(control, Vec2(x + 50, 300));
    ASSERT_EQ(platform::testing::scriptedRandomLeft(), 0);
    ASSERT_EQ(control->hovering().size(), 2u);
    EXPECT_NEAR(control->hovering()[0]->target().x, x - 50, 0.6);
    EXPECT_NEAR(control->hovering()[1]->target().x, x + 50, 0.6);
    gbtest::seconds(0.55);
    ASSERT_EQ(layer->physics()->batBodies().size(), 2u);

    ASSERT_NE(fire(layer, 2, screenOf(layer, 4, 0)), nullptr);
    EXPECT_EQ(at(layer, 2, 1), nullptr);
    auto shown = [&]() -> engine::Label* {
        for (Bat* bat : control->hovering())
            if (auto* label = dynamic_cast<engine::Label*>(bat->getChildByName("Bat_score"))) return label;
        return nullptr;
    };
    int before = layer->score();
    engine::Label* label = nullptr;
    for (int frame = 0; frame < 180 && !label; ++frame) {
        before = layer->score();
        gbtest::frames(1);
        label = shown();
    }
    ASSERT_NE(label, nullptr);
    auto* bat = dynamic_cast<Bat*>(label->getParent());
    ASSERT_NE(bat, nullptr);
    // A first bounce off a blue bat: combo 1, 25 points, counted in the level score and shown.
    EXPECT_EQ(bat->combo(), 1);
    EXPECT_EQ(label->getTag(), 25);
    EXPECT_EQ(label->getString(), "25");
    EXPECT_EQ(layer->score() - before, 25);
    EXPECT_GE(green->batHits(), 1);
    EXPECT_GT(green->getPositionY(), 170);   // above the pots still
    green->release();
}

// ---------------------------------------------------------------- special kills

struct Kill {
    const char* name;
    const char* file;     // level file of this folder, else of the boost tests
    bool own;
    int kind;             // of the shot
    BubbleKey aim;        // cell aimed at
    std::vector<BubbleKey> killed;
    int waitFrames;       // until the reaction has run
};

void PrintTo(const Kill& kill, std::ostream* os) { *os << kill.name; }

class SpecialKill : public Wire, public ::testing::WithParamInterface<Kill> {};

TEST_P(SpecialKill, BubblesItKillsLeaveTheBoardMapBeforeTheyAreFreed) {
    const Kill& c = GetParam();
    GameLayer* layer = openBoard(c.own ? board(c.file) : boosttest::level(c.file));
    ASSERT_NE(layer, nullptr);
    for (const BubbleKey& k : c.killed) ASSERT_NE(at(layer, k.first, k.second), nullptr) << k.first << "," << k.second;

    ASSERT_NE(fire(layer, c.kind, screenOf(layer, c.aim.first, c.aim.second)), nullptr);
    gbtest::frames(c.waitFrames);
    for (const BubbleKey& k : c.killed) EXPECT_EQ(at(layer, k.first, k.second), nullptr) << k.first << "," << k.second;

    // Their deaths play out and free them; the board, and the next aim and shot with their open
    // face and drop search, only meet live bubbles.
    gbtest::seconds(3);
    expectBoardAlive(layer);
    ASSERT_FALSE(layer->board().empty());
    const BubbleKey last = layer->board().rbegin()->first;
    fire(layer, 3, screenOf(layer, last.first, last.second));
    gbtest::seconds(1);
    expectBoardAlive(layer);
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, SpecialKill,
    ::testing::Values(
        // A shot beside the lightning: the lightning's row clears a frame later.
        Kill{"lightning", "lightning.csv", true, 0, {5, 1}, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}, 3},
        // A shot beside five zombies catches the infection: all six die at once.
        Kill{"zombies", "zombies-5.csv", false, 1, {1, 3}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}, 0}),
    [](const ::testing::TestParamInfo<Kill>& kill) { return std::string(kill.param.name); });

}  // namespace
