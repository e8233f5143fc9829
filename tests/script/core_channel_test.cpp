// Channel switches and cross-promotion from scripts: the listener's local and network copies,
// the getters' copies and their lifetimes, and the cross-promotion configuration's lists.
#include <gtest/gtest.h>

#include "platform/engine/Ref.h"
#include "script/JMMChnl.h"
#include "channel/MMChnlManager.h"
#include "services/XYXManager.h"
#include "tests/script/core_fixture.h"

namespace {

using gbtest::js;
using gbtest::jsThrows;
using online::channelDocument;

// Each test starts from the module fixture's window, scene and script host and adds the two
// channel documents only if it needs them. What scripts receive are copies, so the checks care as
// much about when a copy is read as about what it holds.
class CoreChannel : public coretest::Module {
protected:
    // The two routes hold for the whole class, so that a test adds only the documents it is about.
    void SetUp() override {
        coretest::Module::SetUp();
        server.route("/upac/v1", online::reply(404, ""));
        server.route("/eventpostpoint/v1", online::reply(200, "{\"error\":0}"));
    }
    // The packaged set, and the one the configuration service hands out.
    void channelSets() {
        // Both sets carry bonus and tavo with different values, so one getter tells which set a
        // copy came from: tavo 2 is packaged, tavo 7 downloaded.
        device.assets.write("MMChnl.xml", channelDocument({{"bonus", "packaged"}, {"tavo", "2"}}));
        const std::string doc = channelDocument(
            {{"bonus", "downloaded"}, {"tavo", "7"}, {"timestamp", "1700000000123"}, {"mm", "0"}, {"lottery", "3"}});
        // The service's body has to be encrypted, while the packaged asset above is written as
        // plain text.
        server.route("/MmChnl/v6", online::reply(200, online::encrypt(doc)));
    }
};

// The script turns each set into text inside the callback, because the object handed over is only
// good for that call; kept holds on to it on purpose to show this.
TEST_F(CoreChannel, ListenerGetsTheLocalThenTheNetworkCopy) {
    channelSets();
    js("var heard = [], kept = null;"
       "qn.JMMChnlManager.addMMChnlChangedListener(function (s) {"
       "  kept = s;"
       "  heard.push([s instanceof qn.JMMChnlLocal ? 'local' : s instanceof qn.JMMChnlNet ? 'net' : 'plain',"
       "              s.getBonus(), s.getTavo(), s.getM_mmchnlValues().bonus].join(':'));"
       "});"
       "qn.JMMChnlManager.init();");
    // The callback runs from the engine's queue, so frames have to be stepped while waiting. Two
    // entries are expected, one for each set.
    ASSERT_TRUE(framesUntil([&] { return js("heard.length") == "2"; }));
    // The getter and the value map must agree inside the callback: bonus appears at both ends of
    // each entry, as in local:packaged:2:packaged.
    EXPECT_EQ("local:packaged:2:packaged,net:downloaded:7:downloaded", js("heard.join()"));
    // The listener's copy went with the call.
    EXPECT_EQ("js_jsbCore_JMMChnl_getBonus : Invalid Native Object", jsThrows("kept.getBonus()"));

    // A listener added now is caught up with both sets, the local one first.
    js("var late = []; qn.JMMChnlManager.addMMChnlChangedListener(function (s) { late.push(s.getBonus()); });");
    // There is no second init here, so both calls come from adding the listener.
    ASSERT_TRUE(framesUntil([&] { return js("late.length") == "2"; }));
    EXPECT_EQ("packaged,downloaded", js("late.join()"));
}

// Of the network document, tavo 7, mm 0 and lottery 3 come back through getTavo, getMm and
// getFottery. Neither document names a gift delay, so it reads -1, and the packaged set, which has
// no mm, reads 1 there.
TEST_F(CoreChannel, GettersCopyAtTheTimeOfTheCall) {
    channelSets();
    // Before init there is no network set, and the getter answers null rather than an empty
    // object.
    EXPECT_EQ("true", js("qn.JMMChnlManager.getMMChnlNet() === null"));
    js("qn.JMMChnlManager.init();");
    ASSERT_TRUE(framesUntil([&] { return jsTrue("qn.JMMChnlManager.getMMChnlNet() !== null"); }));

    // The three copies are taken together and read without stepping a frame in between, since the
    // end of a frame would release them.
    js("var net = qn.JMMChnlManager.getMMChnlNet(), local = qn.JMMChnlManager.getMMChnlLocal();"
       "var now = qn.JMMChnlManager.getMMChnl();");
    // The third object is compared by its exact prototype, because instanceof qn.JMMChnl would not
    // rule out an object of a derived class.
    EXPECT_EQ("true,true,true", js("[net instanceof qn.JMMChnlNet, local instanceof qn.JMMChnlLocal,"
                                   " Object.getPrototypeOf(now) === qn.JMMChnl.prototype].join()"));
    // Inherited getters, the time stamp as decimal text, the kit's defaults in a copy.
    EXPECT_EQ("7,string:1700000000123,0,3,-1,1", js("[net.getTavo(), typeof net.getTimestamp() + ':' + net.getTimestamp(),"
                                                    " net.getMm(), net.getFottery(), net.getGiftDelay(), local.getMm()].join()"));
    EXPECT_EQ("2,packaged", js("[local.getTavo(), local.getBonus()].join()"));
    // Copies from these two getters come with an empty value map, unlike the object a listener
    // gets and unlike getMMChnl below. Scripts have to use the single getters on them.
    EXPECT_EQ("0,0", js("[Object.keys(local.getM_mmchnlValues()).length,"
                        " Object.keys(net.getM_mmchnlValues()).length].join()"));
    // Once the download is in, the combined set carries the network values, and its map is filled.
    EXPECT_EQ("downloaded,7,1700000000123", js("var v = now.getM_mmchnlValues(); [v.bonus, v.tavo, v.timestamp].join()"));
    EXPECT_NE(std::string::npos, js("now.getM_mmchnl()").find("<bonus>downloaded</bonus>"));
    EXPECT_EQ("false", js("qn.JMMChnlManager.getMMChnl() === now"));   // a new copy each time

    // Copies are autoreleased: nothing of them outlives the frame.
    EXPECT_GT(engine::ledger::count<jzelto::JMMChnl>(), 0u);
    gbtest::frames(1);
    // The count drops to zero although net, local and now still refer to their script objects: a
    // script reference does not keep the native copy alive.
    EXPECT_EQ(0u, engine::ledger::count<jzelto::JMMChnl>());
    // The script object outlives its native one, and a call on it ends in a named error.
    EXPECT_EQ("js_jsbCore_JMMChnl_getTavo : Invalid Native Object", jsThrows("net.getTavo()"));
}

// An object from create holds plain zeros, not the kit's defaults: the gift delay is 0 here and -1
// in a copy of a parsed set. The leading '-' makes an empty string visible in the joined text.
TEST_F(CoreChannel, CreateGivesZerosAndSavingStoresTheText) {
    EXPECT_EQ("0,0,0,-,-,0,{}", js("var c = qn.JMMChnl.create();"
                                   "[c.getMm(), c.getAd(), c.getGiftDelay(), '-' + c.getBonus(), '-' + c.getM_mmchnl(),"
                                   " c.getTimestamp(), JSON.stringify(c.getM_mmchnlValues())].join()"));
    // No frame has run since create, so c is still alive and the argument count is the only thing
    // wrong with this call.
    EXPECT_EQ("js_jsbCore_JMMChnl_getMm : wrong number of arguments: 1, was expecting 0", jsThrows("c.getMm(1)"));
    js("qn.JMMChnlLocal.saveMMChnlToFile('<response><bonus>saved</bonus></response>')");
    // Only the word is searched for, so the check does not depend on how the preferences file
    // stores the markup around it.
    EXPECT_NE(std::string::npos, device.writable.read("ZeltoPrefs.xml").find("saved"));
}

// One call to init has to start both parts, so both the channel sets and the cross-promotion file
// are in place before it.
TEST_F(CoreChannel, CoreInitStartsTheKitThenCrossPromotion) {
    channelSets();
    device.assets.write("XYXConfig.xml", "<?xml version=\"1.0\"?><root><adlist><ad icon=\"a.png\"/></adlist></root>");
    // The expression counts the search paths ending in ../../Resources/, so the same text can be
    // run before init, after it and after a second one.
    const char* resources = "qn.JFileUtils.getSearchPaths().filter(function (p) {"
                            "  return /\\.\\.\\/\\.\\.\\/Resources\\/$/.test(p); }).length";
    EXPECT_EQ("0", js(resources));
    js("var heard = 0; qn.JMMChnlManager.addMMChnlChangedListener(function () { ++heard; }); qn.JCore.init();");
    EXPECT_EQ("1", js(resources));   // at the back of the list
    // pop shortens only the array the script received: the second init below brings the count to
    // 2, not back to 1.
    EXPECT_EQ("true", js("/Resources\\/$/.test(qn.JFileUtils.getSearchPaths().pop())"));
    // No frame is stepped before this check, so the cross-promotion file must have been read
    // within init itself.
    EXPECT_EQ("a.png", js("qn.JXYXManager.getConfig().getIconList().join()"));
    ASSERT_TRUE(framesUntil([&] { return js("heard") == "2"; }));   // the switches started too
    js("qn.JCore.init()");
    EXPECT_EQ("2", js(resources));   // each call adds it once more
}

TEST_F(CoreChannel, CrossPromotionConfigurationAsParallelLists) {
    // Before init the configuration is null but the game list is an empty array, so a script may
    // read the list's length at once but must test the configuration first.
    EXPECT_EQ("true,0", js("[qn.JXYXManager.getConfig() === null, qn.JXYXManager.getGameList().length].join()"));
    // The second and third entries leave out different attributes, to show what each list holds in
    // the gaps.
    device.assets.write("XYXConfig.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><adlist>"
                        "<ad icon=\"a.png\" image=\"a.jpg\" linkUrl=\"http://a\" open=\"1\" param=\"pa\" plist=\"a.plist\"/>"
                        "<ad image=\"b.jpg\" linkUrl=\"http://b\" open=\"2\"/>"
                        "<ad icon=\"c.png\" param=\"pc\"/>"
                        "</adlist><videolist><ad icon=\"v1.mp4\"/><ad icon=\"v2.mp4\"/></videolist>"
                        "<gamelist>g1,g2</gamelist></root>");
    js("qn.JXYXManager.init(); var x = qn.JXYXManager.getConfig();");
    EXPECT_EQ("true,true", js("[x instanceof qn.JXYXConfig, x.getLoaded()].join()"));
    // Every list has one element per ad, with an empty string for a missing attribute, so one
    // index means the same ad in all six. Index 1 is the second ad: icon "", image b.jpg, open 2.
    // The video entries do not show up among the icons.
    EXPECT_EQ("[[\"a.png\",\"\",\"c.png\"],[\"a.jpg\",\"b.jpg\",\"\"],[\"http://a\",\"http://b\",\"\"],"
              "[\"1\",\"2\",\"\"],[\"pa\",\"\",\"pc\"],[\"a.plist\",\"\",\"\"]]",
              js("JSON.stringify([x.getIconList(), x.getImageList(), x.getLinkUrlList(), x.getOpenList(),"
                 " x.getParamList(), x.getPList()])"));
    const auto& games = zelto::XYXManager::getInstance()->getConfig()->gameList;
    // Without this guard, two empty lists would compare equal and the check below would prove
    // nothing.
    ASSERT_FALSE(games.empty());
    std::string expected = "[";
    // Builds the JSON text by hand from the kit's own list: names x and y give ["x","y"]. Nothing
    // is escaped, so the names must not contain quotes or backslashes.
    for (size_t i = 0; i < games.size(); ++i) expected += (i ? ",\"" : "\"") + games[i] + "\"";
    EXPECT_EQ(expected + "]", js("JSON.stringify(qn.JXYXManager.getGameList())"));
    // A configuration made by a script is valid but not loaded, and its lists are empty. It does
    // not pick up what init has read.
    EXPECT_EQ("false,0", js("var e = new qn.JXYXConfig(); [e.getLoaded(), e.getIconList().length].join()"));
    EXPECT_EQ("undefined", js("typeof qn.JXYXConfig.create"));
}

}  // namespace
