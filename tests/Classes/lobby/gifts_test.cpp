// The free-diamond offer and its popup, the level-win gift and its draw, the free gift box offer
// and the gift box.
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"
#include "tests/Classes/lobby/lobby_fixture.h"

namespace {

using lobbytest::Lobby;

// Checks the gift popups and what they pay, with scripted random numbers and scripted video
// answers. The tests enter an empty scene, let PayScene put a popup there, tap its buttons through
// in() and look at the popups that follow. Rewards are checked on the record as reread loads it,
// so an amount added but not saved would fail. TearDown clears the random script so that unused
// numbers don't reach a later test.
class Gifts : public Lobby {
protected:
    void TearDown() override {
        platform::testing::clearRandomScript();
        Lobby::TearDown();
    }
    static engine::Node* in(const std::string& page, const std::string& name) {
        return gbtest::findNode(name, Lobby::page(page));
    }
};

TEST_F(Gifts, LevelWinDrawsByTheTable) {
    // The number counts modulo 100 and the rows stand on the edges of the bands: 0 to 21 is kind
    // 1, up to 43 kind 2, up to 65 kind 3, up to 77 kind 4 and up to 99 kind 5, the only kind with
    // a count of 10. So 121 acts as 21 and 178 as 78.
    const struct {
        int r, kind, count;
    } cases[] = {{0, 1, 1},  {21, 1, 1}, {22, 2, 1}, {43, 2, 1},  {44, 3, 1},  {65, 3, 1},
                 {66, 4, 1}, {77, 4, 1}, {78, 5, 10}, {99, 5, 10}, {121, 1, 1}, {178, 5, 10}};
    for (const auto& c : cases) {
        int kind = 0, count = 0;
        PayScene::levelWinRewardOf(c.r, &kind, &count);
        EXPECT_EQ(kind, c.kind) << c.r;
        EXPECT_EQ(count, c.count) << c.r;
    }
    // The grant lands in the record and is saved, then the popup shows it.
    gbtest::enterScene(engine::Scene::create());
    // One number per call: 166 acts as 66 and gives kind 4, which is prop index 3, and 78 gives
    // kind 5, which is 10 diamonds.
    platform::testing::scriptRandom({166, 78});
    PayScene::getInstance()->getLevelWinReward();
    PayScene::getInstance()->getLevelWinReward();
    GameData* data = reread();
    EXPECT_EQ(data->propCount(3), 1);
    EXPECT_EQ(data->diamonds(), 10);
    EXPECT_NE(page("rewardpage"), nullptr);
}

TEST_F(Gifts, LevelWinGiftWithoutAVideoResumesAtOnce) {
    gbtest::enterScene(engine::Scene::create());
    std::vector<float> resumed;
    // The ad layer is not started here, so no video is ready: the call shows no popup and runs the
    // continuation before it returns.
    PayScene::getInstance()->levelWinGift([&](float delay) { resumed.push_back(delay); });
    EXPECT_EQ(resumed, std::vector<float>{0.f});
    EXPECT_EQ(page("levelWinLayer"), nullptr);
    PayScene::getInstance()->levelWinGift({});   // an empty continuation is not called
}

TEST_F(Gifts, LevelWinGiftClosedOrClaimed) {
    startAllAds();
    gbtest::enterScene(engine::Scene::create());
    // Closed: the continuation at once, with no delay.
    std::vector<float> resumed;
    PayScene::getInstance()->levelWinGift([&](float delay) { resumed.push_back(delay); });
    ASSERT_NE(page("levelWinLayer"), nullptr);
    EXPECT_EQ(page("levelWinLayer")->getLocalZOrder(), 999);
    ASSERT_TRUE(tapOn(in("levelWinLayer", "Button_gb")));
    EXPECT_EQ(resumed, std::vector<float>{0.f});
    EXPECT_EQ(page("levelWinLayer"), nullptr);

    // Claimed: the continuation with 2.0 before the reward popup, then the reward, saved.
    resumed.clear();
    // Starts as true so that the check below fails unless the continuation ran and found no reward
    // popup.
    bool popupBeforeResume = true;
    // Without a ready video the gift would resume at once and there would be no popup to claim.
    ASSERT_TRUE(waitFor([] { return zelto::ad::ADManager::isAdReady("level_win_mfzs", "video"); }));
    PayScene::getInstance()->levelWinGift([&](float delay) {
        resumed.push_back(delay);
        popupBeforeResume = page("rewardpage") != nullptr;
    });
    // "0" is the answer that counts as a watched video; "1" pays nothing.
    gbtest::setBehaviour("ad.open", "0");
    ASSERT_TRUE(tapOn(in("levelWinLayer", "Button_lq")));
    ASSERT_TRUE(waitFor([&] { return !resumed.empty(); }));
    EXPECT_EQ(resumed, std::vector<float>{2.f});
    EXPECT_FALSE(popupBeforeResume);
    EXPECT_EQ(page("levelWinLayer"), nullptr);
    EXPECT_NE(page("rewardpage"), nullptr);
    // One draw of the table, saved.
    GameData* data = reread();
    // The draw is not scripted, so either one prop or 10 diamonds may come. Dividing the diamonds
    // by 10 makes both cases add up to 1.
    EXPECT_EQ(data->propCount(0) + data->propCount(1) + data->propCount(2) + data->propCount(3) +
                  data->diamonds() / 10,
              1);
}

TEST_F(Gifts, FreeDiamondOfferPaysOnAWatchedVideoOnly) {
    startAllAds();
    for (const char* answer : {"1", "0"}) {
        gbtest::enterScene(engine::Scene::create());
        // Reset and saved, so that reread starts from 0 diamonds in each round.
        GameData::getInstance()->dataReset();
        GameData::getInstance()->dataSave();
        ASSERT_TRUE(waitFor([] { return zelto::ad::ADManager::isAdReady("home_mfzs", "video"); }));
        PayScene::getInstance()->turnTip();
        engine::Node* offer = page("secondlayer");
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(static_cast<int>(static_cast<engine::LayerColor*>(offer)->getOpacity()), 229);
        gbtest::setBehaviour("ad.open", answer);
        ASSERT_TRUE(tapOn(in("secondlayer", "Button_mffh")));
        ASSERT_TRUE(waitFor([] { return PayScene::getInstance()->canPlayAd(); }));
        gbtest::frames(2);
        const bool watched = answer[0] == '0';
        // An unwatched video pays nothing and leaves the offer open. A watched one pays 10, closes
        // the offer and shows the reward popup.
        EXPECT_EQ(reread()->diamonds(), watched ? 10 : 0) << answer;
        EXPECT_EQ(page("secondlayer") != nullptr, !watched) << answer;
        EXPECT_EQ(page("tipreward") != nullptr, watched) << answer;
    }
}

TEST_F(Gifts, FreeDiamondPopupClosesOnlyItselfAfterFourSeconds) {
    gbtest::enterScene(engine::Scene::create());
    PayScene::getInstance()->turnTipReward();
    gbtest::seconds(1.0);
    gbtest::tap(engine::Vec2(360, 640));
    EXPECT_NE(page("tipreward"), nullptr) << "taps before 1.2 s do nothing";
    page("tipreward")->setName("");   // the popup is now anonymous to the page lookups
    engine::Node* first = popup();
    // The extra reference keeps the node alive after the scene drops it, so getParent can still be
    // asked; the release at the end pairs with it.
    first->retain();   // to ask it afterwards
    engine::Node* other = engine::Layer::create();
    // Both popups carry tag 100, so closing whatever a lookup by that tag finds could remove the
    // wrong one. The first popup must remove itself.
    engine::Director::getInstance()->getRunningScene()->addChild(other, 100, 100);
    first->setLocalZOrder(50);   // under the other popup, which takes the taps
    // With the second spent above this makes 4.1 seconds, just past the four.
    gbtest::seconds(3.1);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(popup(), other);
    first->release();
}

TEST_F(Gifts, GiftBoxAddsAndSavesWhenItOpens) {
    for (const char* closeBy : {"Button_Lingqu", "Button_Cancel"}) {
        for (int language : {1, 2}) {
            gbtest::enterScene(engine::Scene::create());
            GameData* data = GameData::getInstance();
            data->dataReset();
            data->dataSave();
            data->languageMode = language;
            // 5 % 4 is 1, and 1 + 2 gives the 3 diamonds expected below.
            platform::testing::scriptRandom({5});   // 5 % 4 + 2
            PayScene::getInstance()->cubeGift();
            // The diamonds are in the record before a button is tapped, so both buttons only close
            // the box.
            EXPECT_EQ(GameData::getInstance()->diamonds(), 3);
            engine::Node* box = page("cubegift");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getTag(), 100);
            auto* text = dynamic_cast<engine::ui::Text*>(in("cubegift", "Text_1"));
            ASSERT_NE(text, nullptr);
            if (language == 2) {
                EXPECT_EQ(text->getString(), "you have get 3");
            } else {
                // For the other language only the number is checked, not the wording.
                EXPECT_NE(text->getString().find('3'), std::string::npos) << text->getString();
            }
            ASSERT_TRUE(tapOn(in("cubegift", closeBy))) << closeBy;
            gbtest::frames(1);
            EXPECT_EQ(page("cubegift"), nullptr) << closeBy;
            GameData* again = reread();
            EXPECT_EQ(again->diamonds(), 3) << closeBy << " " << language;
            // Fetched anew because reread has reset the record since data was taken. The language
            // goes back to 2 for what runs next.
            GameData::getInstance()->languageMode = 2;
        }
    }
}

TEST_F(Gifts, FreeGiftBoxOfferLeadsToTheBox) {
    // The box follows whether or not the restart flag was set, and the flag is false afterwards.
    // The close button removes the offer without opening the box.
    const struct {
        bool restarted;
        const char* button;
        bool box;
    } cases[] = {{false, "giftbutton", true}, {true, "giftbutton", true}, {false, "closebutton", false}};
    for (const auto& c : cases) {
        gbtest::enterScene(engine::Scene::create());
        GameData::getInstance()->restartFlag = c.restarted;
        PayScene::getInstance()->prefFreeDiamond();
        ASSERT_NE(page("freegiftbox"), nullptr);
        engine::Node* menu = page("freegiftbox")->getChildByName(c.button);
        ASSERT_NE(menu, nullptr);
        // The named node is a menu, and its first child is the item that takes the tap.
        ASSERT_TRUE(tapOn(menu->getChildren().at(0))) << c.button;
        gbtest::frames(1);
        EXPECT_EQ(page("freegiftbox"), nullptr) << c.button;
        EXPECT_EQ(page("cubegift") != nullptr, c.box) << c.button;
        EXPECT_FALSE(GameData::getInstance()->restartFlag);
    }
}

}  // namespace
