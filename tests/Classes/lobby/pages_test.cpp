// The small pages: the help page's late close, the lobby's free-diamond video, the ranking
// invitation and the first-start tip's place.
#include "platform/engine/Scene.h"
#include "tests/Classes/lobby/lobby_fixture.h"

namespace {

using lobbytest::Lobby;

class Pages : public Lobby {
protected:
    // Looks a node up inside the named page's own tree, so a name that several pages share, such
    // as "sure", cannot match on another page.
    static engine::Node* in(const std::string& page, const std::string& name) {
        return gbtest::findNode(name, Lobby::page(page));
    }
};

TEST_F(Pages, HelpCloseWaitsOneSecond) {
    gbtest::enterScene(engine::Scene::create());
    PayScene::getInstance()->help();
    engine::Node* cha = in("helppage", "cha");
    ASSERT_NE(cha, nullptr);
    // The button is still hidden at 0.5 s. The tap's own result is left unasserted, since what
    // counts is that the page survives it.
    gbtest::seconds(0.5);
    EXPECT_FALSE(cha->isVisible());
    tapOn(cha);
    gbtest::frames(1);
    EXPECT_NE(page("helppage"), nullptr);
    // 0.5 s and 0.6 s add up to 1.1 s, just past the one second the button waits.
    gbtest::seconds(0.6);
    ASSERT_TRUE(tapOn(cha));
    gbtest::frames(1);
    EXPECT_EQ(page("helppage"), nullptr);
}

TEST_F(Pages, LobbyVideoPaysTenOnceAndOnlyWhenWatched) {
    startAllAds();
    gbtest::enterScene(engine::Scene::create());
    const struct {
        const char* answer;
        int gained;
    } cases[] = {{"0", 10}, {"1", 0}};
    for (const auto& c : cases) {
        GameData::getInstance()->dataReset();
        GameData::getInstance()->dataSave();
        ASSERT_TRUE(waitFor([] { return zelto::ad::ADManager::isAdReady("home_mfzs", "video"); }));
        gbtest::setBehaviour("ad.open", c.answer);
        // Holding the device keeps the video unanswered, so the state while it plays can be
        // checked before the answer is let through.
        gbtest::setBehaviour("device.hold", "1");
        PayScene::getInstance()->openVideo();
        EXPECT_FALSE(PayScene::getInstance()->canPlayAd()) << c.answer;
        PayScene::getInstance()->openVideo();   // a second tap while it plays
        gbtest::setBehaviour("device.hold", "0");
        EXPECT_TRUE(waitFor([] { return PayScene::getInstance()->canPlayAd(); })) << c.answer;
        gbtest::frames(2);
        GameData* data = reread();
        // Had the second openVideo call counted as well, the watched row would read 20 diamonds
        // and a count of 2.
        EXPECT_EQ(data->diamonds(), c.gained) << c.answer;
        EXPECT_EQ(data->lobbyVideoCount, c.gained ? 1 : 0) << c.answer;
        EXPECT_EQ(page("gxhd") != nullptr, c.gained > 0) << c.answer;
        // The popup has to go before the next row, which expects no "gxhd" page at all.
        if (engine::Node* p = page("gxhd")) p->removeFromParent();
    }
}

TEST_F(Pages, RankInvitationSavesOnSureOnly) {
    for (const char* button : {"cancel", "sure"}) {
        gbtest::enterScene(engine::Scene::create());
        GameData::getInstance()->dataReset();
        // Saving the reset record gives both buttons the same stored start, so a flag found by
        // reread() comes from this round's tap.
        GameData::getInstance()->dataSave();
        PayScene::getInstance()->rankRoot();
        ASSERT_TRUE(tapOn(in("rankroot", button))) << button;
        gbtest::frames(1);
        EXPECT_EQ(page("rankroot"), nullptr) << button;
        EXPECT_EQ(reread()->rankPromptDone, std::string(button) == "sure") << button;
    }
}

TEST_F(Pages, FirstTipLiesAboveOtherPopups) {
    gbtest::enterScene(engine::Scene::create());
    PayScene::getInstance()->help();
    PayScene::getInstance()->firstTip();
    engine::Node* tip = page("firsttip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getLocalZOrder(), 999);
    // The help page is opened first and stays open, so the tip's place is compared with a real
    // neighbour, and closing the tip must leave that neighbour standing.
    EXPECT_GT(tip->getLocalZOrder(), page("helppage")->getLocalZOrder());
    ASSERT_TRUE(tapOn(in("firsttip", "Button_2")));
    gbtest::frames(1);
    EXPECT_EQ(page("firsttip"), nullptr);
    EXPECT_NE(page("helppage"), nullptr);
}

}  // namespace
