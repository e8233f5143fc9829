// The 7-day sign-in across days (each day a fresh process over the same record), its grant and
// text tip, and the reward popup.
#include <fstream>

#include "Classes/minigame/ktTTFLabel.h"
#include "platform/clock.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "tests/Classes/lobby/lobby_fixture.h"
#include "tests/support/device.h"

namespace {

using lobbytest::Lobby;

class SignIn : public Lobby {
protected:
    std::string dayFile() const { return device.writable.path() + "/signin-day.txt"; }
    std::string seenFile() const { return device.writable.path() + "/signin-seen.txt"; }
    static engine::Node* inPage(const std::string& name) { return gbtest::findNode(name, page("dailypage")); }
    static int visibleMarks() {
        int marks = 0;
        for (int d = 1; d <= 7; ++d)
            if (engine::Node* day = inPage("day_" + std::to_string(d)))
                marks += day->getChildByName("zhezhao")->isVisible() ? 1 : 0;
        return marks;
    }
};

// One boot of the box on the day named in the file: the page as built, then a claim.
TEST_F(SignIn, BootAndClaim) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by SignIn.SevenDaysAndAfter";
    int offset = 0;
    std::ifstream(dayFile()) >> offset;
    platform::testing::useManualClock(minitest::kNoon + offset * 86400);
    GameData::resetForTest();
    kt::resetForTest();
    kt::preLoad();
    gbtest::enterScene(engine::Scene::create());
    PayScene::getInstance()->dailyClick();
    ASSERT_NE(page("dailypage"), nullptr);
    engine::Node* sure = inPage("sure");
    std::ofstream(seenFile()) << visibleMarks() << " " << sure->getChildByName("fnt_ylq")->isVisible() << " "
                              << (inPage("hand") != nullptr);
    ASSERT_TRUE(tapOn(sure));
    gbtest::frames(1);
}

TEST_F(SignIn, SevenDaysAndAfter) {
    GameData::getInstance()->dataSave();   // a new player's record
    const struct {
        int offset;      // days after the first
        int diamonds;    // gained by the claim
        int prop;        // 1..4 gained, 0 none
        int marks;       // claimed marks shown before the claim
        bool claimedText;
    } days[] = {{0, 10, 0, 0, false}, {1, 0, 2, 1, false}, {2, 0, 3, 2, false}, {3, 0, 1, 3, false},
                {4, 20, 0, 4, false}, {5, 0, 4, 5, false}, {6, 30, 0, 6, false},
                {7, 10, 0, 0, false},    // the eighth day starts the cycle again
                {8, 0, 2, 1, false},     // and it goes on
                {10, 10, 0, 0, false},   // a skipped day starts it over
                {10, 0, 0, 1, true}};    // the same day again: claimed, nothing granted
    int diamonds = 0;
    int props[4] = {};
    for (const auto& d : days) {
        std::ofstream(dayFile()) << d.offset;
        ASSERT_TRUE(device.rerun("SignIn.BootAndClaim")) << "day " << d.offset;
        GameData* data = reread();
        EXPECT_EQ(data->diamonds() - diamonds, d.diamonds) << "day " << d.offset;
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(data->propCount(p) - props[p], d.prop == p + 1 ? 1 : 0) << "day " << d.offset << " prop " << p + 1;
        diamonds = data->diamonds();
        for (int p = 0; p < 4; ++p) props[p] = data->propCount(p);
        EXPECT_EQ(data->signDay(), static_cast<int>(minitest::kDay) + d.offset);
        int marks = -1, claimed = -1, hand = -1;
        std::ifstream(seenFile()) >> marks >> claimed >> hand;
        EXPECT_EQ(marks, d.marks) << "day " << d.offset;
        EXPECT_EQ(claimed == 1, d.claimedText) << "day " << d.offset;
        EXPECT_EQ(hand == 1, !d.claimedText) << "day " << d.offset;
    }
}

TEST_F(SignIn, ASecondPressOnTheSamePageOnlyCloses) {
    enterLobby();
    GameData::getInstance()->lobbyEntries = 2;   // no prompt of its own
    PayScene::getInstance()->dailyClick();
    engine::Node* sure = inPage("sure");
    ASSERT_TRUE(tapOn(sure));
    EXPECT_EQ(GameData::getInstance()->diamonds(), 10);
    EXPECT_EQ(GameData::getInstance()->signCount(), 1);
    EXPECT_TRUE(inPage("day_1")->getChildByName("zhezhao")->isVisible());
    EXPECT_EQ(inPage("hand"), nullptr);
    // The congratulation popup lies over the page; once it is gone, "sure" closes the page.
    while (engine::Node* p = engine::Director::getInstance()->getRunningScene()->getChildByName("gxhd")) p->removeFromParent();
    ASSERT_TRUE(tapOn(sure));
    gbtest::frames(1);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 10);
    EXPECT_EQ(GameData::getInstance()->signCount(), 1);
    EXPECT_EQ(page("dailypage"), nullptr);
}

TEST_F(SignIn, GrantUsesGivenKindAndCountElseTheTables) {
    const struct {
        int day, mode, kind, count;
        int diamonds;
        int props[4];
    } cases[] = {{1, 1, 4, 2, 0, {0, 0, 0, 2}},    // given kind and count
                 {5, 1, -1, -1, 20, {0, 0, 0, 0}},  // the tables at day 5
                 {6, 1, -1, 3, 0, {0, 0, 0, 3}},    // kind from the table, given count
                 {3, 2, -1, -1, 0, {0, 0, 0, 0}},   // the text tip grants nothing
                 {8, 1, -1, -1, 0, {0, 0, 0, 0}}};  // no such day in the tables
    for (const auto& c : cases) {
        gbtest::enterScene(engine::Scene::create());
        GameData::getInstance()->dataReset();
        GameData::getInstance()->dataSave();
        PayScene::getInstance()->dailyClickTip(c.day, c.mode, c.kind, c.count);
        GameData* data = reread();
        EXPECT_EQ(data->diamonds(), c.diamonds) << c.day << "/" << c.mode;
        for (int p = 0; p < 4; ++p) EXPECT_EQ(data->propCount(p), c.props[p]) << c.day << "/" << c.mode << " prop " << p;
    }
}

TEST_F(SignIn, TextTipShowsTheNumberAndGoes) {
    gbtest::enterScene(engine::Scene::create());
    PayScene::getInstance()->dailyClickTip(3, 2, -1, -1);
    engine::Node* tip = page("hb3tip");
    ASSERT_NE(tip, nullptr);
    auto* text = dynamic_cast<engine::Label*>(tip->getChildByName("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), ktTTFLabel::getNameByIntL(ktTTFLabel::getStringByKey("hb3"), 3));
    EXPECT_NE(text->getString().find('3'), std::string::npos);
    gbtest::seconds(0.6);
    EXPECT_NEAR(tip->getPositionY(), 540, 0.5);
    gbtest::seconds(2.0);
    EXPECT_EQ(page("hb3tip"), nullptr);
}

TEST_F(SignIn, RewardPopupTakesTapsFromItsSecondSecondAndClosesOnlyItself) {
    gbtest::enterScene(engine::Scene::create());
    const engine::Vec2 centre(360, 640);
    // Early taps do nothing.
    PayScene::getInstance()->getReward(5, 10);
    engine::Node* first = page("rewardpage");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), 100);
    gbtest::seconds(1.0);
    gbtest::tap(centre);
    EXPECT_NE(page("rewardpage"), nullptr);
    gbtest::seconds(0.3);
    gbtest::tap(centre);
    gbtest::frames(1);
    EXPECT_EQ(page("rewardpage"), nullptr);

    // Left alone it goes at 2.0 s, and a popup opened meanwhile under tag 100 stays.
    PayScene::getInstance()->getReward(2, 1);
    engine::Node* other = engine::Layer::create();
    engine::Director::getInstance()->getRunningScene()->addChild(other, 100, 100);
    gbtest::seconds(2.1);
    EXPECT_EQ(page("rewardpage"), nullptr);
    EXPECT_EQ(popup(), other);
}

}  // namespace
