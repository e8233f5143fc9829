// The script modules jsbFramework (the settings store) and jsbGameHelper (the game-box bridge) on qn.
#include <gtest/gtest.h>

#include <string>

#include "script/QDUserDefault.h"
#include "Classes/jsbHelper.h"
#include "script/GameHelper.h"
#include "script/jsb_framework.h"
#include "script/jsb_gamehelper.h"
#include "platform/engine/Scene.h"
#include "services/XYXManager.h"
#include "tests/support/device.h"
#include "tests/support/engine_steps.h"
#include "tests/support/script_host.h"

namespace {

// Runs scripts against the settings store and the game-box bridge and compares each answer as
// text, since gbtest::js gives back the printed value and jsThrows the text of the error. SetUp
// starts the device and then a script host with the two modules registered. Some tests then
// prepare native state the script calls depend on: an initialised helper, an entered scene or a
// configuration file. The order inside a test matters, because later lines read keys, nodes and
// singletons that earlier lines changed.
class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        device.start();
        gbtest::startScriptHost({register_all_jsbFramework, register_all_jsbGameHelper});
    }
    gbtest::Device device;
};

TEST_F(Modules, SettingsStoreFromScripts) {
    // The double does not survive at full precision: 1/3 would print as 0.3333333333333333, but
    // six decimals come back.
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.setDoubleForKey('third', 1/3); qn.JQDUserDefault.getDoubleForKey('third', 0)"),
              "0.333333");
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.getDoubleForKey('absent', 2.5)"), "2.5");
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.getBoolForKey('absent', 0)"), "false");
    // Adding 1 in the script proves that a number comes back; a string would give "411" instead of
    // "42".
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.setIntegerForKey('n', 41); qn.JQDUserDefault.getIntegerForKey('n', 0) + 1"),
              "42");
    // The quote inside the value must come back unchanged.
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.setStringForKey('s', 'a\"b'); qn.JQDUserDefault.getStringForKey('s', '')"),
              "a\"b");
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.save()"), "undefined");
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.init()"), "true");
    // The native store sees what the script wrote, and the integer 41 can be read there as a
    // string under the same key.
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("n", ""), "41");
    EXPECT_EQ(gbtest::js("qn.JQDUserDefault.setFileName('scriptKey')"), "undefined");
    // The default value is required, so a key alone is refused.
    EXPECT_EQ(gbtest::jsThrows("qn.JQDUserDefault.getStringForKey('s')"),
              "js_jsbFramework_JQDUserDefault_getStringForKey : wrong number of arguments");
}

TEST_F(Modules, GameHelperForwardsAndItsInstanceFunctionsHaveNoNative) {
    EXPECT_EQ(gbtest::js("qn.GameHelper.isGameMain()"), "false");
    EXPECT_EQ(gbtest::js("qn.GameHelper.getCoin()"), "0");
    // The two expectations above must run before this call, because init turns the answer of
    // isGameMain from false to true.
    jzelto::jsbHelper::getInstance()->init();
    EXPECT_EQ(gbtest::js("qn.GameHelper.isGameMain()"), "true");   // no main game, no current game
    EXPECT_EQ(gbtest::js("qn.GameHelper.musicEnable()"), "false");
    for (const char* fn : {"getMusic()", "getEffect()", "setMusic(true)", "setEffect(false)"}) {
        // Cuts the call at its bracket to get the name used in the error text: "setMusic(true)"
        // becomes "setMusic".
        const std::string name = std::string(fn).substr(0, std::string(fn).find('('));
        // The functions are called on the prototype itself, which has no native object behind it,
        // so they fail before doing any work.
        EXPECT_EQ(gbtest::jsThrows(std::string("qn.GameHelper.prototype.") + fn),
                  "js_jsbGameHelper_GameHelper_" + name + " : Invalid Native Object");
    }
    EXPECT_EQ(gbtest::jsThrows("qn.GameHelper.callCFunc('x')"),
              "js_jsbGameHelper_GameHelper_callCFunc : wrong number of arguments");
}

TEST_F(Modules, CreateMenuADLayerTakesTwoToFourArguments) {
    gbtest::ensureView();
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    EXPECT_EQ(gbtest::js("qn.GameHelper.createMenuADLayer(1, 2)"), "undefined");   // no configuration: nothing
    // An accepted call can still do nothing, so the child count is what shows that no layer was
    // added.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Five arguments here and one below lie just outside the accepted range. NaN in the last case
    // passes the count and fails in the conversion, which has its own text.
    EXPECT_EQ(gbtest::jsThrows("qn.GameHelper.createMenuADLayer(1, 2, 'a', 3, 4)"),
              "js_jsbGameHelper_GameHelper_createMenuADLayer : wrong number of arguments");
    EXPECT_EQ(gbtest::jsThrows("qn.GameHelper.createMenuADLayer(1)"),
              "js_jsbGameHelper_GameHelper_createMenuADLayer : wrong number of arguments");
    EXPECT_EQ(gbtest::jsThrows("qn.GameHelper.createMenuADLayer(NaN, 2, 'a')"),
              "js_jsbGameHelper_GameHelper_createMenuADLayer : Error processing arguments");
}

TEST_F(Modules, CreateMenuADLayerPlacesTheRowByParentName) {
    // The file is written before init, so that the two ads are there when the manager starts.
    // Without them createMenuADLayer adds nothing, as the test before this one shows.
    device.assets.write("XYXConfig.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><adlist><ad icon=\"a1.png\" open=\"0\"/>"
                        "<ad icon=\"a2.png\" open=\"0\"/></adlist></root>");
    zelto::XYXManager::getInstance()->init();
    gbtest::ensureView();
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    engine::Node* parent = engine::Node::create();
    parent->setName("ui");
    scene->addChild(parent);
    gbtest::js("qn.GameHelper.createMenuADLayer(5, 6, 'nosuch', 1)");
    // The one child is the "ui" node added above, so a parent name that matches no node adds no
    // layer.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    gbtest::js("qn.GameHelper.createMenuADLayer(5, 6, 'ui'); qn.GameHelper.createMenuADLayer(7, 8, 'ui', 2)");
    // Fatal on failure, because the lines below read the child at index 1.
    ASSERT_EQ(parent->getChildrenCount(), 2u);
    for (engine::Node* layer : parent->getChildren()) EXPECT_EQ(layer->getName(), "menuADLayer");
    // Index 1 is the layer of the second call: x is its 7, and its fourth argument 2 became the
    // z-order.
    EXPECT_EQ(parent->getChildren().at(1)->getPosition().x, 7);
    EXPECT_EQ(parent->getChildren().at(1)->getLocalZOrder(), 2);
    gbtest::js("qn.GameHelper.createMenuADLayer(0, 0)");
    // With no parent name given, the layer is found under the scene itself rather than under "ui".
    EXPECT_NE(scene->getChildByName("menuADLayer"), nullptr);
}

TEST_F(Modules, OpenMiniProgramWithoutTheAgentShowsAToast) {
    // Emptied first, so that the single makeText call counted below can only come from
    // openMiniProgram.
    gbtest::clearJournal();
    EXPECT_EQ(gbtest::js("qn.GameHelper.openMiniProgram('gh_1', 'pages/a')"), "false");
    EXPECT_EQ(gbtest::journalOf("com/libZelto/CoreManagerNative", "makeText").size(), 1u);
}

}  // namespace
