// The advertising module from scripts: the status replay and later status changes, an opened ad's
// result, the coin and position adapters, and the small conversions of JADManager.
#include <gtest/gtest.h>

#include <thread>

#include "ad/ADSourceItem.h"
#include "platform/script/ScriptHost.h"
#include "tests/script/svc_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/script_host.h"

namespace {

using svctest::AdPlatform;
using zelto::ad::ADSourceItem;
using zelto::ad::ADSourceItemPtr;

// Drives the ad manager from two sides: scripts register callbacks and open ads through
// qn.JADManager, while short native threads report statuses, results and coins. Reports cross to
// the script on the main loop, so the tests first check that nothing has arrived and then step
// frames until it has. The item pool of the manager singleton is shared by the tests' native code
// and the script facade. A configuration has to be applied before items are added by hand, because
// their source is looked up in it.
const char* kSource =
    "<adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
    "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource>";
// The position draws on gdt alone, the one agent that kSource declares, so applying it yields a
// single item in the pool.
const char* kVideoPosition =
    "<adposition name=\"video\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
    "</adposition>";

// An empty positions string gives a document that still declares the source but no position.
std::string document(const std::string& positions) {
    return std::string("<root><adsources>") + kSource + "</adsources><adpositions>" + positions +
           "</adpositions></root>";
}

// Offers two ways to fill the pool: add puts in an item with a chosen status, and readyVideo goes
// through a configured position and a reported load.
class AdScript : public svctest::ServiceScript {
protected:
    AdPlatform* mgr() { return AdPlatform::get(); }
    // Needs an applied configuration, since it takes the first placement of the gdt source. The
    // status is written straight into the field and not through setStatus, the call the tests use
    // to report a change.
    ADSourceItemPtr add(int status) {
        auto source = mgr()->getAdConfig()->adSources.geADSource("gdt");
        auto item = std::make_shared<ADSourceItem>(source, source->placements.at(0));
        item->status = status;
        mgr()->getItemList().addEle(item);
        return item;
    }
    // A position "video" whose one item is loaded.
    ADSourceItemPtr readyVideo() {
        mgr()->init();
        applyAd(document(kVideoPosition));
        auto pool = mgr()->getItemList().snapshot();
        EXPECT_EQ(1u, pool.size());
        // The check above does not stop the test, and a fatal one cannot be used in a function
        // that returns a value. An empty pool therefore returns null, and the callers assert on
        // the result.
        if (pool.empty()) return nullptr;
        // Reports the load from another thread, as a platform would. The join makes sure the
        // status is set before the wait begins and keeps the captured pool valid.
        std::thread([&] { pool[0]->setStatus(ADSourceItem::STATUS_LOAD_SUCCESS); }).join();
        EXPECT_TRUE(framesUntil([] { return gbtest::js("qn.JADManager.isAdReady('video')") == "true"; }));
        return pool[0];
    }
    // Builds the text the script callback joins for an item: id 7 with status 3 and the rest
    // "false:3" gives "7:3:false:3".
    static std::string line(const ADSourceItemPtr& item, int status, const char* rest) {
        return std::to_string(item->getId()) + ":" + std::to_string(status) + ":" + rest;
    }
};

TEST_F(AdScript, StatusReplayReachesTheScriptPerItemAndLaterChangesEachGetTheirOwnCopy) {
    applyAd(document(""));   // sources only: nothing loads by itself
    add(ADSourceItem::STATUS_LOAD_FAIL);
    add(ADSourceItem::STATUS_LOADING);
    add(ADSourceItem::STATUS_LOAD_SUCCESS);
    const auto pool = mgr()->getItemList().snapshot();
    ASSERT_EQ(3u, pool.size());
    // The loaded item was added last but is expected at the front of the snapshot, so the pool
    // does not keep the order of adding. The lines below rely on pool[0] being that item.
    ASSERT_EQ(ADSourceItem::STATUS_LOAD_SUCCESS, pool[0]->getStatus());

    // The script calls back into the ad manager from inside the replay.
    EXPECT_EQ("3", gbtest::js("var heard = [], first = null;"
                              "qn.JADManager.setAdStatusChangedCallback(function (item) {"
                              "  first = first || item;"
                              "  heard.push([item.getId(), item.getStatus(), qn.JADManager.isAdReady('video'),"
                              "              first.getStatus()].join(':'));"
                              "});"
                              "heard.length"));
    std::string replayed;
    // The rest is the same for the three items. isAdReady is false because the document has no
    // position "video", and first is the copy of pool[0], whose status is 3.
    for (const auto& item : pool) replayed += (replayed.empty() ? "" : ";") + line(item, item->getStatus(), "false:3");
    EXPECT_EQ(replayed, gbtest::js("heard.join(';')"));
    // Has to run before a frame is stepped, while the copy held in first is still alive.
    EXPECT_EQ("true", gbtest::js("first instanceof qn.JADSourceItem && first !== null"));

    // A change reported on a platform thread reaches the script at the next main loop, with the
    // status of its moment; the copy of the replay still reads 3 in that frame.
    std::thread([&] { pool[0]->setStatus(ADSourceItem::STATUS_OPENING); }).join();
    // The reporting thread has ended, yet the script still has just the three replayed items,
    // because no main loop has run since.
    EXPECT_EQ("3", gbtest::js("heard.length"));
    ASSERT_TRUE(framesUntil([] { return gbtest::js("heard.length") == "4"; }));
    EXPECT_EQ(line(pool[0], 6, "false:3"), gbtest::js("heard[3]"));
    // The copies lived until the end of their frame.
    EXPECT_EQ("js_jsbAd_JADSourceItem_getStatus : Invalid Native Object", gbtest::jsThrows("first.getStatus()"));

    // A second callback replaces the first.
    EXPECT_EQ("3", gbtest::js("var second = [];"
                              "qn.JADManager.setAdStatusChangedCallback(function (item) {"
                              "  second.push(item.getStatus()); });"
                              "second.length"));
    std::thread([&] { pool[1]->setStatus(ADSourceItem::STATUS_LOAD_SUCCESS); }).join();
    // Three entries come from the replay on registration and the fourth is the change just
    // reported.
    ASSERT_TRUE(framesUntil([] { return gbtest::js("second.length") == "4"; }));
    EXPECT_EQ("3", gbtest::js("second[3]"));
    // The replaced callback stays at its three replayed items and one change. It heard neither the
    // second replay nor the new status.
    EXPECT_EQ("4", gbtest::js("heard.length"));
}

TEST_F(AdScript, OpenedAdResultReachesTheScriptOnceAtTheNextMainLoop) {
    const ADSourceItemPtr item = readyVideo();
    ASSERT_TRUE(item);
    // The second argument narrows the question to a type: the item comes from a video placement,
    // so "video" matches and "banner" does not.
    EXPECT_EQ("true,true,false",
              gbtest::js("[qn.JADManager.isAdReady('video'), qn.JADManager.isAdReady('video', 'video'),"
                         " qn.JADManager.isAdReady('video', 'banner')].join()"));

    gbtest::js("var opened = [];"
               "qn.JADManager.openAdC('video', function (item, result) {"
               "  opened.push([item instanceof qn.JADSourceItem, item.getId(), item.getStatus(), result].join());"
               "});");
    // The platform was asked to open the item at once, without a frame in between. The script gave
    // no parameter or geometry, so the record holds 0 for openParam and -1 for width, height, x
    // and y.
    ASSERT_EQ(std::vector<std::string>{std::to_string(item->getId()) + ":0,-1,-1,-1,-1"}, mgr()->opens());

    std::thread([&] { mgr()->openAdResult(item.get(), 0); }).join();
    // The result is already reported but waits for the main loop.
    EXPECT_EQ("0", gbtest::js("opened.length"));
    ASSERT_TRUE(framesUntil([] { return gbtest::js("opened.length") == "1"; }));
    EXPECT_EQ("true," + std::to_string(item->getId()) + "," + std::to_string(item->getStatus()) + ",0",
              gbtest::js("opened[0]"));
    // A late second result finds no callback.
    std::thread([&] { mgr()->openAdResult(item.get(), 1); }).join();
    // Gives a wrongly kept callback three frames to show up; without them the count below would
    // prove nothing.
    gbtest::frames(3);
    EXPECT_EQ("1", gbtest::js("opened.length"));
}

TEST_F(AdScript, CoinGrantsAndPositionEventsThroughTheirAdapters) {
    const ADSourceItemPtr item = readyVideo();
    ASSERT_TRUE(item);
    // The callbacks turn their arguments into text that keeps types apart: JSON.stringify shows an
    // empty string as "", and typeof in front of the event tells the number 0 from the string "0".
    gbtest::js("var coins = [], events = [];"
               "qn.JADManager.setAddGameCoinCallback(function (item, a, b, text) {"
               "  coins.push([item === null ? 'null' : item.getId(), a, b, JSON.stringify(text)].join());"
               "});"
               "qn.JADManager.addAdPositionListener('video', function (event) {"
               "  events.push(typeof event + event); });");
    // A reward for an item the pool no longer has comes with no item.
    std::thread([&] {
        // Both grants are made on one thread, and the expected text also fixes that they arrive in
        // this order.
        mgr()->addGameCoin(nullptr, 5, 6, "");
        mgr()->addGameCoin(item.get(), 1, 2, "gold");
    }).join();
    ASSERT_TRUE(framesUntil([] { return gbtest::js("coins.length") == "2"; }));
    EXPECT_EQ("null,5,6,\"\";" + std::to_string(item->getId()) + ",1,2,\"gold\"", gbtest::js("coins.join(';')"));

    std::thread([&] { item->setStatus(ADSourceItem::STATUS_OPENED); }).join();
    ASSERT_TRUE(framesUntil([] { return gbtest::js("events.length") == "1"; }));
    // The opened status reaches the listener as the number 0, which typeof event + event turns
    // into "number0".
    EXPECT_EQ("number0", gbtest::js("events[0]"));

    // An empty script callback is never called and fails nothing.
    auto* host = engine::script::ScriptHost::current();
    // Taken before the null callback is installed, so that the comparison below covers just the
    // null case.
    const std::size_t exceptions = host->uncaughtExceptionCount();
    gbtest::js("qn.JADManager.setAddGameCoinCallback(null)");
    std::thread([&] { mgr()->addGameCoin(item.get(), 3, 4, "x"); }).join();
    gbtest::frames(3);
    // Still the two earlier grants: null also took the previous callback away.
    EXPECT_EQ("2", gbtest::js("coins.length"));
    EXPECT_EQ(exceptions, host->uncaughtExceptionCount());
}

TEST_F(AdScript, ValuesAndConversionsOfTheFacade) {
    applyAd(document(""));
    // The numbers come from AdPlatform::getScreenSize, converted into a script object.
    EXPECT_EQ("{\"width\":640,\"height\":1136}", gbtest::js("JSON.stringify(qn.JADManager.getScreenSize())"));
    EXPECT_EQ("0,0,0,true", gbtest::js("var i = qn.JADSourceItem.create();"
                                       "[i.getId(), i.getIsUsed(), i.getStatus(), i.init()].join()"));

    // The text '3' is accepted because it converts to a number, while 'a' in the next call does
    // not and raises the error.
    gbtest::js("qn.JADManager.setBannerAlignment('3', 2); qn.JADManager.setBannerType(4)");
    EXPECT_EQ("js_jsbAd_JADManager_setBannerAlignment : Error processing arguments",
              gbtest::jsThrows("qn.JADManager.setBannerAlignment('a', 2)"));
    zelto::ad::BannerVAlignment v;
    zelto::ad::BannerHAlignment h;
    // Fills both references, vertical first, in the order of the script's arguments. It runs after
    // the refused call, so the 3 also shows that the failure left the earlier value in place.
    mgr()->getBannerAlignment(v, h);
    EXPECT_EQ(3, static_cast<int>(v));
    EXPECT_EQ(2, static_cast<int>(h));
    EXPECT_EQ("4", gbtest::js("qn.JADManager.getBannerType()"));

    // The setter and the getter have different names but work on the same limit.
    gbtest::js("qn.JADManager.setCustomVideoLimitNum(7)");
    EXPECT_EQ("7", gbtest::js("qn.JADManager.getVideoLimitOpenNum()"));
}

}  // namespace
