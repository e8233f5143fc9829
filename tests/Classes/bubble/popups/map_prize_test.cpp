// The gold form of the prize popup on the level map: it starts the map's coin flight and goes on
// the next frame; while the play layer is the current screen it starts none.
#include "Classes/bubble/data/LevelData.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "Classes/bubble/popups/GetProps.h"
#include "tests/Classes/bubble/popups/popups_fixture.h"

namespace {

class MapPrize : public popuptest::Popups {
protected:
    void TearDown() override {
        LevelHeaders::deleteInstance();
        Popups::TearDown();
    }
    SelectLevel* enterMap() {
        data()->ReadButtonList();
        data()->ReadArmatureList();
        LevelHeaders::getInstance()->readJson();
        engine::Scene* mapScene = SelectLevel::scene();
        gbtest::enterScene(mapScene);
        return dynamic_cast<SelectLevel*>(mapScene->getChildByName("SelectLevel"));
    }
};

TEST_F(MapPrize, GoldPrizeStartsTheCoinFlightUnlessInPlay) {
    SelectLevel* map = enterMap();
    ASSERT_NE(map, nullptr);
    for (bool inPlay : {false, true}) {
        data()->setInGame(inPlay);
        map->resetCoinCount();
        GetProps* gold = GetProps::CreateProps(7, 15);
        ASSERT_NE(gold, nullptr);
        map->addChild(gold, GetProps::kZOrder);
        EXPECT_EQ(map->coinCount(), 0);
        gbtest::frames(1);
        EXPECT_EQ(map->coinCount(), inPlay ? 0 : 5) << inPlay;   // the map flies its five coins
        EXPECT_EQ(engine::ledger::count<GetProps>(), 0u) << inPlay;
    }
}

}  // namespace
