// The core module as scripts see it: the 24 classes on qn, calls into scripts by name, the
// binding rules of its tables, files and archives, prize exchange and the kit's forwarders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileUtils.h"
#include "services/Notification.h"
#include "tests/script/core_fixture.h"
#include "tests/support/device.h"

namespace {

using gbtest::js;
using gbtest::jsThrows;

class CoreModule : public coretest::Module {};

// String keys are listed in the order they were added, so this comparison checks the order of
// registration as well as the names.
TEST_F(CoreModule, TwentyFourClassesOnQnInRegistrationOrder) {
    EXPECT_EQ("JMMChnl,JMMChnlLocal,JRank,JZPFileUtils,JNotification,JNotice,JHttpFetch,JSysConfig,JCore,"
              "JExchangeData,Joptions,JExchange,JMMChnlNet,JMMChnlManager,JInAppAppraise,Jresponse,JCommunity,"
              "JActivity,JCoreManager,JFileUtils,JBrowser,JXYXManager,JXYXConfig,JUserAgreement",
              js("Object.getOwnPropertyNames(qn).join()"));
    // The first four numbers count static functions. For JHttpFetch the 8 are get1, get2, getc2,
    // getc3, post2, post3, postc3 and postc4. The last counts the prototype's functions only, as
    // it also carries plain properties such as _className.
    EXPECT_EQ("33,34,4,8,21", js("[qn.JSysConfig, qn.JFileUtils, qn.JZPFileUtils, qn.JHttpFetch].map(function (c) {"
                                 "  return Object.keys(c).length; }).concat(Object.keys(qn.JMMChnl.prototype).filter(function (k) {"
                                 "  return typeof qn.JMMChnl.prototype[k] === 'function'; }).length).join()"));
    EXPECT_EQ("JMMChnlNet,true,false", js("var p = qn.JMMChnlNet.prototype;"
                                          "[p._className, p.__nativeObj, p.__is_ref].join()"));
}

// callJsFunc takes a function name and a text of comma-separated JSON values. The name is looked
// up among qn's own functions and the text is parsed, so neither may ever run as code.
TEST_F(CoreModule, CallJsFuncPassesValuesNeverSource) {
    gbtest::LogCapture log;
    // Each call is recorded as the type of its first argument and then all arguments. evil sits on
    // the global object as a tripwire: it would leave an entry if any text were evaluated.
    js("var calls = []; qn.f = function () { calls.push(typeof arguments[0] + ':' + [].slice.call(arguments).join('|')); };"
       "globalThis.evil = function () { calls.push('evil'); };");
    // The arguments arrive as typed values: '1,2' becomes two numbers, and a missing or empty text
    // means no arguments. In the last row null joins as nothing, which leaves the two bars side by
    // side.
    const std::pair<const char*, const char*> accepted[] = {
        {"qn.JCore.callJsFunc('f', '1,2')", "number:1|2"},
        {"qn.JCore.callJsFunc('f')", "undefined:"},
        {"qn.JCore.callJsFunc('f', '')", "undefined:"},
        {"qn.JCore.callJsFunc('f', '\"a b\", true, null, 2.5')", "string:a b|true||2.5"},
    };
    for (const auto& row : accepted) {
        js("calls = [];" + std::string(row.first));
        EXPECT_EQ(row.second, js("calls.join()")) << row.first;
    }
    const char* refused[] = {
        "qn.JCore.callJsFunc('f(1);evil', '')",   // a name that is no identifier
        "qn.JCore.callJsFunc('f', '1);evil(')",   // arguments that are no JSON values
        "qn.JCore.callJsFunc('f', \"'single'\")",
        "qn.JCore.callJsFunc('g', '1')",           // no such function
        "qn.JCore.callJsFunc('toString', '')",     // inherited, not qn's own
    };
    // A refused call does not throw. It calls nothing and leaves a log line, and that line is the
    // only sign a script's author gets.
    for (const char* call : refused) {
        // The log is cleared for each row, so a line from an earlier refusal cannot pass for this
        // one.
        log.clear();
        js(std::string("calls = [];") + call);
        EXPECT_EQ("", js("calls.join()")) << call;
        EXPECT_TRUE(log.contains("callJsFunc")) << call;
    }
    // A wrong argument type for the call itself does throw, unlike a refused name or text, and is
    // reported as a wrong number of arguments.
    EXPECT_EQ("js_jsbCore_JCore_callJsFunc : wrong number of arguments", jsThrows("qn.JCore.callJsFunc('f', '1', 2)"));

    // A throw in the function is reported by the host; the caller goes on.
    js("qn.boom = function () { throw new Error('boom'); }");
    const std::size_t before = host->uncaughtExceptionCount();
    // The value 'after' shows that the statement behind the failing call still ran; the error goes
    // to the host's count and not to the caller.
    EXPECT_EQ("after", js("qn.JCore.callJsFunc('boom', ''); 'after'"));
    EXPECT_EQ(before + 1, host->uncaughtExceptionCount());
}

TEST_F(CoreModule, BindingRulesOfTheTables) {
    // Functions with several forms report a type that fits none of them as a wrong number of
    // arguments: renameFile('a', true) has two arguments, yet gets that message. readFile with
    // null or an array in second place reports the arguments themselves.
    const std::pair<const char*, const char*> throwsRows[] = {
        {"qn.JFileUtils.readFile('a.txt', null, 10)", "js_jsbCore_JFileUtils_readFile : Error processing arguments"},
        {"qn.JFileUtils.readFileZpk('a.txt', null, 10)", "js_jsbCore_JFileUtils_readFileZpk : Error processing arguments"},
        {"qn.JFileUtils.readFileNormal('a.txt', [], 10)",
         "js_jsbCore_JFileUtils_readFileNormal : Error processing arguments"},
        {"qn.JFileUtils.readFile('a.txt')", "js_jsbCore_JFileUtils_readFile : wrong number of arguments"},
        {"qn.JFileUtils.renameFile('a')", "js_jsbCore_JFileUtils_renameFile : wrong number of arguments"},
        {"qn.JFileUtils.renameFile('a', 'b', 'c', 'd')", "js_jsbCore_JFileUtils_renameFile : wrong number of arguments"},
        {"qn.JFileUtils.renameFile('a', true)", "js_jsbCore_JFileUtils_renameFile : wrong number of arguments"},
        {"qn.JFileUtils.addSearchPath('x')", "js_jsbCore_JFileUtils_addSearchPath : wrong number of arguments"},
        {"qn.JSysConfig.getDateString(1)", "js_jsbCore_JSysConfig_getDateString : wrong number of arguments"},
        {"qn.JExchangeData.prototype.getState()", "js_jsbCore_JExchangeData_getState : Invalid Native Object"},
        {"new qn.JCore()", "Constructor for the requested class is not available, please refer to the API reference."},
    };
    for (const auto& row : throwsRows) EXPECT_EQ(row.second, jsThrows(row.first)) << row.first;

    // The elapsed time comes as decimal text, and the date as fourteen digits. Five unset settings
    // joined with bars give the four bars of the fourth row, so each of them is an empty string.
    const std::pair<const char*, const char*> valueRows[] = {
        {"typeof qn.JSysConfig.get_ElapsedRealtime()", "string"},
        {"/^[0-9]+$/.test(qn.JSysConfig.get_ElapsedRealtime())", "true"},
        {"/^[0-9]{14}$/.test(qn.JSysConfig.getDateString())", "true"},
        {"[qn.JSysConfig.getWeChatOpenId(), qn.JSysConfig.getWeChatSecret(), qn.JSysConfig.getAppDownloadURL(),"
         " qn.JSysConfig.getFbInviteURL(), qn.JSysConfig.getFbImageURL()].join('|')",
         "||||"},
        {"qn.JSysConfig.getLsn()", online::kLsn},
        {"qn.JSysConfig.getPrjid()", online::kPid},
        {"typeof qn.JSysConfig.getNetState()", "number"},
        {"[qn.JInAppAppraise.startAppraise(), qn.JInAppAppraise.startComment()].join()", "true,true"},
        {"var d = qn.JExchangeData.create(); [d.getState(), '-' + d.getContent(), d.init()].join()", "0,-,true"},
    };
    for (const auto& row : valueRows) EXPECT_EQ(row.second, js(row.first)) << row.first;

    // "1500" and 1500 are one delay: the same notification id.
    const std::string id = std::to_string(zelto::notification::makeId(1500, "tea"));
    // The expected id is worked out by the kit from the number 1500, so the text '1500' must have
    // been converted on its way in. The last argument may be an empty object or null.
    EXPECT_EQ(id, js("qn.JNotification.notify('tea', '1500', 0, {})"));
    EXPECT_EQ(id, js("qn.JNotification.notify('tea', 1500, 0, null)"));
}

// Something that is no function in the callback's place is not an error: the score is sent and the
// answer is dropped.
TEST_F(CoreModule, RankSubmitWithoutAFunctionStillSubmits) {
    server.route("/AlonePostServlet", online::reply(200, "ok"));
    js("qn.JRank.submit('lsn-1', 3, 400, 5, 9, 'not a function', 'week')");
    // No script variable changes in this case, so the test waits for the request to reach the
    // server.
    ASSERT_TRUE(waitForPath("/AlonePostServlet", 1));
    js("var ranked = null; qn.JRank.submit('lsn-1', 3, 400, 5, 9, function (r) { ranked = r; }, 'week')");
    ASSERT_TRUE(framesUntil([&] { return js("String(ranked)") != "null"; }));
    // With a real function, the server's 200 reaches the script as 1.
    EXPECT_EQ("1", js("ranked"));
}

TEST_F(CoreModule, ExchangeBlockingAndWithACallback) {
    // This runs before the route exists. A failed exchange returns an object with state -100 and
    // no content, so a script has to test the state and not look for null.
    EXPECT_EQ("-100,", js("var a = qn.JExchange.use4('cup', 'Ann', '123', 'Road 1');"
                          "[a.getState(), a.getContent()].join()"));   // the service answers 404
    server.route("/exchange", online::reply(200, "<state>1</state><content>on its way</content>"));
    // use5 is use4 with a callback at the end. The object is read inside the callback, and only
    // its text is kept.
    js("var answer = null; qn.JExchange.use5('cup', 'Ann', '123', 'Road 1', function (d) {"
       "  answer = (d instanceof qn.JExchangeData) + ':' + d.getState() + ':' + d.getContent(); });");
    ASSERT_TRUE(framesUntil([&] { return js("String(answer)") != "null"; }));
    EXPECT_EQ("true:1:on its way", js("answer"));
}

TEST_F(CoreModule, FilesAndArchives) {
    // The slash is part of the directory text, as the paths below are made by plain joining.
    const std::string dir = device.writable.path() + "/";
    js("var f = qn.JFileUtils;");
    EXPECT_EQ("true", js("f.writeStringToFile('abc', '" + dir + "one.txt')"));
    // Array elements are evaluated from left to right, so the rename has finished before the new
    // name is read; 3 is the length of abc.
    EXPECT_EQ("true,abc,3", js("[f.renameFile('" + dir + "one.txt', '" + dir + "two.txt'),"
                               " f.getFileData('" + dir + "two.txt'), f.getFileSize('" + dir + "two.txt')].join()"));
    // The form with three arguments takes the directory first and then the old and new names
    // within it.
    EXPECT_EQ("true,abc", js("[f.renameFile('" + dir + "', 'two.txt', 'three.txt'),"
                             " f.getFileDataNormal('" + dir + "three.txt')].join()"));
    EXPECT_FALSE(device.writable.exists("two.txt"));
    // A missing file has size 0, the same as an empty one would, so isFileExist is needed to tell
    // them apart.
    EXPECT_EQ("0,false", js("[f.getFileSize('" + dir + "missing.txt'), f.isFileExist('" + dir + "missing.txt')].join()"));

    // addSearchResolutionsOrder with one argument adds at the back (the kit keeps its "" entry).
    js("f.setSearchResolutionsOrder(['hd/']); f.addSearchResolutionsOrder('sd/'); f.addSearchResolutionsOrder('xx/', true)");
    // After the set call the list is hd/ and the kit's empty entry. sd/ goes behind both and xx/,
    // with true, to the front, so the empty entry shows as the two commas in the middle.
    EXPECT_EQ("xx/,hd/,,sd/", js("f.getSearchResolutionsOrder().join()"));

    // The full-path cache comes as a copy, empty after a purge.
    device.assets.write("found.txt", "x");
    // This lookup is what puts found.txt into the cache, so it has to come before the copy is
    // taken.
    EXPECT_NE("", js("f.fullPathForFilename('found.txt')"));
    EXPECT_EQ("true", js("var cache = f.getFullPathCache(); 'found.txt' in cache"));
    js("f.purgeCachedEntries()");
    // The purge empties the kit's cache, while the copy taken before it still has the entry.
    EXPECT_EQ("0,true", js("[Object.keys(f.getFullPathCache()).length, 'found.txt' in cache].join()"));

    const std::string archive = gbtest::makeArchive(dir + "extra.zpk", {{"inside.txt", "packed"}});
    // The first add returns 0 and a second add of the same archive -2. The packed file can then be
    // read by its name, although getFilePath gives an empty string for it.
    EXPECT_EQ("0,-2,packed,", js("var z = qn.JZPFileUtils; [z.addZpkFile('" + archive + "'), z.addZpkFile('" + archive +
                                 "'), f.getFileDataZpk('inside.txt'), z.getFilePath('inside.txt')].join()"));
    // The script gets its own array, so pushing to it does not register an archive.
    EXPECT_EQ("true", js("var paths = z.getZpkPaths(); paths.push('other.zpk');"
                         "z.getZpkPaths().indexOf('other.zpk') < 0"));
    // three.txt holds only abc and is no archive. That gives -1, which a script can tell from the
    // -2 for a duplicate.
    EXPECT_EQ("-1", js("z.addZpkFile('" + dir + "three.txt')"));
}

TEST_F(CoreModule, RewardReachesTheScriptOnTheMainThread) {
    js("var reward = null; qn.JCoreManager.setRewardCallback(function (t) { reward = t; });"
       "qn.JCoreManager.giveReward('coins:5');");
    // The reward is given in the same script that sets the callback, but it arrives through the
    // queue, so frames have to run first.
    ASSERT_TRUE(framesUntil([&] { return js("String(reward)") != "null"; }));
    EXPECT_EQ("coins:5", js("reward"));
    // Takes the callback out again, so that no later reward calls into this test's script.
    js("qn.JCoreManager.setRewardCallback(null)");
}

}  // namespace
