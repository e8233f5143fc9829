// The bindings of the module jsbPay: JPayParams, JFeeInfo, JPay, JPayManager and JFeeItem.
#include "script/jsb_pay.h"

#include "script/JPay.h"

// Makes the payment classes available to scripts. JPayParams, JFeeInfo and JFeeItem are objects
// that scripts can create and query, while JPay and JPayManager offer static functions alone. For
// each class, macros generate the native wrappers, one or two tables give them script names, and a
// register function passes the tables to registerClass with the class and prototype variables.
// register_all_jsbPay runs these five steps on one shared qn object and has to finish before
// scripts use the classes.
JSB_DEFINE_CLASS_VARIABLES(JPayParams);
// The class variables stay outside the unnamed namespace because the header declares them for
// other files. Moved inside it, they would be different variables with internal linkage, and those
// declarations would be left without a definition.
JSB_DEFINE_CLASS_VARIABLES(JFeeInfo);
JSB_DEFINE_CLASS_VARIABLES(JPay);
JSB_DEFINE_CLASS_VARIABLES(JPayManager);
JSB_DEFINE_CLASS_VARIABLES(JFeeItem);

namespace {

using jzelto::JFeeInfo;
using jzelto::JFeeItem;
using jzelto::JPay;
using jzelto::JPayManager;
using jzelto::JPayParams;

// ---- JPayParams ----

JSB_CREATE(jsbPay, JPayParams, JPayParams)
JSB_FIELD(jsbPay, JPayParams, getGiftCoinNum, JPayParams, &JPayParams::giftCoinNum)
JSB_FIELD(jsbPay, JPayParams, getUserdata, JPayParams, &JPayParams::userdata)
JSB_FIELD(jsbPay, JPayParams, getReason, JPayParams, &JPayParams::reason)
JSB_FIELD(jsbPay, JPayParams, getReasonCode, JPayParams, &JPayParams::reasonCode)
JSB_FIELD(jsbPay, JPayParams, getPayTimes, JPayParams, &JPayParams::payTimes)
JSB_FIELD(jsbPay, JPayParams, getGiftCoinPercent, JPayParams, &JPayParams::giftCoinPercent)
JSB_FIELD(jsbPay, JPayParams, getDiscount, JPayParams, &JPayParams::discount)
JSB_METHOD(jsbPay, JPayParams, init, JPayParams, &JPayParams::init)
JSB_FIELD(jsbPay, JPayParams, getPayResult, JPayParams, &JPayParams::payResult)
JSB_FIELD(jsbPay, JPayParams, getTradeId, JPayParams, &JPayParams::tradeId)
JSB_FIELD(jsbPay, JPayParams, getPayPrice, JPayParams, &JPayParams::payPrice)
JSB_FIELD(jsbPay, JPayParams, getPayDesc, JPayParams, &JPayParams::payDesc)
JSB_FIELD(jsbPay, JPayParams, getPayType, JPayParams, &JPayParams::payType)
JSB_FIELD(jsbPay, JPayParams, getPayId, JPayParams, &JPayParams::payId)
JSB_FIELD(jsbPay, JPayParams, getPayCode, JPayParams, &JPayParams::payCode)

const JSFunctionSpec js_jsbPay_JPayParams_functions[] = {
    JSB_FN("getGiftCoinNum", js_jsbPay_JPayParams_getGiftCoinNum, 0),
    JSB_FN("getUserdata", js_jsbPay_JPayParams_getUserdata, 0),
    JSB_FN("getReason", js_jsbPay_JPayParams_getReason, 0),
    JSB_FN("getReasonCode", js_jsbPay_JPayParams_getReasonCode, 0),
    JSB_FN("getPayTimes", js_jsbPay_JPayParams_getPayTimes, 0),
    JSB_FN("getGiftCoinPercent", js_jsbPay_JPayParams_getGiftCoinPercent, 0),
    JSB_FN("getDiscount", js_jsbPay_JPayParams_getDiscount, 0),
    JSB_FN("init", js_jsbPay_JPayParams_init, 0),
    JSB_FN("getPayResult", js_jsbPay_JPayParams_getPayResult, 0),
    JSB_FN("getTradeId", js_jsbPay_JPayParams_getTradeId, 0),
    JSB_FN("getPayPrice", js_jsbPay_JPayParams_getPayPrice, 0),
    JSB_FN("getPayDesc", js_jsbPay_JPayParams_getPayDesc, 0),
    JSB_FN("getPayType", js_jsbPay_JPayParams_getPayType, 0),
    JSB_FN("getPayId", js_jsbPay_JPayParams_getPayId, 0),
    JSB_FN("getPayCode", js_jsbPay_JPayParams_getPayCode, 0),
    JS_FS_END,
};
// create sits in a table of its own because it is called on the class, before an object exists,
// whereas the getters above need an object. Those getters are bound straight to data members, for
// example getPayPrice to payPrice, and there are no matching setters, so scripts read these values
// but do not assign them through this class.
const JSFunctionSpec js_jsbPay_JPayParams_static[] = {
    JSB_FN("create", js_jsbPay_JPayParams_create, 0),
    JS_FS_END,
};

// ---- JFeeInfo ----

using FeeItemById = JFeeItem* (JFeeInfo::*)(int);
using FeeItemByIdPrice = JFeeItem* (JFeeInfo::*)(int, int);

// getFeeItem is overloaded in C++, so its plain address would be ambiguous as a macro argument.
// The two casts select the forms: FeeItemById takes one int and FeeItemByIdPrice takes two. Both
// sit behind a single script name, so getFeeItem(3) fits the first and getFeeItem(3, 200) the
// second. The table row gives 1, the count of the shorter form. A change to either native
// signature must be repeated in its alias, or the cast no longer compiles.
JSB_CREATE(jsbPay, JFeeInfo, JFeeInfo)
JSB_METHOD(jsbPay, JFeeInfo, getFeeItemByCode, JFeeInfo, &JFeeInfo::getFeeItemByCode)
JSB_METHOD(jsbPay, JFeeInfo, getValueForKey, JFeeInfo, &JFeeInfo::getValueForKey)
JSB_METHOD(jsbPay, JFeeInfo, getFeePriceByID, JFeeInfo, &JFeeInfo::getFeePriceByID)
JSB_METHOD_OVERLOADS(jsbPay, JFeeInfo, getFeeItem, JFeeInfo, static_cast<FeeItemById>(&JFeeInfo::getFeeItem),
                     static_cast<FeeItemByIdPrice>(&JFeeInfo::getFeeItem))
JSB_METHOD(jsbPay, JFeeInfo, getValues, JFeeInfo, &JFeeInfo::getValues)
JSB_METHOD(jsbPay, JFeeInfo, init, JFeeInfo, &JFeeInfo::init)
JSB_METHOD(jsbPay, JFeeInfo, getFeeItems, JFeeInfo, &JFeeInfo::getFeeItems)

const JSFunctionSpec js_jsbPay_JFeeInfo_functions[] = {
    JSB_FN("getFeeItemByCode", js_jsbPay_JFeeInfo_getFeeItemByCode, 1),
    JSB_FN("getValueForKey", js_jsbPay_JFeeInfo_getValueForKey, 1),
    JSB_FN("getFeePriceByID", js_jsbPay_JFeeInfo_getFeePriceByID, 1),
    JSB_FN("getFeeItem", js_jsbPay_JFeeInfo_getFeeItem, 1),
    JSB_FN("getValues", js_jsbPay_JFeeInfo_getValues, 0),
    JSB_FN("init", js_jsbPay_JFeeInfo_init, 0),
    JSB_FN("getFeeItems", js_jsbPay_JFeeInfo_getFeeItems, 0),
    JS_FS_END,
};
// JFeeInfo objects come from create. The lookups in the table above are member functions and so
// depend on the object they are called on.
const JSFunctionSpec js_jsbPay_JFeeInfo_static[] = {
    JSB_FN("create", js_jsbPay_JFeeInfo_create, 0),
    JS_FS_END,
};

// ---- JPay ----

JSB_STATIC(jsbPay, JPay, init, &JPay::init)

const JSFunctionSpec js_jsbPay_JPay_static[] = {
    JSB_FN("init", js_jsbPay_JPay_init, 0),
    JS_FS_END,
};

// ---- JPayManager ----

JSB_STATIC(jsbPay, JPayManager, openExitGame, &JPayManager::openExitGame)
JSB_STATIC(jsbPay, JPayManager, addOnPayFinishCallback, &JPayManager::addOnPayFinishCallback)
JSB_STATIC(jsbPay, JPayManager, getDefaultFeeInfo, &JPayManager::getDefaultFeeInfo)
JSB_STATIC(jsbPay, JPayManager, getDefaultPayTypes, &JPayManager::getDefaultPayTypes)
JSB_STATIC(jsbPay, JPayManager, removeOnPayFinishCallback, &JPayManager::removeOnPayFinishCallback)
JSB_STATIC(jsbPay, JPayManager, orderPay4, &JPayManager::orderPay4)
JSB_STATIC(jsbPay, JPayManager, orderPay3, &JPayManager::orderPay3)
JSB_STATIC(jsbPay, JPayManager, openMoreGame, &JPayManager::openMoreGame)
JSB_STATIC(jsbPay, JPayManager, orderPayByType, &JPayManager::orderPayByType)
JSB_STATIC(jsbPay, JPayManager, isMoreGame, &JPayManager::isMoreGame)
JSB_STATIC(jsbPay, JPayManager, orderPay2, &JPayManager::orderPay2)
JSB_STATIC(jsbPay, JPayManager, init, &JPayManager::init)
JSB_STATIC(jsbPay, JPayManager, getFeeInfo, &JPayManager::getFeeInfo)
JSB_STATIC(jsbPay, JPayManager, setPayFeeInfoChangedCallback, &JPayManager::setPayFeeInfoChangedCallback)
JSB_STATIC(jsbPay, JPayManager, setOnPayFinishCallback, &JPayManager::setOnPayFinishCallback)
JSB_STATIC(jsbPay, JPayManager, getGiftCtrlFlagUse, &JPayManager::getGiftCtrlFlagUse)
JSB_STATIC(jsbPay, JPayManager, getPayOperator, &JPayManager::getPayOperator)
JSB_STATIC(jsbPay, JPayManager, getGiftCtrlFlag, &JPayManager::getGiftCtrlFlag)
JSB_STATIC(jsbPay, JPayManager, isCtrlGiftEnable, &JPayManager::isCtrlGiftEnable)
JSB_STATIC(jsbPay, JPayManager, orderPay, &JPayManager::orderPay)
JSB_STATIC(jsbPay, JPayManager, getMarketType, &JPayManager::getMarketType)
JSB_STATIC(jsbPay, JPayManager, isExitGame, &JPayManager::isExitGame)
JSB_STATIC(jsbPay, JPayManager, getDefaultPayType, &JPayManager::getDefaultPayType)
JSB_STATIC(jsbPay, JPayManager, setOnGameExit, &JPayManager::setOnGameExit)
JSB_STATIC(jsbPay, JPayManager, getButtonType, &JPayManager::getButtonType)

const JSFunctionSpec js_jsbPay_JPayManager_static[] = {
    JSB_FN("openExitGame", js_jsbPay_JPayManager_openExitGame, 0),
    JSB_FN("addOnPayFinishCallback", js_jsbPay_JPayManager_addOnPayFinishCallback, 1),
    JSB_FN("getDefaultFeeInfo", js_jsbPay_JPayManager_getDefaultFeeInfo, 0),
    JSB_FN("getDefaultPayTypes", js_jsbPay_JPayManager_getDefaultPayTypes, 0),
    JSB_FN("removeOnPayFinishCallback", js_jsbPay_JPayManager_removeOnPayFinishCallback, 1),
    JSB_FN("orderPay4", js_jsbPay_JPayManager_orderPay4, 4),
    JSB_FN("orderPay3", js_jsbPay_JPayManager_orderPay3, 3),
    JSB_FN("openMoreGame", js_jsbPay_JPayManager_openMoreGame, 0),
    JSB_FN("orderPayByType", js_jsbPay_JPayManager_orderPayByType, 2),
    JSB_FN("isMoreGame", js_jsbPay_JPayManager_isMoreGame, 0),
    JSB_FN("orderPay2", js_jsbPay_JPayManager_orderPay2, 2),
    JSB_FN("init", js_jsbPay_JPayManager_init, 0),
    JSB_FN("getFeeInfo", js_jsbPay_JPayManager_getFeeInfo, 1),
    JSB_FN("setPayFeeInfoChangedCallback", js_jsbPay_JPayManager_setPayFeeInfoChangedCallback, 1),
    JSB_FN("setOnPayFinishCallback", js_jsbPay_JPayManager_setOnPayFinishCallback, 1),
    JSB_FN("getGiftCtrlFlagUse", js_jsbPay_JPayManager_getGiftCtrlFlagUse, 1),
    JSB_FN("getPayOperator", js_jsbPay_JPayManager_getPayOperator, 0),
    JSB_FN("getGiftCtrlFlag", js_jsbPay_JPayManager_getGiftCtrlFlag, 1),
    JSB_FN("isCtrlGiftEnable", js_jsbPay_JPayManager_isCtrlGiftEnable, 0),
    JSB_FN("orderPay", js_jsbPay_JPayManager_orderPay, 1),
    JSB_FN("getMarketType", js_jsbPay_JPayManager_getMarketType, 0),
    JSB_FN("isExitGame", js_jsbPay_JPayManager_isExitGame, 0),
    JSB_FN("getDefaultPayType", js_jsbPay_JPayManager_getDefaultPayType, 0),
    JSB_FN("setOnGameExit", js_jsbPay_JPayManager_setOnGameExit, 1),
    JSB_FN("getButtonType", js_jsbPay_JPayManager_getButtonType, 1),
    JS_FS_END,
};

// ---- JFeeItem ----

JSB_CREATE(jsbPay, JFeeItem, JFeeItem)
JSB_FIELD(jsbPay, JFeeItem, getCode, JFeeItem, &JFeeItem::code)
JSB_FIELD(jsbPay, JFeeItem, getDesc, JFeeItem, &JFeeItem::desc)
JSB_FIELD(jsbPay, JFeeItem, getGiftCoinPercent, JFeeItem, &JFeeItem::giftCoinPercent)
JSB_FIELD(jsbPay, JFeeItem, getID, JFeeItem, &JFeeItem::id)
JSB_METHOD(jsbPay, JFeeItem, init, JFeeItem, &JFeeItem::init)
JSB_FIELD(jsbPay, JFeeItem, getPrice, JFeeItem, &JFeeItem::price)

const JSFunctionSpec js_jsbPay_JFeeItem_functions[] = {
    JSB_FN("getCode", js_jsbPay_JFeeItem_getCode, 0),
    JSB_FN("getDesc", js_jsbPay_JFeeItem_getDesc, 0),
    JSB_FN("getGiftCoinPercent", js_jsbPay_JFeeItem_getGiftCoinPercent, 0),
    JSB_FN("getID", js_jsbPay_JFeeItem_getID, 0),
    JSB_FN("init", js_jsbPay_JFeeItem_init, 0),
    JSB_FN("getPrice", js_jsbPay_JFeeItem_getPrice, 0),
    JS_FS_END,
};
// This has the same shape as JPayParams: create is called on the class, and the getters read data
// members of the object it gives. getID reads the member id, so the script name and the member
// name differ in more than the prefix.
const JSFunctionSpec js_jsbPay_JFeeItem_static[] = {
    JSB_FN("create", js_jsbPay_JFeeItem_create, 0),
    JS_FS_END,
};

}  // namespace

// Ties the JPayParams tables to its class and prototype variables. The header declares just
// register_all_jsbPay, so that is the entry point for other files.
void js_register_jsbPay_JPayParams(JSContext* cx, JS::HandleObject ns) {
    // The braces fill a structure by position. The instance and static tables are both
    // JSFunctionSpec pointers, so the compiler does not notice if they are exchanged; create would
    // then land among the instance functions.
    jsb::registerClass<JPayParams>(cx, ns,
                                   {"JPayParams", &jsb_jzelto_JPayParams_class, &jsb_jzelto_JPayParams_prototype,
                                    js_jsbPay_JPayParams_functions, js_jsbPay_JPayParams_static, nullptr, nullptr});
}

void js_register_jsbPay_JFeeInfo(JSContext* cx, JS::HandleObject ns) {
    // The template argument, the script name, the two variables and the two tables must all belong
    // to the same class. When this block is copied for a new class, each of them has to be
    // changed.
    jsb::registerClass<JFeeInfo>(cx, ns,
                                 {"JFeeInfo", &jsb_jzelto_JFeeInfo_class, &jsb_jzelto_JFeeInfo_prototype,
                                  js_jsbPay_JFeeInfo_functions, js_jsbPay_JFeeInfo_static, nullptr, nullptr});
}

void js_register_jsbPay_JPay(JSContext* cx, JS::HandleObject ns) {
    // JPay has one static function, init, and no instance table, hence the null in the fourth
    // place.
    jsb::registerClass<JPay>(cx, ns,
                             {"JPay", &jsb_jzelto_JPay_class, &jsb_jzelto_JPay_prototype, nullptr,
                              js_jsbPay_JPay_static, nullptr, nullptr});
}

void js_register_jsbPay_JPayManager(JSContext* cx, JS::HandleObject ns) {
    // JPayManager is likewise purely static, so scripts call it without creating anything.
    // orderPay, orderPay2, orderPay3 and orderPay4 are registered as separate names with 1, 2, 3
    // and 4 arguments, which is why they need no overload casts like getFeeItem.
    jsb::registerClass<JPayManager>(cx, ns,
                                    {"JPayManager", &jsb_jzelto_JPayManager_class, &jsb_jzelto_JPayManager_prototype,
                                     nullptr, js_jsbPay_JPayManager_static, nullptr, nullptr});
}

void js_register_jsbPay_JFeeItem(JSContext* cx, JS::HandleObject ns) {
    // JFeeItem gets both tables, since scripts can create one themselves as well as receive one
    // from the getFeeItem function of JFeeInfo.
    jsb::registerClass<JFeeItem>(cx, ns,
                                 {"JFeeItem", &jsb_jzelto_JFeeItem_class, &jsb_jzelto_JFeeItem_prototype,
                                  js_jsbPay_JFeeItem_functions, js_jsbPay_JFeeItem_static, nullptr, nullptr});
}

void register_all_jsbPay(JSContext* cx, JS::HandleObject global) {
    // The root keeps the object alive and its address current through all five registrations,
    // which allocate and so may start a garbage collection. The calls below take a handle to this
    // root rather than a raw pointer.
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // With no namespace object none of the five classes is registered. The function returns void,
    // so the caller cannot learn of it from the result.
    if (!ns) return;
    js_register_jsbPay_JPayParams(cx, ns);
    // JFeeInfo goes in before JFeeItem although getFeeItem returns a JFeeItem pointer. That
    // pointer is turned into a script value when a script makes the call, not during registration,
    // so what matters is that the whole sequence has finished by then.
    js_register_jsbPay_JFeeInfo(cx, ns);
    js_register_jsbPay_JPay(cx, ns);
    js_register_jsbPay_JPayManager(cx, ns);
    // A further class in this module needs its variables declared in the header and defined at the
    // top, its tables, its register function and a call in this list. Without the call, the rest
    // compiles but scripts do not see the class.
    js_register_jsbPay_JFeeItem(cx, ns);
}
