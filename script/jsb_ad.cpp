// The bindings of the module jsbAd: JAd, JADManager and JADSourceItem.
#include "script/jsb_ad.h"

#include "script/JAd.h"

// Each class has a class variable and a prototype variable, whose addresses the register functions
// below hand over. jsb::registerClassRecord fills the class variable the first time and keeps it,
// but sets the prototype variable anew at each registration.
JSB_DEFINE_CLASS_VARIABLES(JAd);
JSB_DEFINE_CLASS_VARIABLES(JADManager);
JSB_DEFINE_CLASS_VARIABLES(JADSourceItem);

namespace {

using jzelto::JAd;
using jzelto::JADManager;
using jzelto::JADSourceItem;

// ---- JAd ----

JSB_STATIC(jsbAd, JAd, init, &JAd::init)

const JSFunctionSpec js_jsbAd_JAd_static[] = {
    JSB_FN("init", js_jsbAd_JAd_init, 0),
    JS_FS_END,
};

// ---- JADSourceItem ----

JSB_CREATE(jsbAd, JADSourceItem, JADSourceItem)
JSB_METHOD(jsbAd, JADSourceItem, init, JADSourceItem, &JADSourceItem::init)
JSB_FIELD(jsbAd, JADSourceItem, getStatus, JADSourceItem, &JADSourceItem::status)
JSB_FIELD(jsbAd, JADSourceItem, getIsUsed, JADSourceItem, &JADSourceItem::isUsed)
JSB_FIELD(jsbAd, JADSourceItem, getId, JADSourceItem, &JADSourceItem::id)

const JSFunctionSpec js_jsbAd_JADSourceItem_functions[] = {
    JSB_FN("init", js_jsbAd_JADSourceItem_init, 0),
    JSB_FN("getStatus", js_jsbAd_JADSourceItem_getStatus, 0),
    JSB_FN("getIsUsed", js_jsbAd_JADSourceItem_getIsUsed, 0),
    JSB_FN("getId", js_jsbAd_JADSourceItem_getId, 0),
    JS_FS_END,
};
// "create" sits on the class object rather than on instances. The class is registered without a
// constructor, so `new` on it ends in noConstructor's error and this function is how a script
// makes an item. JS_FS_END closes the table: the engine gets no length and reads on until it meets
// that entry.
const JSFunctionSpec js_jsbAd_JADSourceItem_static[] = {
    JSB_FN("create", js_jsbAd_JADSourceItem_create, 0),
    JS_FS_END,
};

// ---- JADManager ----

using OpenAt = void (*)(const std::string&);
using OpenAtRect = void (*)(const std::string&, int, int, int, int);
using ReadyAt = bool (*)(const std::string&);
using ReadyOfType = bool (*)(const std::string&, const std::string&);

// A function reaches the script in two steps: a line here makes the js_jsbAd_JADManager_ wrapper,
// and the table below lists that wrapper under its script name. A new function needs both. openAd
// and isAdReady are overloaded in C++, so their addresses are ambiguous until a cast to one of the
// aliases above picks a signature. The forms differ in argument count, 1 or 5 for openAd and 1 or
// 2 for isAdReady, and the table gives the smaller count.
JSB_STATIC(jsbAd, JADManager, removeAdPositionListener, &JADManager::removeAdPositionListener)
JSB_STATIC(jsbAd, JADManager, setCustomVideoLimitNum, &JADManager::setCustomVideoLimitNum)
JSB_STATIC(jsbAd, JADManager, getBannerType, &JADManager::getBannerType)
JSB_STATIC(jsbAd, JADManager, removeAdReadyChangedCallback, &JADManager::removeAdReadyChangedCallback)
JSB_STATIC(jsbAd, JADManager, setAdStatusChangedCallback, &JADManager::setAdStatusChangedCallback)
JSB_STATIC(jsbAd, JADManager, setAwakenCallback, &JADManager::setAwakenCallback)
JSB_STATIC(jsbAd, JADManager, addAdPositionListener, &JADManager::addAdPositionListener)
JSB_STATIC(jsbAd, JADManager, setBannerAlignment, &JADManager::setBannerAlignment)
JSB_STATIC(jsbAd, JADManager, addAdReadyChangedCallback, &JADManager::addAdReadyChangedCallback)
JSB_STATIC(jsbAd, JADManager, closeAd, &JADManager::closeAd)
JSB_STATIC(jsbAd, JADManager, getAdPositionParam, &JADManager::getAdPositionParam)
JSB_STATIC(jsbAd, JADManager, isAdTypeExist, &JADManager::isAdTypeExist)
JSB_STATIC(jsbAd, JADManager, init, &JADManager::init)
JSB_STATIC(jsbAd, JADManager, getVideoLimitOpenNum, &JADManager::getVideoLimitOpenNum)
JSB_STATIC(jsbAd, JADManager, isAdOpen, &JADManager::isAdOpen)
JSB_STATIC(jsbAd, JADManager, isAdBeOpenInLevel, &JADManager::isAdBeOpenInLevel)
JSB_STATIC(jsbAd, JADManager, openAdO, &JADManager::openAdO)
JSB_STATIC_OVERLOADS(jsbAd, JADManager, openAd, static_cast<OpenAt>(&JADManager::openAd),
                     static_cast<OpenAtRect>(&JADManager::openAd))
JSB_STATIC(jsbAd, JADManager, setAddGameCoinCallback, &JADManager::setAddGameCoinCallback)
JSB_STATIC_OVERLOADS(jsbAd, JADManager, isAdReady, static_cast<ReadyAt>(&JADManager::isAdReady),
                     static_cast<ReadyOfType>(&JADManager::isAdReady))
JSB_STATIC(jsbAd, JADManager, openAdC, &JADManager::openAdC)
JSB_STATIC(jsbAd, JADManager, openAdOC, &JADManager::openAdOC)
JSB_STATIC(jsbAd, JADManager, getScreenSize, &JADManager::getScreenSize)
JSB_STATIC(jsbAd, JADManager, setBannerType, &JADManager::setBannerType)

const JSFunctionSpec js_jsbAd_JADManager_static[] = {
    JSB_FN("removeAdPositionListener", js_jsbAd_JADManager_removeAdPositionListener, 1),
    JSB_FN("setCustomVideoLimitNum", js_jsbAd_JADManager_setCustomVideoLimitNum, 1),
    JSB_FN("getBannerType", js_jsbAd_JADManager_getBannerType, 0),
    JSB_FN("removeAdReadyChangedCallback", js_jsbAd_JADManager_removeAdReadyChangedCallback, 1),
    JSB_FN("setAdStatusChangedCallback", js_jsbAd_JADManager_setAdStatusChangedCallback, 1),
    JSB_FN("setAwakenCallback", js_jsbAd_JADManager_setAwakenCallback, 1),
    JSB_FN("addAdPositionListener", js_jsbAd_JADManager_addAdPositionListener, 2),
    JSB_FN("setBannerAlignment", js_jsbAd_JADManager_setBannerAlignment, 2),
    JSB_FN("addAdReadyChangedCallback", js_jsbAd_JADManager_addAdReadyChangedCallback, 2),
    JSB_FN("closeAd", js_jsbAd_JADManager_closeAd, 1),
    JSB_FN("getAdPositionParam", js_jsbAd_JADManager_getAdPositionParam, 2),
    JSB_FN("isAdTypeExist", js_jsbAd_JADManager_isAdTypeExist, 1),
    JSB_FN("init", js_jsbAd_JADManager_init, 0),
    JSB_FN("getVideoLimitOpenNum", js_jsbAd_JADManager_getVideoLimitOpenNum, 0),
    JSB_FN("isAdOpen", js_jsbAd_JADManager_isAdOpen, 1),
    JSB_FN("isAdBeOpenInLevel", js_jsbAd_JADManager_isAdBeOpenInLevel, 2),
    JSB_FN("openAdO", js_jsbAd_JADManager_openAdO, 2),
    JSB_FN("openAd", js_jsbAd_JADManager_openAd, 1),
    JSB_FN("setAddGameCoinCallback", js_jsbAd_JADManager_setAddGameCoinCallback, 1),
    JSB_FN("isAdReady", js_jsbAd_JADManager_isAdReady, 1),
    JSB_FN("openAdC", js_jsbAd_JADManager_openAdC, 2),
    JSB_FN("openAdOC", js_jsbAd_JADManager_openAdOC, 3),
    JSB_FN("getScreenSize", js_jsbAd_JADManager_getScreenSize, 0),
    JSB_FN("setBannerType", js_jsbAd_JADManager_setBannerType, 1),
    JS_FS_END,
};

}  // namespace

// The instance function table is null, so the script gets init on the class object and no methods
// of this binding on the prototype.
void js_register_jsbAd_JAd(JSContext* cx, JS::HandleObject ns) {
    jsb::registerClass<JAd>(cx, ns,
                            {"JAd", &jsb_jzelto_JAd_class, &jsb_jzelto_JAd_prototype, nullptr, js_jsbAd_JAd_static,
                             nullptr, nullptr});
}

void js_register_jsbAd_JADManager(JSContext* cx, JS::HandleObject ns) {
    // The last two entries are null, here as in the other two classes: no parent prototype and no
    // constructor. A script therefore calls these functions on the class object and cannot make a
    // manager with `new`.
    jsb::registerClass<JADManager>(cx, ns,
                                   {"JADManager", &jsb_jzelto_JADManager_class, &jsb_jzelto_JADManager_prototype,
                                    nullptr, js_jsbAd_JADManager_static, nullptr, nullptr});
}

void js_register_jsbAd_JADSourceItem(JSContext* cx, JS::HandleObject ns) {
    // The one class here with both tables: the first goes to the prototype and serves items, the
    // second goes to the class object and holds "create". Swapping them would still compile, since
    // both have the same type.
    jsb::registerClass<JADSourceItem>(cx, ns,
                                      {"JADSourceItem", &jsb_jzelto_JADSourceItem_class,
                                       &jsb_jzelto_JADSourceItem_prototype, js_jsbAd_JADSourceItem_functions,
                                       js_jsbAd_JADSourceItem_static, nullptr, nullptr});
}

void register_all_jsbAd(JSContext* cx, JS::HandleObject global) {
    // Rooted because each registration below allocates script objects, and a garbage collection
    // set off by that could move or free an object known only by a raw pointer.
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // Without the namespace object there is nowhere to put the classes, so none is registered.
    if (!ns) return;
    // None of the three names another as its parent, so no prototype depends on this order. A
    // class that gets a parent must come after it, because registerClassRecord reads the parent's
    // prototype at that moment. The register functions return nothing, so a class that fails does
    // not keep the next from being tried.
    js_register_jsbAd_JAd(cx, ns);
    js_register_jsbAd_JADManager(cx, ns);
    js_register_jsbAd_JADSourceItem(cx, ns);
}
