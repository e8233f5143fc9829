// Pay results granting the goods of their id, and what a replaced host scene leaves behind.
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/StartBox.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/payResultCallback.h"
#include "pay/PayParams.h"
#include "platform/android/saves.h"
#include "platform/engine/Director.h"
#include "platform/engine/Ref.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"

namespace {

using minitest::Mini;

class Pay : public Mini {};

// Fills in only the id and the result code; the other parameters keep their defaults.
zelto::pay::PayParams result(int id, int code) {
    zelto::pay::PayParams p;
    p.setPayId(id);
    p.setPayResult(code);
    return p;
}

// An empty string stands for no toast, which differs from the texts expected in the table. A
// running scene is required.
std::string toastText() {
    engine::Node* toast = engine::Director::getInstance()->getRunningScene()->getChildByName("Toast");
    auto* t = dynamic_cast<Toast*>(toast);
    return t ? t->text() : "";
}

TEST_F(Pay, ResultsGrantOnlyOnSuccessAndSaveAtOnce) {
    // Starting from 5, ids 1 to 4 add 60, 120, 220 and 400. Ids 0 and 7 add nothing but end the
    // newcomer offer. A failed or cancelled payment changes neither, even for id 0.
    const struct {
        int id;
        int code;
        int diamonds;   // after, from 5
        const char* toast;
        bool newbieLeft;
    } cases[] = {{1, zelto::pay::PAY_RESULT_SUCCESS, 65, "Paid", true},
                 {2, zelto::pay::PAY_RESULT_SUCCESS, 125, "Paid", true},
                 {3, zelto::pay::PAY_RESULT_SUCCESS, 225, "Paid", true},
                 {4, zelto::pay::PAY_RESULT_SUCCESS, 405, "Paid", true},
                 {0, zelto::pay::PAY_RESULT_SUCCESS, 5, "Paid", false},
                 {7, zelto::pay::PAY_RESULT_SUCCESS, 5, "Paid", false},
                 {4, zelto::pay::PAY_RESULT_FAIL, 5, "Payment failed", true},
                 {4, zelto::pay::PAY_RESULT_CANCEL, 5, "Payment cancelled", true},
                 {0, zelto::pay::PAY_RESULT_CANCEL, 5, "Payment cancelled", true}};
    for (const auto& c : cases) {
        // A new scene per row keeps the toast and the offer page of the row before out of the
        // lookups by name.
        engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
        engine::Node* offer = engine::Node::create();
        scene->addChild(offer, 100, "xinshou");
        GameData* data = GameData::getInstance();
        recordsetup::setDiamonds(data, 5);
        data->newbieOffer = true;
        // The file starts at 5 with the offer open, so a higher number read back later can only
        // come from a save made by the callback itself.
        data->dataSave();
        payResultCallback(result(c.id, c.code));
        EXPECT_EQ(data->diamonds(), c.diamonds) << c.id << "/" << c.code;
        EXPECT_EQ(toastText(), c.toast) << c.id << "/" << c.code;
        EXPECT_EQ(data->newbieOffer, c.newbieLeft) << c.id << "/" << c.code;
        EXPECT_EQ(scene->getChildByName("xinshou") != nullptr, c.newbieLeft) << c.id << "/" << c.code;
        android::saves::settle();   // the saves on their way land first
        // Dropping the instance and loading again makes the next check read the file and not
        // memory. The pointer data belongs to the old instance and is not used from here on.
        GameData::resetForTest();
        GameData::getInstance()->dataLoad();
        EXPECT_EQ(GameData::getInstance()->diamonds(), c.diamonds) << "on file, " << c.id << "/" << c.code;
    }
}

TEST_F(Pay, RewardPopupsRemoveOnlyTheirOwnPage) {
    // getReward stays for 2 s and turnTipReward for 4 s; the number also picks which of them to
    // open.
    for (float lifetime : {2.0f, 4.0f}) {
        engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
        if (lifetime == 2.0f) PayScene::getInstance()->getReward(5, 10);
        else PayScene::getInstance()->turnTipReward();
        engine::Node* mine = scene->getChildByTag(100);
        ASSERT_NE(mine, nullptr);
        // Another page under the same tag opens on top meanwhile.
        engine::Node* other = engine::Layer::create();
        // Both pages now carry tag 100. If the popup were removed by its tag when its time is up,
        // this page could be taken instead.
        scene->addChild(other, 101, 100);
        gbtest::seconds(lifetime + 0.2);
        EXPECT_EQ(other->getParent(), scene) << lifetime;
        // One child left, and it is the other page, shows that the popup has gone. The pointer
        // mine is not asked, as its page may already be freed.
        EXPECT_EQ(scene->getChildrenCount(), 1u) << lifetime;
    }
}

TEST_F(Pay, DiamondFlightCreditsAndSaves) {
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    recordsetup::setDiamonds(GameData::getInstance(), 3);
    PayScene::getInstance()->turnAddDiamond(scene, 10, engine::Vec2(100, 100));
    // The credit is there before a frame has passed: 3 + 10 = 13. It does not wait for the
    // diamonds to arrive.
    EXPECT_EQ(GameData::getInstance()->diamonds(), 13);
    android::saves::settle();   // the saves on their way land first
    GameData::resetForTest();
    GameData::getInstance()->dataLoad();
    EXPECT_EQ(GameData::getInstance()->diamonds(), 13);
    // -1 marks a callback that was never called; getting 0 shows that it ran within the call
    // itself and asked for no delay.
    float delay = -1;
    PayScene::getInstance()->levelWinGift([&](float d) { delay = d; });
    EXPECT_EQ(delay, 0.f);
}

TEST_F(Pay, AReplacedHostSceneLeavesNothing) {
    enterHost(0);
    manage->mStep = 1;
    manage->nextKinds[0] = 15;
    // The step and the next kind are set before this frame, so the host finds them when it runs.
    gbtest::frames(1);
    engine::Node* box = StartBox::createBox(3);
    ASSERT_EQ(box, nullptr);   // its art is not packaged: nothing half-made is left either
    device.assets.write("animation/Start/el_purple2.png", gbtest::pngHeader(60, 60));
    // As a child of the manager the box belongs to the scene's tree and has to go with it. The
    // count of exactly one below also shows that the failed attempt left no box behind.
    manage->addChild(StartBox::createBox(4));
    manage->gameState = BaseManage::FAILED;
    gbtest::frames(30);
    ASSERT_NE(page("faildlayer"), nullptr);
    // The counts are checked as non-zero first; otherwise the zeros at the end would hold even if
    // nothing had been built.
    EXPECT_GT(engine::ledger::count<BoxNode>(), 0u);
    EXPECT_EQ(engine::ledger::count<StartBox>(), 1u);
    gbtest::enterScene(engine::Scene::create());
    // Released objects may wait in the pool until a frame ends, so two frames pass before
    // counting. From the scene change on, manage points to a freed object.
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<GameScene>(), 0u);
    EXPECT_EQ(engine::ledger::count<BaseManage>(), 0u);
    EXPECT_EQ(engine::ledger::count<BoxNode>(), 0u);
    EXPECT_EQ(engine::ledger::count<StartBox>(), 0u);
}

}  // namespace
