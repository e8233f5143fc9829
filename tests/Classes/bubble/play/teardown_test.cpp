// Teardown: replacing the play scene frees the layer, every bubble (board and queue, shown or
// not), the armatures and the pooled labels; nothing is released twice.
#include "platform/engine/Label.h"
#include "platform/engine/Ref.h"
#include "platform/engine/effects/Armature.h"
#include "tests/Classes/bubble/play/play_fixture.h"

namespace {

using playtest::fixture;
using playtest::Play;

TEST_F(Play, ReplacingThePlaySceneFreesTheLayerItsBubblesAndItsPools) {
    struct Case {
        const char* file;
        int potion;
        int frames;   // before the replacement: 0 leaves the pools half-built
    };
    const Case cases[] = {
        {"LevelData/classic.csv", 0, 250},
        {"LevelData/classic.csv", 1, 40},
        {"LevelData/wheel.csv", 0, 250},
    };
    for (const Case& c : cases) {
        installLevel(2, fixture(c.file));
        GameLayer* layer = open(2, c.potion);
        ASSERT_NE(layer, nullptr);
        layer->StartGame();
        // A shot beyond the preview slots and a board bubble mid-scroll are both alive.
        ASSERT_GT(layer->shotQueue().size(), 3u);
        gbtest::frames(c.frames);
        EXPECT_GT(engine::ledger::count<::Bubble>(), 0u);
        EXPECT_GT(engine::ledger::count<engine::Armature>(), 0u);

        gbtest::enterScene(engine::Scene::create());
        gbtest::frames(2);
        EXPECT_EQ(engine::ledger::count<GameLayer>(), 0u) << c.file;
        EXPECT_EQ(engine::ledger::count<::Bubble>(), 0u) << c.file;
        EXPECT_EQ(engine::ledger::count<engine::Armature>(), 0u) << c.file;
        EXPECT_EQ(engine::ledger::count<engine::Label>(), 0u) << c.file;
    }
}

}  // namespace
