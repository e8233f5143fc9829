// The 8x8 puzzle's entry class as the game box finds and enters it, and the host's restart of the
// game leaving nothing of the old one behind.
#include "Classes/HelperBase.h"
#include "Classes/minigame/BoxLine.h"
#include "Classes/plim/quboxxxHelper.h"
#include "platform/engine/Ref.h"
#include "tests/Classes/plim/block/block_fixture.h"

namespace {

using blocktest::Block;

class Entry : public Block {};

TEST_F(Entry, TheFlagFindsTheEntryClassWhichRunsTheHostOnTheBlockPuzzle) {
    jzelto::HelperBase* helper = jzelto::HelperBase::getHelperIns("quboxxx");
    ASSERT_EQ(helper, quboxxxHelper::getInstance());
    EXPECT_EQ(helper->GetClassInfo()->m_className, "quboxxxHelper");
    gbtest::enterScene(engine::Scene::create());
    GameData::getInstance()->gameType = 0;
    helper->enterGame();
    gbtest::frames(2);
    EXPECT_EQ(GameData::getInstance()->gameType, 1);
    GameScene* h = host();
    ASSERT_NE(h, nullptr);
    EXPECT_NE(dynamic_cast<GameManage*>(h->manage()), nullptr);
}

TEST_F(Entry, ARestartLeavesOneManagerAndNoStrayPieces) {
    ASSERT_NE(enterBlock(), nullptr);
    // A drag under way, with its outline on the board.
    gbtest::touchDown({118, 150});
    gbtest::touchMove(fingerFor(game, 0, game->positionByPos({3, 3})));
    ASSERT_NE(game->board()->getChildByTag(GameManage::kPreviewTag), nullptr);
    host()->restart();
    gbtest::seconds(0.5);
    engine::Director::getInstance()->getRunningScene();
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<GameManage>(), 1u);
    EXPECT_EQ(engine::ledger::count<BoxLine>(), 0u);
    EXPECT_EQ(engine::ledger::count<BoxNode>(), 3u);
    gbtest::touchUp({300, 300});
    gbtest::frames(2);
    auto* fresh = dynamic_cast<GameManage*>(host()->manage());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->heldSlot(), 0);
}

}  // namespace
