// The meteor rain, the free-diamond page, and the host's restart of the game.
#include "Classes/minigame/ktMenu.h"
#include "platform/engine/Label.h"
#include "platform/engine/Ref.h"
#include "tests/Classes/plim/hex/hex_fixture.h"
#include "tests/support/harness.h"

namespace {

using hextest::Cell;
using hextest::Hex;

// Runs the rain directly through startRain(), without a red packet before it.
class Rain : public Hex {
protected:
    // Keeps only the sounds whose path starts with the meteors' prefix, in the order they were
    // played.
    static std::vector<std::string> meteorSounds() {
        std::vector<std::string> out;
        for (const auto& s : sounds())
            if (s.find("video/lxy_") == 0) out.push_back(s);
        return out;
    }
};

// The drawn value gives 5 to 9 wanted targets, limited by the filled cells: a 4 wants nine but
// finds three, a 1 wants six of ten. The finish comes at 2.2 s plus 0.3 s for each target, so six
// targets end at 4.0 s.
TEST_F(Rain, MeteorsHitTheFilledCellsAndTheFinishScoresThemAfterTheLastOneLands) {
    struct Case {
        const char* what;
        std::vector<Cell> filled;
        int wanted;   // rand() % 5 + 5 drawn
        int targets;
        double finish;
    };
    const Case cases[] = {
        {"three cells, nine wanted", {{0, 0}, {4, 4}, {8, 8}}, 4, 3, 2.2 + 0.9},
        {"an empty board", {}, 0, 0, 2.2},
        {"ten cells, six wanted", {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}, {2, 2}, {4, 4}, {5, 6}, {8, 8}, {7, 8}}, 1, 6,
         2.2 + 1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(hextest::cellsOf(c.filled, 3), {1, 1, 1}, 1, 100, 5000);
        ASSERT_NE(enterHex(), nullptr);
        gbtest::LogCapture log;
        clearSounds();
        // Only the number of targets is scripted. Which cells are hit stays open, so the checks
        // count cells and name none.
        platform::testing::scriptRandom({c.wanted});
        game->startRain();
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        // Looks 0.05 s before the finish and again 0.05 s after it. Cells and points must all
        // change between the two looks, not meteor by meteor.
        gbtest::seconds(c.finish - 0.05);
        EXPECT_EQ(game->filledCount(), static_cast<int>(c.filled.size()));
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        gbtest::seconds(0.1);
        EXPECT_EQ(game->gameState, BaseManage::RUNNING);
        EXPECT_EQ(game->filledCount(), static_cast<int>(c.filled.size()) - c.targets);
        EXPECT_EQ(game->mScore, 100 + 10 * c.targets);
        // Looks for the points at z-order 15. The empty board must show its number too, a "0".
        int numbers = 0;
        for (auto* label : boardtest::childrenOf<engine::Label>(game))
            numbers += label->getLocalZOrder() == 15 && label->getString() == std::to_string(10 * c.targets);
        EXPECT_EQ(numbers, 1) << "the rain's points, shown once";
        EXPECT_EQ(playedCount("video/pop_1.wav"), 1);
        gbtest::seconds(1.0);   // the last decoys land
        // The sounds take turns, the first meteor already on the second.
        const std::vector<std::string> played = meteorSounds();
        // Decoys sound as well as targets. The size is asserted before the loop compares the
        // sounds one by one.
        ASSERT_EQ(played.size(), static_cast<std::size_t>(AngleManage::kRainDecoys + c.targets));
        const char* const order[3] = {"video/lxy_02.mp3", "video/lxy_03.mp3", "video/lxy_01.mp3"};
        for (std::size_t k = 0; k < played.size(); ++k) EXPECT_EQ(played[k], order[k % 3]) << k;
    }
}

// Seven targets bring 480 to 550, past 500. The level-up must come from the rain itself and must
// not be repeated by the next placement.
TEST_F(Rain, ARainThatCrossesTheTargetLevelsUpOnce) {
    // Nine filled cells are more than the seven targets, so the draw sets the number and not the
    // board.
    std::vector<Cell> filled;
    for (int q = 0; q < 8; ++q) filled.emplace_back(q, 3);   // row 3 but for... none: eight cells is the row
    filled.pop_back();                                       // keep it short of full
    filled.emplace_back(8, 8);
    filled.emplace_back(4, 8);
    save(hextest::cellsOf(filled, 3), {1, 1, 1}, 1, 480, 500);
    ASSERT_NE(enterHex(), nullptr);
    clearSounds();
    platform::testing::scriptRandom({2});   // seven targets
    game->startRain();
    // 2.2 s plus seven times 0.3 s is the finish; the last 0.1 s goes past it.
    gbtest::seconds(2.2 + 2.1 + 0.1);
    EXPECT_EQ(game->mScore, 550);
    EXPECT_EQ(game->mLevel, 2);
    EXPECT_EQ(game->mTarget, 1500);
    gbtest::seconds(4);
    EXPECT_EQ(playedCount("video/levelup.mp3"), 1);
    ASSERT_EQ(game->getTouchState(), TOUCH_OPEN);
    // 550 + 10 is far from the new target of 1500, so a second level-up here could only be the old
    // one counted again.
    drop(game, 0, {0, 0});
    gbtest::seconds(2);
    EXPECT_EQ(game->mLevel, 2);
    EXPECT_EQ(playedCount("video/levelup.mp3"), 1);
}

// The restart flag decides the height: set, the box stands at 820; not set, all is 300 lower, at
// 520. Claim and close both just take the page away and leave the flag false.
TEST_F(Rain, TheFreeDiamondPageSitsLowerWithoutARestartAndClosesWithEitherButton) {
    for (const char* p : {"animation/Tongyong/lihe.png", "animation/Rank/btnlv.png", "animation/Rank/guanbi.png",
                          "animation/DailyGift/fnt_mflq_Z.png"})
        device.assets.write(p, gbtest::pngHeader(80, 80));
    struct Case {
        bool restarted;
        float drop;
        const char* button;
    };
    for (const Case& c : {Case{true, 0, "claim"}, Case{false, 300, "close"}}) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(enterHex(), nullptr);
        GameData::getInstance()->restartFlag = c.restarted;
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        // A bare node under the pause layer's name is enough: opening the page has to remove it
        // and set the paused game running again.
        engine::Node* pause = engine::Node::create();
        scene->addChild(pause, 100, "pauselayer");
        game->pause();
        game->prefFreeDiamond();
        EXPECT_EQ(scene->getChildByName("pauselayer"), nullptr);
        EXPECT_EQ(game->gameState, BaseManage::RUNNING);
        engine::Node* page = scene->getChildByName("freediamond");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getTag(), 100);
        const float h = engine::Director::getInstance()->getVisibleSize().height;
        EXPECT_FLOAT_EQ(page->getChildByName("lihe")->getPosition().y, 820 - c.drop);
        EXPECT_FLOAT_EQ(page->getChildByName("claim")->getPosition().y, h * 0.6f + 46 - c.drop);
        auto* button = dynamic_cast<ktMenu*>(page->getChildByName(c.button));
        ASSERT_NE(button, nullptr);
        button->item()->activate();
        // The page is looked for after two frames, not straight after the tap.
        gbtest::frames(2);
        EXPECT_EQ(scene->getChildByName("freediamond"), nullptr);
        EXPECT_FALSE(GameData::getInstance()->restartFlag);
        EXPECT_EQ(GameData::getInstance()->diamonds(), 0);   // the page grants nothing
    }
}

// The restart comes at 1.5 s, before a rain can finish: two targets would end at 2.8 s. The 4 s
// after it outlast that moment, so anything left of the old rain would have had its turn.
TEST_F(Rain, ARestartDuringARainLeavesOneGameAndOnlyItsPieces) {
    save(hextest::cellsOf({{0, 0}, {4, 4}}, 3), {1, 1, 1});
    ASSERT_NE(enterHex(), nullptr);
    game->startRain();
    gbtest::seconds(1.5);
    host()->restart();
    gbtest::seconds(4);
    // The ledger counts living objects. One game and three pieces, one for each slot, mean that
    // the old game and its pieces were really freed.
    EXPECT_EQ(engine::ledger::count<AngleManage>(), 1u);
    EXPECT_EQ(engine::ledger::count<AngleNode>(), 3u);
}

}  // namespace
