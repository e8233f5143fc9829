// The bindings of the module jsbCore: device and app data, start-up, pages, exchange,
// notifications, leaderboard, agreement, rating, files and archives, HTTP, channel switches and
// cross-promotion.
#include "script/jsb_core.h"

#include "script/JCore.h"
#include "script/JFileUtils.h"
#include "script/JHttpFetch.h"
#include "script/JMMChnl.h"
#include "script/JSysConfig.h"
#include "script/JXYX.h"

// One line for each class that register_all_jsbCore registers, in the same order as the calls
// there. JSB_CORE_TABLE takes the addresses of jsb_jzelto_JMMChnl_class and
// jsb_jzelto_JMMChnl_prototype, and of the like pair for each other class, so a class registered
// below without its line here has no such names to point at. The lines stand at file scope,
// outside the anonymous namespace that hides the natives and the tables.
JSB_DEFINE_CLASS_VARIABLES(JMMChnl);
JSB_DEFINE_CLASS_VARIABLES(JMMChnlLocal);
JSB_DEFINE_CLASS_VARIABLES(JRank);
JSB_DEFINE_CLASS_VARIABLES(JZPFileUtils);
JSB_DEFINE_CLASS_VARIABLES(JNotification);
JSB_DEFINE_CLASS_VARIABLES(JNotice);
JSB_DEFINE_CLASS_VARIABLES(JHttpFetch);
JSB_DEFINE_CLASS_VARIABLES(JSysConfig);
JSB_DEFINE_CLASS_VARIABLES(JCore);
JSB_DEFINE_CLASS_VARIABLES(JExchangeData);
JSB_DEFINE_CLASS_VARIABLES(Joptions);
JSB_DEFINE_CLASS_VARIABLES(JExchange);
JSB_DEFINE_CLASS_VARIABLES(JMMChnlNet);
JSB_DEFINE_CLASS_VARIABLES(JMMChnlManager);
JSB_DEFINE_CLASS_VARIABLES(JInAppAppraise);
JSB_DEFINE_CLASS_VARIABLES(Jresponse);
JSB_DEFINE_CLASS_VARIABLES(JCommunity);
JSB_DEFINE_CLASS_VARIABLES(JActivity);
JSB_DEFINE_CLASS_VARIABLES(JCoreManager);
JSB_DEFINE_CLASS_VARIABLES(JFileUtils);
JSB_DEFINE_CLASS_VARIABLES(JBrowser);
JSB_DEFINE_CLASS_VARIABLES(JXYXManager);
JSB_DEFINE_CLASS_VARIABLES(JXYXConfig);
JSB_DEFINE_CLASS_VARIABLES(JUserAgreement);

namespace {

using namespace jzelto;

// ---- JCore ----

JSB_STATIC(jsbCore, JCore, init, &JCore::init)
JSB_STATIC_DEFAULTS(jsbCore, JCore, callJsFunc, &JCore::callJsFunc, 1, std::make_tuple(std::string()))

const JSFunctionSpec js_jsbCore_JCore_static[] = {
    JSB_FN("init", js_jsbCore_JCore_init, 0),
    JSB_FN("callJsFunc", js_jsbCore_JCore_callJsFunc, 1),
    JS_FS_END,
};

// ---- JSysConfig ----

JSB_STATIC(jsbCore, JSysConfig, getAdvertisingId, &JSysConfig::getAdvertisingId)
JSB_STATIC(jsbCore, JSysConfig, getAppDownloadURL, &JSysConfig::getAppDownloadURL)
JSB_STATIC(jsbCore, JSysConfig, getMmid, &JSysConfig::getMmid)
JSB_STATIC(jsbCore, JSysConfig, getPayTimes, &JSysConfig::getPayTimes)
JSB_STATIC(jsbCore, JSysConfig, getFbInviteURL, &JSysConfig::getFbInviteURL)
JSB_STATIC(jsbCore, JSysConfig, getAppid, &JSysConfig::getAppid)
JSB_STATIC(jsbCore, JSysConfig, getImsi, &JSysConfig::getImsi)
JSB_STATIC(jsbCore, JSysConfig, setStringToPasterBoard, &JSysConfig::setStringToPasterBoard)
JSB_STATIC(jsbCore, JSysConfig, getMobile, &JSysConfig::getMobile)
JSB_STATIC(jsbCore, JSysConfig, get_app_installed, &JSysConfig::get_app_installed)
JSB_STATIC(jsbCore, JSysConfig, getFbImageURL, &JSysConfig::getFbImageURL)
JSB_STATIC(jsbCore, JSysConfig, getAppVersion, &JSysConfig::getAppVersion)
JSB_STATIC(jsbCore, JSysConfig, getImei, &JSysConfig::getImei)
JSB_STATIC(jsbCore, JSysConfig, getMoilemodel, &JSysConfig::getMoilemodel)
JSB_STATIC(jsbCore, JSysConfig, get_ElapsedRealtime, &JSysConfig::get_ElapsedRealtime)
JSB_STATIC(jsbCore, JSysConfig, getDateString, &JSysConfig::getDateString)
JSB_STATIC(jsbCore, JSysConfig, getWeChatOpenId, &JSysConfig::getWeChatOpenId)
JSB_STATIC(jsbCore, JSysConfig, getMacaddress, &JSysConfig::getMacaddress)
JSB_STATIC(jsbCore, JSysConfig, isRoot, &JSysConfig::isRoot)
JSB_STATIC(jsbCore, JSysConfig, getMmAppid, &JSysConfig::getMmAppid)
JSB_STATIC(jsbCore, JSysConfig, getPrjid, &JSysConfig::getPrjid)
JSB_STATIC(jsbCore, JSysConfig, getPackage, &JSysConfig::getPackage)
JSB_STATIC(jsbCore, JSysConfig, getCountryIndex, &JSysConfig::getCountryIndex)
JSB_STATIC(jsbCore, JSysConfig, getExtPath, &JSysConfig::getExtPath)
JSB_STATIC(jsbCore, JSysConfig, getChannel, &JSysConfig::getChannel)
JSB_STATIC(jsbCore, JSysConfig, getWeChatSecret, &JSysConfig::getWeChatSecret)
JSB_STATIC(jsbCore, JSysConfig, getNetState, &JSysConfig::getNetState)
JSB_STATIC(jsbCore, JSysConfig, genAppJsonString, &JSysConfig::genAppJsonString)
JSB_STATIC(jsbCore, JSysConfig, getSystemVersion, &JSysConfig::getSystemVersion)
JSB_STATIC(jsbCore, JSysConfig, getCountry, &JSysConfig::getCountry)
JSB_STATIC(jsbCore, JSysConfig, getLsn, &JSysConfig::getLsn)
JSB_STATIC(jsbCore, JSysConfig, getWritablePath, &JSysConfig::getWritablePath)
JSB_STATIC(jsbCore, JSysConfig, getAppName, &JSysConfig::getAppName)

const JSFunctionSpec js_jsbCore_JSysConfig_static[] = {
    JSB_FN("getAdvertisingId", js_jsbCore_JSysConfig_getAdvertisingId, 0),
    JSB_FN("getAppDownloadURL", js_jsbCore_JSysConfig_getAppDownloadURL, 0),
    JSB_FN("getMmid", js_jsbCore_JSysConfig_getMmid, 0),
    JSB_FN("getPayTimes", js_jsbCore_JSysConfig_getPayTimes, 0),
    JSB_FN("getFbInviteURL", js_jsbCore_JSysConfig_getFbInviteURL, 0),
    JSB_FN("getAppid", js_jsbCore_JSysConfig_getAppid, 0),
    JSB_FN("getImsi", js_jsbCore_JSysConfig_getImsi, 0),
    JSB_FN("setStringToPasterBoard", js_jsbCore_JSysConfig_setStringToPasterBoard, 1),
    JSB_FN("getMobile", js_jsbCore_JSysConfig_getMobile, 0),
    JSB_FN("get_app_installed", js_jsbCore_JSysConfig_get_app_installed, 1),
    JSB_FN("getFbImageURL", js_jsbCore_JSysConfig_getFbImageURL, 0),
    JSB_FN("getAppVersion", js_jsbCore_JSysConfig_getAppVersion, 0),
    JSB_FN("getImei", js_jsbCore_JSysConfig_getImei, 0),
    JSB_FN("getMoilemodel", js_jsbCore_JSysConfig_getMoilemodel, 0),
    JSB_FN("get_ElapsedRealtime", js_jsbCore_JSysConfig_get_ElapsedRealtime, 0),
    JSB_FN("getDateString", js_jsbCore_JSysConfig_getDateString, 0),
    JSB_FN("getWeChatOpenId", js_jsbCore_JSysConfig_getWeChatOpenId, 0),
    JSB_FN("getMacaddress", js_jsbCore_JSysConfig_getMacaddress, 0),
    JSB_FN("isRoot", js_jsbCore_JSysConfig_isRoot, 0),
    JSB_FN("getMmAppid", js_jsbCore_JSysConfig_getMmAppid, 0),
    JSB_FN("getPrjid", js_jsbCore_JSysConfig_getPrjid, 0),
    JSB_FN("getPackage", js_jsbCore_JSysConfig_getPackage, 0),
    JSB_FN("getCountryIndex", js_jsbCore_JSysConfig_getCountryIndex, 0),
    JSB_FN("getExtPath", js_jsbCore_JSysConfig_getExtPath, 0),
    JSB_FN("getChannel", js_jsbCore_JSysConfig_getChannel, 0),
    JSB_FN("getWeChatSecret", js_jsbCore_JSysConfig_getWeChatSecret, 0),
    JSB_FN("getNetState", js_jsbCore_JSysConfig_getNetState, 0),
    JSB_FN("genAppJsonString", js_jsbCore_JSysConfig_genAppJsonString, 0),
    JSB_FN("getSystemVersion", js_jsbCore_JSysConfig_getSystemVersion, 0),
    JSB_FN("getCountry", js_jsbCore_JSysConfig_getCountry, 0),
    JSB_FN("getLsn", js_jsbCore_JSysConfig_getLsn, 0),
    JSB_FN("getWritablePath", js_jsbCore_JSysConfig_getWritablePath, 0),
    JSB_FN("getAppName", js_jsbCore_JSysConfig_getAppName, 0),
    JS_FS_END,
};

// ---- JCoreManager ----

JSB_STATIC(jsbCore, JCoreManager, giveReward, &JCoreManager::giveReward)
JSB_STATIC(jsbCore, JCoreManager, setRewardCallback, &JCoreManager::setRewardCallback)
JSB_STATIC(jsbCore, JCoreManager, init, &JCoreManager::init)
JSB_STATIC(jsbCore, JCoreManager, onExit, &JCoreManager::onExit)

const JSFunctionSpec js_jsbCore_JCoreManager_static[] = {
    JSB_FN("giveReward", js_jsbCore_JCoreManager_giveReward, 1),
    JSB_FN("setRewardCallback", js_jsbCore_JCoreManager_setRewardCallback, 1),
    JSB_FN("init", js_jsbCore_JCoreManager_init, 0),
    JSB_FN("onExit", js_jsbCore_JCoreManager_onExit, 0),
    JS_FS_END,
};

// ---- JActivity, JBrowser, JNotice, JCommunity ----

JSB_STATIC(jsbCore, JActivity, getUrl, &JActivity::getUrl)
JSB_STATIC(jsbCore, JActivity, open, &JActivity::open)

const JSFunctionSpec js_jsbCore_JActivity_static[] = {
    JSB_FN("getUrl", js_jsbCore_JActivity_getUrl, 0),
    JSB_FN("open", js_jsbCore_JActivity_open, 0),
    JS_FS_END,
};

// JSB_STATIC receives only the member pointer and no argument count. The count is written by hand
// in the table row, 2 for openActivityWeb and 1 for open, so a change to a C++ signature needs the
// matching row changed too. The native's name is put together from module, class and function:
// jsbCore, JBrowser and open give js_jsbCore_JBrowser_open, which is the name the row must use.
JSB_STATIC(jsbCore, JBrowser, openActivityWeb, &JBrowser::openActivityWeb)
JSB_STATIC(jsbCore, JBrowser, open, &JBrowser::open)
JSB_STATIC(jsbCore, JBrowser, openInnerWeb, &JBrowser::openInnerWeb)
JSB_STATIC(jsbCore, JBrowser, openDialogWeb, &JBrowser::openDialogWeb)

const JSFunctionSpec js_jsbCore_JBrowser_static[] = {
    JSB_FN("openActivityWeb", js_jsbCore_JBrowser_openActivityWeb, 2),
    JSB_FN("open", js_jsbCore_JBrowser_open, 1),
    JSB_FN("openInnerWeb", js_jsbCore_JBrowser_openInnerWeb, 1),
    JSB_FN("openDialogWeb", js_jsbCore_JBrowser_openDialogWeb, 2),
    JS_FS_END,
};

// JNotice binds the same two function names as JActivity. The natives do not collide inside the
// shared anonymous namespace because the class name is part of each: js_jsbCore_JNotice_open
// beside js_jsbCore_JActivity_open.
JSB_STATIC(jsbCore, JNotice, getUrl, &JNotice::getUrl)
JSB_STATIC(jsbCore, JNotice, open, &JNotice::open)

const JSFunctionSpec js_jsbCore_JNotice_static[] = {
    JSB_FN("getUrl", js_jsbCore_JNotice_getUrl, 0),
    JSB_FN("open", js_jsbCore_JNotice_open, 0),
    JS_FS_END,
};

// This open takes one argument, unlike the open of JActivity and of JNotice, whose rows say 0, so
// a script cannot treat the three classes as interchangeable.
JSB_STATIC(jsbCore, JCommunity, open, &JCommunity::open)

const JSFunctionSpec js_jsbCore_JCommunity_static[] = {
    JSB_FN("open", js_jsbCore_JCommunity_open, 1),
    JS_FS_END,
};

// ---- JExchangeData, JExchange ----

JSB_CREATE(jsbCore, JExchangeData, JExchangeData)
JSB_FIELD(jsbCore, JExchangeData, getContent, JExchangeData, &JExchangeData::content)
JSB_METHOD(jsbCore, JExchangeData, init, JExchangeData, &JExchangeData::init)
JSB_FIELD(jsbCore, JExchangeData, getState, JExchangeData, &JExchangeData::state)

const JSFunctionSpec js_jsbCore_JExchangeData_functions[] = {
    JSB_FN("getContent", js_jsbCore_JExchangeData_getContent, 0),
    JSB_FN("init", js_jsbCore_JExchangeData_init, 0),
    JSB_FN("getState", js_jsbCore_JExchangeData_getState, 0),
    JS_FS_END,
};
// Functions called on the class itself go in this table and functions called on an instance go in
// the one above. create belongs here because the caller has no instance yet. Both arrays must end
// with JS_FS_END, as SpiderMonkey walks a JSFunctionSpec array until it meets that entry and would
// otherwise read past the end.
const JSFunctionSpec js_jsbCore_JExchangeData_static[] = {
    JSB_FN("create", js_jsbCore_JExchangeData_create, 0),
    JS_FS_END,
};

// The two forms carry their argument count in the name, 5 and 4, so each is a function of its own
// and needs no overload handling such as renameFile has.
JSB_STATIC(jsbCore, JExchange, use5, &JExchange::use5)
JSB_STATIC(jsbCore, JExchange, use4, &JExchange::use4)

const JSFunctionSpec js_jsbCore_JExchange_static[] = {
    JSB_FN("use5", js_jsbCore_JExchange_use5, 5),
    JSB_FN("use4", js_jsbCore_JExchange_use4, 4),
    JS_FS_END,
};

// ---- JNotification, JRank, JUserAgreement, JInAppAppraise ----

JSB_STATIC(jsbCore, JNotification, cancel, &JNotification::cancel)
JSB_STATIC(jsbCore, JNotification, cancelAll, &JNotification::cancelAll)
JSB_STATIC(jsbCore, JNotification, notify, &JNotification::notify)

const JSFunctionSpec js_jsbCore_JNotification_static[] = {
    JSB_FN("cancel", js_jsbCore_JNotification_cancel, 1),
    JSB_FN("cancelAll", js_jsbCore_JNotification_cancelAll, 0),
    JSB_FN("notify", js_jsbCore_JNotification_notify, 4),
    JS_FS_END,
};

// submit has the longest argument list in these tables, seven values. They are passed by position,
// so adding, dropping or reordering a parameter of JRank::submit changes what existing script
// calls mean, and the 7 in the row has to follow.
JSB_STATIC(jsbCore, JRank, getUrl, &JRank::getUrl)
JSB_STATIC(jsbCore, JRank, submit, &JRank::submit)

const JSFunctionSpec js_jsbCore_JRank_static[] = {
    JSB_FN("getUrl", js_jsbCore_JRank_getUrl, 0),
    JSB_FN("submit", js_jsbCore_JRank_submit, 7),
    JS_FS_END,
};

// Three separate calls without arguments: one asks for the state, one opens the agreement and one
// accepts it. Nothing in these bindings ties them together, so the order in which a script calls
// them is left to the script and to JUserAgreement itself.
JSB_STATIC(jsbCore, JUserAgreement, isAccepted, &JUserAgreement::isAccepted)
JSB_STATIC(jsbCore, JUserAgreement, open, &JUserAgreement::open)
JSB_STATIC(jsbCore, JUserAgreement, accept, &JUserAgreement::accept)

const JSFunctionSpec js_jsbCore_JUserAgreement_static[] = {
    JSB_FN("isAccepted", js_jsbCore_JUserAgreement_isAccepted, 0),
    JSB_FN("open", js_jsbCore_JUserAgreement_open, 0),
    JSB_FN("accept", js_jsbCore_JUserAgreement_accept, 0),
    JS_FS_END,
};

// Neither function takes an argument, and the class has a static table only, which is the shape
// JSB_CORE_STATIC_CLASS expects.
JSB_STATIC(jsbCore, JInAppAppraise, startAppraise, &JInAppAppraise::startAppraise)
JSB_STATIC(jsbCore, JInAppAppraise, startComment, &JInAppAppraise::startComment)

const JSFunctionSpec js_jsbCore_JInAppAppraise_static[] = {
    JSB_FN("startAppraise", js_jsbCore_JInAppAppraise_startAppraise, 0),
    JSB_FN("startComment", js_jsbCore_JInAppAppraise_startComment, 0),
    JS_FS_END,
};

// ---- JFileUtils, JZPFileUtils ----

// The three reads fill a buffer the script cannot supply: with their three arguments they
// convert the path and the size, then fail as a conversion does, and read nothing.
bool bufferReadFails(JSContext* cx, unsigned argc, JS::Value* vp, const jsb::Site& site) {
    // The usual SpiderMonkey view of a native's stack frame: argc arguments, the this value and
    // the slot for the return value, all reached through vp. No return value is set in this
    // function, since each path out of it is a failure.
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // The count is checked before anything is indexed, because args[i] is valid only for i below
    // argc. A call with two arguments, such as readFile("a.txt", buf), leaves here with argc 2,
    // before args[2] could be touched.
    if (argc != 3) return jsb::failCount(cx, site);
    // The context keeps a pointer to site, not a copy, so site has to live as long as c does. That
    // holds because c is local and site belongs to the caller.
    jsb::CallContext c{cx, args.thisv(), &site};
    std::string path;
    // Both locals exist only to give the conversions somewhere to write. Nothing reads them
    // afterwards.
    unsigned int size = 0;
    // Index 1, the buffer, is skipped on purpose: only the path at 0 and the size at 2 are
    // converted. The results of both conversions are ignored, so a path that does not convert does
    // not stop the size from being tried.
    jsb::Convert<std::string>::fromJS(c, args[0], &path);
    jsb::Convert<unsigned int>::fromJS(c, args[2], &size);
    // Reached whether or not the conversions worked. For example readFile("a.txt", buf, 16)
    // converts "a.txt" and 16 and still ends here, so a script gets the argument failure even for
    // arguments that look right, and no file is opened.
    return jsb::failArguments(cx, site);
}
// Defines the whole native for one buffer read, used for readFileNormal, readFile and readFileZpk.
// The three share bufferReadFails and differ only in the site they pass, which is built from their
// own function name. The natives get the same style of name as those of JSB_STATIC, so the table
// below lists them like any other row.
#define JSB_BUFFER_READ(fn) \
    JSB_NATIVE_(jsbCore, JFileUtils, fn) { return bufferReadFails(cx, argc, vp, JSB_SITE_(jsbCore, JFileUtils, fn, "")); }

using RenamePaths = bool (*)(const std::string&, const std::string&);
using RenameInDirectory = bool (*)(const std::string&, const std::string&, const std::string&);

// Taking the address of a function works without help only while its name is not overloaded.
// renameFile has a form with two strings and one with three, so each is picked by a static_cast to
// RenamePaths or RenameInDirectory, and its row gives the smaller count, 2.
// addSearchResolutionsOrder is bound with one required argument and a tuple that supplies false
// for the argument after it, so its row says 1. Giving another function here a second overload
// calls for the same cast.
JSB_STATIC(jsbCore, JFileUtils, writeDataToFile, &JFileUtils::writeDataToFile)
JSB_STATIC(jsbCore, JFileUtils, fullPathForFilename, &JFileUtils::fullPathForFilename)
JSB_STATIC(jsbCore, JFileUtils, getExternalPath, &JFileUtils::getExternalPath)
JSB_STATIC(jsbCore, JFileUtils, removeFile, &JFileUtils::removeFile)
JSB_STATIC(jsbCore, JFileUtils, isAbsolutePath, &JFileUtils::isAbsolutePath)
JSB_STATIC_OVERLOADS(jsbCore, JFileUtils, renameFile, static_cast<RenamePaths>(&JFileUtils::renameFile),
                     static_cast<RenameInDirectory>(&JFileUtils::renameFile))
JSB_STATIC(jsbCore, JFileUtils, getFileDataZpk, &JFileUtils::getFileDataZpk)
JSB_STATIC(jsbCore, JFileUtils, getFileDataNormal, &JFileUtils::getFileDataNormal)
JSB_BUFFER_READ(readFileNormal)
JSB_STATIC(jsbCore, JFileUtils, getSearchPaths, &JFileUtils::getSearchPaths)
JSB_BUFFER_READ(readFile)
JSB_STATIC(jsbCore, JFileUtils, getFileSizeNormal, &JFileUtils::getFileSizeNormal)
JSB_STATIC(jsbCore, JFileUtils, removeDirectory, &JFileUtils::removeDirectory)
JSB_STATIC(jsbCore, JFileUtils, getFileSize, &JFileUtils::getFileSize)
JSB_STATIC(jsbCore, JFileUtils, getFileData, &JFileUtils::getFileData)
JSB_STATIC(jsbCore, JFileUtils, setSearchPaths, &JFileUtils::setSearchPaths)
JSB_STATIC(jsbCore, JFileUtils, writeStringToFile, &JFileUtils::writeStringToFile)
JSB_STATIC(jsbCore, JFileUtils, setSearchResolutionsOrder, &JFileUtils::setSearchResolutionsOrder)
JSB_STATIC_DEFAULTS(jsbCore, JFileUtils, addSearchResolutionsOrder, &JFileUtils::addSearchResolutionsOrder, 1,
                    std::make_tuple(false))
JSB_STATIC(jsbCore, JFileUtils, getFullPathCache, &JFileUtils::getFullPathCache)
JSB_STATIC(jsbCore, JFileUtils, addSearchPath, &JFileUtils::addSearchPath)
JSB_STATIC(jsbCore, JFileUtils, isFileExist, &JFileUtils::isFileExist)
JSB_STATIC(jsbCore, JFileUtils, purgeCachedEntries, &JFileUtils::purgeCachedEntries)
JSB_STATIC(jsbCore, JFileUtils, fullPathFromRelativeFile, &JFileUtils::fullPathFromRelativeFile)
JSB_STATIC(jsbCore, JFileUtils, getSuitableFOpen, &JFileUtils::getSuitableFOpen)
JSB_STATIC(jsbCore, JFileUtils, getFileExtension, &JFileUtils::getFileExtension)
JSB_STATIC(jsbCore, JFileUtils, setWritablePath, &JFileUtils::setWritablePath)
JSB_STATIC(jsbCore, JFileUtils, isDirectoryExist, &JFileUtils::isDirectoryExist)
JSB_STATIC(jsbCore, JFileUtils, setDefaultResourceRootPath, &JFileUtils::setDefaultResourceRootPath)
JSB_STATIC(jsbCore, JFileUtils, getSearchResolutionsOrder, &JFileUtils::getSearchResolutionsOrder)
JSB_BUFFER_READ(readFileZpk)
JSB_STATIC(jsbCore, JFileUtils, getFileSizeZpk, &JFileUtils::getFileSizeZpk)
JSB_STATIC(jsbCore, JFileUtils, createDirectory, &JFileUtils::createDirectory)
JSB_STATIC(jsbCore, JFileUtils, getWritablePath, &JFileUtils::getWritablePath)

const JSFunctionSpec js_jsbCore_JFileUtils_static[] = {
    JSB_FN("writeDataToFile", js_jsbCore_JFileUtils_writeDataToFile, 2),
    JSB_FN("fullPathForFilename", js_jsbCore_JFileUtils_fullPathForFilename, 1),
    JSB_FN("getExternalPath", js_jsbCore_JFileUtils_getExternalPath, 0),
    JSB_FN("removeFile", js_jsbCore_JFileUtils_removeFile, 1),
    JSB_FN("isAbsolutePath", js_jsbCore_JFileUtils_isAbsolutePath, 1),
    JSB_FN("renameFile", js_jsbCore_JFileUtils_renameFile, 2),
    JSB_FN("getFileDataZpk", js_jsbCore_JFileUtils_getFileDataZpk, 1),
    JSB_FN("getFileDataNormal", js_jsbCore_JFileUtils_getFileDataNormal, 1),
    JSB_FN("readFileNormal", js_jsbCore_JFileUtils_readFileNormal, 3),
    JSB_FN("getSearchPaths", js_jsbCore_JFileUtils_getSearchPaths, 0),
    JSB_FN("readFile", js_jsbCore_JFileUtils_readFile, 3),
    JSB_FN("getFileSizeNormal", js_jsbCore_JFileUtils_getFileSizeNormal, 1),
    JSB_FN("removeDirectory", js_jsbCore_JFileUtils_removeDirectory, 1),
    JSB_FN("getFileSize", js_jsbCore_JFileUtils_getFileSize, 1),
    JSB_FN("getFileData", js_jsbCore_JFileUtils_getFileData, 1),
    JSB_FN("setSearchPaths", js_jsbCore_JFileUtils_setSearchPaths, 1),
    JSB_FN("writeStringToFile", js_jsbCore_JFileUtils_writeStringToFile, 2),
    JSB_FN("setSearchResolutionsOrder", js_jsbCore_JFileUtils_setSearchResolutionsOrder, 1),
    JSB_FN("addSearchResolutionsOrder", js_jsbCore_JFileUtils_addSearchResolutionsOrder, 1),
    JSB_FN("getFullPathCache", js_jsbCore_JFileUtils_getFullPathCache, 0),
    JSB_FN("addSearchPath", js_jsbCore_JFileUtils_addSearchPath, 2),
    JSB_FN("isFileExist", js_jsbCore_JFileUtils_isFileExist, 1),
    JSB_FN("purgeCachedEntries", js_jsbCore_JFileUtils_purgeCachedEntries, 0),
    JSB_FN("fullPathFromRelativeFile", js_jsbCore_JFileUtils_fullPathFromRelativeFile, 2),
    JSB_FN("getSuitableFOpen", js_jsbCore_JFileUtils_getSuitableFOpen, 1),
    JSB_FN("getFileExtension", js_jsbCore_JFileUtils_getFileExtension, 1),
    JSB_FN("setWritablePath", js_jsbCore_JFileUtils_setWritablePath, 1),
    JSB_FN("isDirectoryExist", js_jsbCore_JFileUtils_isDirectoryExist, 1),
    JSB_FN("setDefaultResourceRootPath", js_jsbCore_JFileUtils_setDefaultResourceRootPath, 1),
    JSB_FN("getSearchResolutionsOrder", js_jsbCore_JFileUtils_getSearchResolutionsOrder, 0),
    JSB_FN("readFileZpk", js_jsbCore_JFileUtils_readFileZpk, 3),
    JSB_FN("getFileSizeZpk", js_jsbCore_JFileUtils_getFileSizeZpk, 1),
    JSB_FN("createDirectory", js_jsbCore_JFileUtils_createDirectory, 1),
    JSB_FN("getWritablePath", js_jsbCore_JFileUtils_getWritablePath, 0),
    JS_FS_END,
};

// setZpkPaths takes a single argument, so a script hands over all the paths as one value, while
// addZpkFile is a separate call that also takes one argument. getZpkPaths and setZpkPaths are
// bound as two functions, not as a property, so a script has to call them.
JSB_STATIC(jsbCore, JZPFileUtils, getFilePath, &JZPFileUtils::getFilePath)
JSB_STATIC(jsbCore, JZPFileUtils, getZpkPaths, &JZPFileUtils::getZpkPaths)
JSB_STATIC(jsbCore, JZPFileUtils, addZpkFile, &JZPFileUtils::addZpkFile)
JSB_STATIC(jsbCore, JZPFileUtils, setZpkPaths, &JZPFileUtils::setZpkPaths)

const JSFunctionSpec js_jsbCore_JZPFileUtils_static[] = {
    JSB_FN("getFilePath", js_jsbCore_JZPFileUtils_getFilePath, 1),
    JSB_FN("getZpkPaths", js_jsbCore_JZPFileUtils_getZpkPaths, 0),
    JSB_FN("addZpkFile", js_jsbCore_JZPFileUtils_addZpkFile, 1),
    JSB_FN("setZpkPaths", js_jsbCore_JZPFileUtils_setZpkPaths, 1),
    JS_FS_END,
};

// ---- Joptions, Jresponse, JHttpFetch ----

JSB_CONSTRUCTOR(jsbCore, Joptions, Joptions)
JSB_CREATE(jsbCore, Joptions, Joptions)
JSB_FIELD(jsbCore, Joptions, getFollow_redirects, Joptions, &Joptions::follow_redirects)
JSB_FIELD(jsbCore, Joptions, getTimeout, Joptions, &Joptions::timeout)
JSB_FIELD(jsbCore, Joptions, getCache_resolved, Joptions, &Joptions::cache_resolved)
JSB_METHOD(jsbCore, Joptions, init, Joptions, &Joptions::init)
JSB_FIELD(jsbCore, Joptions, getConnecttimeout, Joptions, &Joptions::connecttimeout)

const JSFunctionSpec js_jsbCore_Joptions_functions[] = {
    JSB_FN("getFollow_redirects", js_jsbCore_Joptions_getFollow_redirects, 0),
    JSB_FN("getTimeout", js_jsbCore_Joptions_getTimeout, 0),
    JSB_FN("getCache_resolved", js_jsbCore_Joptions_getCache_resolved, 0),
    JSB_FN("init", js_jsbCore_Joptions_init, 0),
    JSB_FN("getConnecttimeout", js_jsbCore_Joptions_getConnecttimeout, 0),
    JS_FS_END,
};
// Joptions can be made in two ways: through create, listed here, and through the native made by
// JSB_CONSTRUCTOR. The constructor is not a row in either table. It reaches the class as the
// constructor entry of the ClassTable when the class is registered.
const JSFunctionSpec js_jsbCore_Joptions_static[] = {
    JSB_FN("create", js_jsbCore_Joptions_create, 0),
    JS_FS_END,
};

// The getter names follow the field names: "get", then the field with its first letter raised and
// the rest untouched, so status_message becomes getStatus_message with its underscore kept. Two
// getters in this module differ from that pattern, getFottery, which reads lottery, and getPList,
// which reads plist. Scripts depend on the string in the table row, so renaming a C++ field must
// not change it.
JSB_CONSTRUCTOR(jsbCore, Jresponse, Jresponse)
JSB_CREATE(jsbCore, Jresponse, Jresponse)
JSB_FIELD(jsbCore, Jresponse, getStatus_message, Jresponse, &Jresponse::status_message)
JSB_FIELD(jsbCore, Jresponse, getStatus, Jresponse, &Jresponse::status)
JSB_METHOD(jsbCore, Jresponse, init, Jresponse, &Jresponse::init)
JSB_FIELD(jsbCore, Jresponse, getDestination, Jresponse, &Jresponse::destination)
JSB_FIELD(jsbCore, Jresponse, getVersion, Jresponse, &Jresponse::version)
JSB_FIELD(jsbCore, Jresponse, getSource, Jresponse, &Jresponse::source)
JSB_FIELD(jsbCore, Jresponse, getBody, Jresponse, &Jresponse::body)

const JSFunctionSpec js_jsbCore_Jresponse_functions[] = {
    JSB_FN("getStatus_message", js_jsbCore_Jresponse_getStatus_message, 0),
    JSB_FN("getStatus", js_jsbCore_Jresponse_getStatus, 0),
    JSB_FN("init", js_jsbCore_Jresponse_init, 0),
    JSB_FN("getDestination", js_jsbCore_Jresponse_getDestination, 0),
    JSB_FN("getVersion", js_jsbCore_Jresponse_getVersion, 0),
    JSB_FN("getSource", js_jsbCore_Jresponse_getSource, 0),
    JSB_FN("getBody", js_jsbCore_Jresponse_getBody, 0),
    JS_FS_END,
};
// As with Joptions, create is the only static function, and the constructor is passed separately
// at registration.
const JSFunctionSpec js_jsbCore_Jresponse_static[] = {
    JSB_FN("create", js_jsbCore_Jresponse_create, 0),
    JS_FS_END,
};

// The digit at the end of each name is its argument count and matches the number in its row, from
// get1 with 1 to postc4 with 4. Each name with a c takes one argument more than its plain partner:
// get1 and getc2, get2 and getc3, post2 and postc3, post3 and postc4. As the names are all
// different, plain JSB_STATIC is enough and no cast is needed to choose between overloads.
JSB_STATIC(jsbCore, JHttpFetch, post3, &JHttpFetch::post3)
JSB_STATIC(jsbCore, JHttpFetch, post2, &JHttpFetch::post2)
JSB_STATIC(jsbCore, JHttpFetch, postc4, &JHttpFetch::postc4)
JSB_STATIC(jsbCore, JHttpFetch, get1, &JHttpFetch::get1)
JSB_STATIC(jsbCore, JHttpFetch, get2, &JHttpFetch::get2)
JSB_STATIC(jsbCore, JHttpFetch, getc3, &JHttpFetch::getc3)
JSB_STATIC(jsbCore, JHttpFetch, getc2, &JHttpFetch::getc2)
JSB_STATIC(jsbCore, JHttpFetch, postc3, &JHttpFetch::postc3)

const JSFunctionSpec js_jsbCore_JHttpFetch_static[] = {
    JSB_FN("post3", js_jsbCore_JHttpFetch_post3, 3),
    JSB_FN("post2", js_jsbCore_JHttpFetch_post2, 2),
    JSB_FN("postc4", js_jsbCore_JHttpFetch_postc4, 4),
    JSB_FN("get1", js_jsbCore_JHttpFetch_get1, 1),
    JSB_FN("get2", js_jsbCore_JHttpFetch_get2, 2),
    JSB_FN("getc3", js_jsbCore_JHttpFetch_getc3, 3),
    JSB_FN("getc2", js_jsbCore_JHttpFetch_getc2, 2),
    JSB_FN("postc3", js_jsbCore_JHttpFetch_postc3, 3),
    JS_FS_END,
};

// ---- JMMChnl, JMMChnlLocal, JMMChnlNet, JMMChnlManager ----

JSB_CREATE(jsbCore, JMMChnl, JMMChnl)
JSB_FIELD(jsbCore, JMMChnl, getMore, JMMChnl, &JMMChnl::more)
JSB_FIELD(jsbCore, JMMChnl, getAudit, JMMChnl, &JMMChnl::audit)
JSB_FIELD(jsbCore, JMMChnl, getTavo, JMMChnl, &JMMChnl::tavo)
JSB_FIELD(jsbCore, JMMChnl, getTimesegment, JMMChnl, &JMMChnl::timesegment)
JSB_FIELD(jsbCore, JMMChnl, getAd, JMMChnl, &JMMChnl::ad)
JSB_FIELD(jsbCore, JMMChnl, getFottery, JMMChnl, &JMMChnl::lottery)
JSB_FIELD(jsbCore, JMMChnl, getFreeBtn, JMMChnl, &JMMChnl::freeBtn)
JSB_FIELD(jsbCore, JMMChnl, getGift, JMMChnl, &JMMChnl::gift)
JSB_FIELD(jsbCore, JMMChnl, getMm, JMMChnl, &JMMChnl::mm)
JSB_FIELD(jsbCore, JMMChnl, getWxshare, JMMChnl, &JMMChnl::wxshare)
JSB_FIELD(jsbCore, JMMChnl, getM_mmchnlValues, JMMChnl, &JMMChnl::m_mmchnlValues)
JSB_FIELD(jsbCore, JMMChnl, getActivity, JMMChnl, &JMMChnl::activity)
JSB_FIELD(jsbCore, JMMChnl, getAdSequence, JMMChnl, &JMMChnl::adSequence)
JSB_METHOD(jsbCore, JMMChnl, init, JMMChnl, &JMMChnl::init)
JSB_FIELD(jsbCore, JMMChnl, getGiftDelay, JMMChnl, &JMMChnl::giftDelay)
JSB_FIELD(jsbCore, JMMChnl, getHeadline, JMMChnl, &JMMChnl::headline)
JSB_FIELD(jsbCore, JMMChnl, getTimestamp, JMMChnl, &JMMChnl::timestamp)
JSB_FIELD(jsbCore, JMMChnl, getBonus, JMMChnl, &JMMChnl::bonus)
JSB_FIELD(jsbCore, JMMChnl, getM_mmchnl, JMMChnl, &JMMChnl::m_mmchnl)
JSB_FIELD(jsbCore, JMMChnl, getGiftSequence, JMMChnl, &JMMChnl::giftSequence)
JSB_FIELD(jsbCore, JMMChnl, getWxpay, JMMChnl, &JMMChnl::wxpay)

const JSFunctionSpec js_jsbCore_JMMChnl_functions[] = {
    JSB_FN("getMore", js_jsbCore_JMMChnl_getMore, 0),
    JSB_FN("getAudit", js_jsbCore_JMMChnl_getAudit, 0),
    JSB_FN("getTavo", js_jsbCore_JMMChnl_getTavo, 0),
    JSB_FN("getTimesegment", js_jsbCore_JMMChnl_getTimesegment, 0),
    JSB_FN("getAd", js_jsbCore_JMMChnl_getAd, 0),
    JSB_FN("getFottery", js_jsbCore_JMMChnl_getFottery, 0),
    JSB_FN("getFreeBtn", js_jsbCore_JMMChnl_getFreeBtn, 0),
    JSB_FN("getGift", js_jsbCore_JMMChnl_getGift, 0),
    JSB_FN("getMm", js_jsbCore_JMMChnl_getMm, 0),
    JSB_FN("getWxshare", js_jsbCore_JMMChnl_getWxshare, 0),
    JSB_FN("getM_mmchnlValues", js_jsbCore_JMMChnl_getM_mmchnlValues, 0),
    JSB_FN("getActivity", js_jsbCore_JMMChnl_getActivity, 0),
    JSB_FN("getAdSequence", js_jsbCore_JMMChnl_getAdSequence, 0),
    JSB_FN("init", js_jsbCore_JMMChnl_init, 0),
    JSB_FN("getGiftDelay", js_jsbCore_JMMChnl_getGiftDelay, 0),
    JSB_FN("getHeadline", js_jsbCore_JMMChnl_getHeadline, 0),
    JSB_FN("getTimestamp", js_jsbCore_JMMChnl_getTimestamp, 0),
    JSB_FN("getBonus", js_jsbCore_JMMChnl_getBonus, 0),
    JSB_FN("getM_mmchnl", js_jsbCore_JMMChnl_getM_mmchnl, 0),
    JSB_FN("getGiftSequence", js_jsbCore_JMMChnl_getGiftSequence, 0),
    JSB_FN("getWxpay", js_jsbCore_JMMChnl_getWxpay, 0),
    JS_FS_END,
};
// The instance table above holds getters and init but no setters, so through these bindings a
// script can read the fields of a JMMChnl but not assign them one by one. create is the way for a
// script to make an instance, since no constructor native is defined for the class.
const JSFunctionSpec js_jsbCore_JMMChnl_static[] = {
    JSB_FN("create", js_jsbCore_JMMChnl_create, 0),
    JS_FS_END,
};

// Only what JMMChnlLocal adds is bound here. The getters are not repeated, because registration
// names the JMMChnl prototype as the parent.
JSB_STATIC(jsbCore, JMMChnlLocal, saveMMChnlToFile, &JMMChnlLocal::saveMMChnlToFile)

const JSFunctionSpec js_jsbCore_JMMChnlLocal_static[] = {
    JSB_FN("saveMMChnlToFile", js_jsbCore_JMMChnlLocal_saveMMChnlToFile, 1),
    JS_FS_END,
};

// addMMChnlChangedListener is the one function of this class that takes an argument. No call that
// removes a listener is bound, so a script should add each listener once and not on every page or
// scene change. The three getters are separate functions without arguments, so a script picks the
// variant by name.
JSB_STATIC(jsbCore, JMMChnlManager, addMMChnlChangedListener, &JMMChnlManager::addMMChnlChangedListener)
JSB_STATIC(jsbCore, JMMChnlManager, getMMChnlLocal, &JMMChnlManager::getMMChnlLocal)
JSB_STATIC(jsbCore, JMMChnlManager, init, &JMMChnlManager::init)
JSB_STATIC(jsbCore, JMMChnlManager, getMMChnl, &JMMChnlManager::getMMChnl)
JSB_STATIC(jsbCore, JMMChnlManager, getMMChnlNet, &JMMChnlManager::getMMChnlNet)

const JSFunctionSpec js_jsbCore_JMMChnlManager_static[] = {
    JSB_FN("addMMChnlChangedListener", js_jsbCore_JMMChnlManager_addMMChnlChangedListener, 1),
    JSB_FN("getMMChnlLocal", js_jsbCore_JMMChnlManager_getMMChnlLocal, 0),
    JSB_FN("init", js_jsbCore_JMMChnlManager_init, 0),
    JSB_FN("getMMChnl", js_jsbCore_JMMChnlManager_getMMChnl, 0),
    JSB_FN("getMMChnlNet", js_jsbCore_JMMChnlManager_getMMChnlNet, 0),
    JS_FS_END,
};

// ---- JXYXConfig, JXYXManager ----

JSB_CONSTRUCTOR(jsbCore, JXYXConfig, JXYXConfig)
JSB_FIELD(jsbCore, JXYXConfig, getAdClickUrl, JXYXConfig, &JXYXConfig::adClickUrl)
JSB_FIELD(jsbCore, JXYXConfig, getLoaded, JXYXConfig, &JXYXConfig::loaded)
JSB_FIELD(jsbCore, JXYXConfig, getAdShowUrl, JXYXConfig, &JXYXConfig::adShowUrl)
JSB_FIELD(jsbCore, JXYXConfig, getImageList, JXYXConfig, &JXYXConfig::imageList)
JSB_FIELD(jsbCore, JXYXConfig, getPList, JXYXConfig, &JXYXConfig::plist)
JSB_FIELD(jsbCore, JXYXConfig, getParamList, JXYXConfig, &JXYXConfig::paramList)
JSB_FIELD(jsbCore, JXYXConfig, getOpenList, JXYXConfig, &JXYXConfig::openList)
JSB_FIELD(jsbCore, JXYXConfig, getLinkUrlList, JXYXConfig, &JXYXConfig::linkUrlList)
JSB_FIELD(jsbCore, JXYXConfig, getIconList, JXYXConfig, &JXYXConfig::iconList)

const JSFunctionSpec js_jsbCore_JXYXConfig_functions[] = {
    JSB_FN("getAdClickUrl", js_jsbCore_JXYXConfig_getAdClickUrl, 0),
    JSB_FN("getLoaded", js_jsbCore_JXYXConfig_getLoaded, 0),
    JSB_FN("getAdShowUrl", js_jsbCore_JXYXConfig_getAdShowUrl, 0),
    JSB_FN("getImageList", js_jsbCore_JXYXConfig_getImageList, 0),
    JSB_FN("getPList", js_jsbCore_JXYXConfig_getPList, 0),
    JSB_FN("getParamList", js_jsbCore_JXYXConfig_getParamList, 0),
    JSB_FN("getOpenList", js_jsbCore_JXYXConfig_getOpenList, 0),
    JSB_FN("getLinkUrlList", js_jsbCore_JXYXConfig_getLinkUrlList, 0),
    JSB_FN("getIconList", js_jsbCore_JXYXConfig_getIconList, 0),
    JS_FS_END,
};

// Only exposure takes arguments, two of them. This init is one of four static ones in the module,
// the others being those of JCore, JCoreManager and JMMChnlManager. Calling one from a script does
// not, as far as these bindings go, call the others.
JSB_STATIC(jsbCore, JXYXManager, init, &JXYXManager::init)
JSB_STATIC(jsbCore, JXYXManager, exposure, &JXYXManager::exposure)
JSB_STATIC(jsbCore, JXYXManager, getGameList, &JXYXManager::getGameList)
JSB_STATIC(jsbCore, JXYXManager, getConfig, &JXYXManager::getConfig)

const JSFunctionSpec js_jsbCore_JXYXManager_static[] = {
    JSB_FN("init", js_jsbCore_JXYXManager_init, 0),
    JSB_FN("exposure", js_jsbCore_JXYXManager_exposure, 2),
    JSB_FN("getGameList", js_jsbCore_JXYXManager_getGameList, 0),
    JSB_FN("getConfig", js_jsbCore_JXYXManager_getConfig, 0),
    JS_FS_END,
};

// Builds the ClassTable by position: script name, class variable, prototype variable, instance
// functions, static functions, constructor, parent prototype. For JRank the first three become
// "JRank", &jsb_jzelto_JRank_class and &jsb_jzelto_JRank_prototype. The two function tables have
// the same type, so swapping them still compiles but puts instance methods on the class and static
// ones on the prototype. A part the class lacks is passed as nullptr.
#define JSB_CORE_TABLE(cls, functions, statics, constructor, parent) \
    jsb::ClassTable { #cls, &jsb_jzelto_##cls##_class, &jsb_jzelto_##cls##_prototype, functions, statics, constructor, parent }
// The short form for a class with static functions and nothing else: no instance functions, no
// constructor, no parent. It pastes the table name itself, so the class must have an array called
// exactly js_jsbCore_<class>_static, or the line does not compile.
#define JSB_CORE_STATIC_CLASS(cls) JSB_CORE_TABLE(cls, nullptr, js_jsbCore_##cls##_static, nullptr, nullptr)

}  // namespace

// Puts every class of the module on the namespace object taken from global. It is the one function
// defined outside the anonymous namespace, and so the entry point for the code that sets up the
// script engine. It returns nothing, so the caller cannot learn from it whether the classes were
// registered. global comes in as a handle, which means the caller must already have it rooted.
void register_all_jsbCore(JSContext* cx, JS::HandleObject global) {
    // Held in a root because each registration below creates script objects and may start a
    // garbage collection, which could free or move an object known only by a raw pointer. The
    // handle that registerClass receives is taken from this root.
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // Without a namespace object there is nowhere to attach the classes, so none is registered.
    if (!ns) return;
    // Registered before JMMChnlLocal and JMMChnlNet, which both name this class's prototype
    // variable as their parent. Keep it first if the list is rearranged. It has no constructor, so
    // its slot is nullptr and create in the static table makes the instances.
    jsb::registerClass<JMMChnl>(
        cx, ns, JSB_CORE_TABLE(JMMChnl, js_jsbCore_JMMChnl_functions, js_jsbCore_JMMChnl_static, nullptr, nullptr));
    // The parent is passed as the address of the prototype variable, not as the object in it. With
    // no instance table of its own, a JMMChnlLocal gets its getters through that parent, and only
    // saveMMChnlToFile is added, on the class.
    jsb::registerClass<JMMChnlLocal>(cx, ns,
                                     JSB_CORE_TABLE(JMMChnlLocal, nullptr, js_jsbCore_JMMChnlLocal_static, nullptr,
                                                    &jsb_jzelto_JMMChnl_prototype));
    // The class is written twice, once as the template argument and once for the table. The macro
    // does not tie the two together, so a copied line has to be changed in both places. Classes in
    // this short form have no parent, so their place in the list does not depend on one another.
    jsb::registerClass<JRank>(cx, ns, JSB_CORE_STATIC_CLASS(JRank));
    jsb::registerClass<JZPFileUtils>(cx, ns, JSB_CORE_STATIC_CLASS(JZPFileUtils));
    jsb::registerClass<JNotification>(cx, ns, JSB_CORE_STATIC_CLASS(JNotification));
    jsb::registerClass<JNotice>(cx, ns, JSB_CORE_STATIC_CLASS(JNotice));
    jsb::registerClass<JHttpFetch>(cx, ns, JSB_CORE_STATIC_CLASS(JHttpFetch));
    // The rows of JSysConfig take no arguments except setStringToPasterBoard and
    // get_app_installed, which take one each.
    jsb::registerClass<JSysConfig>(cx, ns, JSB_CORE_STATIC_CLASS(JSysConfig));
    // callJsFunc is bound with one required argument and a default std::string for the one after
    // it, so a script may leave the second out. Its row therefore gives 1.
    jsb::registerClass<JCore>(cx, ns, JSB_CORE_STATIC_CLASS(JCore));
    // Instance functions and create, but a nullptr constructor: a script gets a JExchangeData from
    // create.
    jsb::registerClass<JExchangeData>(cx, ns,
                                      JSB_CORE_TABLE(JExchangeData, js_jsbCore_JExchangeData_functions,
                                                     js_jsbCore_JExchangeData_static, nullptr, nullptr));
    // Full form without a parent: instance getters, create and a constructor, so scripts can use
    // either way to make the object.
    jsb::registerClass<Joptions>(cx, ns,
                                 JSB_CORE_TABLE(Joptions, js_jsbCore_Joptions_functions, js_jsbCore_Joptions_static,
                                                js_jsbCore_Joptions_constructor, nullptr));
    jsb::registerClass<JExchange>(cx, ns, JSB_CORE_STATIC_CLASS(JExchange));
    // Neither function table is given, so everything a script can call on a JMMChnlNet comes from
    // the JMMChnl prototype. This too relies on JMMChnl being registered earlier.
    jsb::registerClass<JMMChnlNet>(
        cx, ns, JSB_CORE_TABLE(JMMChnlNet, nullptr, nullptr, nullptr, &jsb_jzelto_JMMChnl_prototype));
    jsb::registerClass<JMMChnlManager>(cx, ns, JSB_CORE_STATIC_CLASS(JMMChnlManager));
    jsb::registerClass<JInAppAppraise>(cx, ns, JSB_CORE_STATIC_CLASS(JInAppAppraise));
    // Same shape as Joptions, with both create and a constructor.
    jsb::registerClass<Jresponse>(cx, ns,
                                  JSB_CORE_TABLE(Jresponse, js_jsbCore_Jresponse_functions, js_jsbCore_Jresponse_static,
                                                 js_jsbCore_Jresponse_constructor, nullptr));
    jsb::registerClass<JCommunity>(cx, ns, JSB_CORE_STATIC_CLASS(JCommunity));
    jsb::registerClass<JActivity>(cx, ns, JSB_CORE_STATIC_CLASS(JActivity));
    jsb::registerClass<JCoreManager>(cx, ns, JSB_CORE_STATIC_CLASS(JCoreManager));
    // The three buffer reads are registered with the rest, so a script that calls one finds a
    // function and gets the argument failure from bufferReadFails, not an error about calling
    // something undefined.
    jsb::registerClass<JFileUtils>(cx, ns, JSB_CORE_STATIC_CLASS(JFileUtils));
    jsb::registerClass<JBrowser>(cx, ns, JSB_CORE_STATIC_CLASS(JBrowser));
    jsb::registerClass<JXYXManager>(cx, ns, JSB_CORE_STATIC_CLASS(JXYXManager));
    // The reverse of JExchangeData: a constructor but no static table, so this class has no create
    // and a script makes one through the constructor.
    jsb::registerClass<JXYXConfig>(cx, ns,
                                   JSB_CORE_TABLE(JXYXConfig, js_jsbCore_JXYXConfig_functions, nullptr,
                                                  js_jsbCore_JXYXConfig_constructor, nullptr));
    // A new class needs four things to get this far: its line in the variables list at the top,
    // its natives, its table or tables ending in JS_FS_END, and a call here. If it has a parent,
    // the call must come after the parent's.
    jsb::registerClass<JUserAgreement>(cx, ns, JSB_CORE_STATIC_CLASS(JUserAgreement));
}
