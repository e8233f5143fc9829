// The bindings of the module jsbShare: JWXShareData, JShare, JShareInfo and JShareManager.
#include "script/jsb_share.h"

#include "script/JShare.h"

// Publishes the sharing classes to scripts. JWXShareData and JShareInfo are objects made through
// create and then used through instance functions, while JShare and JShareManager are sets of
// static functions. Wrappers generated by the macros are listed in tables, and each register
// function hands its tables to registerClass together with the variables defined here.
// register_all_jsbShare does this for all four classes on one qn object, before scripts can use
// them.
JSB_DEFINE_CLASS_VARIABLES(JWXShareData);
JSB_DEFINE_CLASS_VARIABLES(JShare);
JSB_DEFINE_CLASS_VARIABLES(JShareInfo);
JSB_DEFINE_CLASS_VARIABLES(JShareManager);

namespace {

using jzelto::JShare;
using jzelto::JShareInfo;
using jzelto::JShareManager;
using jzelto::JWXShareData;

// ---- JWXShareData ----

JSB_CREATE(jsbShare, JWXShareData, JWXShareData)
JSB_FIELD(jsbShare, JWXShareData, getResultCode, JWXShareData, &JWXShareData::resultCode)
JSB_FIELD(jsbShare, JWXShareData, getUrl, JWXShareData, &JWXShareData::url)
JSB_METHOD(jsbShare, JWXShareData, init, JWXShareData, &JWXShareData::init)
JSB_FIELD(jsbShare, JWXShareData, getTitle, JWXShareData, &JWXShareData::title)
JSB_FIELD(jsbShare, JWXShareData, getContent, JWXShareData, &JWXShareData::content)
JSB_FIELD(jsbShare, JWXShareData, getResultMsg, JWXShareData, &JWXShareData::resultMsg)

const JSFunctionSpec js_jsbShare_JWXShareData_functions[] = {
    JSB_FN("getResultCode", js_jsbShare_JWXShareData_getResultCode, 0),
    JSB_FN("getUrl", js_jsbShare_JWXShareData_getUrl, 0),
    JSB_FN("init", js_jsbShare_JWXShareData_init, 0),
    JSB_FN("getTitle", js_jsbShare_JWXShareData_getTitle, 0),
    JSB_FN("getContent", js_jsbShare_JWXShareData_getContent, 0),
    JSB_FN("getResultMsg", js_jsbShare_JWXShareData_getResultMsg, 0),
    JS_FS_END,
};
// create belongs to the class and the functions above to the object it returns. Apart from init,
// those are getters bound to data members, such as getResultCode to resultCode. No setter is
// listed, so scripts can read the fields but not assign them through this class.
const JSFunctionSpec js_jsbShare_JWXShareData_static[] = {
    JSB_FN("create", js_jsbShare_JWXShareData_create, 0),
    JS_FS_END,
};

// ---- JShare ----

JSB_STATIC(jsbShare, JShare, init, &JShare::init)

const JSFunctionSpec js_jsbShare_JShare_static[] = {
    JSB_FN("init", js_jsbShare_JShare_init, 0),
    JS_FS_END,
};

// ---- JShareInfo ----

JSB_CREATE(jsbShare, JShareInfo, JShareInfo)
JSB_METHOD(jsbShare, JShareInfo, init, JShareInfo, &JShareInfo::init)
JSB_METHOD(jsbShare, JShareInfo, setParams, JShareInfo, &JShareInfo::setParams)
JSB_METHOD(jsbShare, JShareInfo, getParams, JShareInfo, &JShareInfo::getParams)

const JSFunctionSpec js_jsbShare_JShareInfo_functions[] = {
    JSB_FN("init", js_jsbShare_JShareInfo_init, 0),
    JSB_FN("setParams", js_jsbShare_JShareInfo_setParams, 1),
    JSB_FN("getParams", js_jsbShare_JShareInfo_getParams, 0),
    JS_FS_END,
};
// Unlike JWXShareData, this class lets scripts write as well as read: setParams takes one argument
// and getParams none. Both are bound as member functions, so the native class decides what is
// stored and what is returned.
const JSFunctionSpec js_jsbShare_JShareInfo_static[] = {
    JSB_FN("create", js_jsbShare_JShareInfo_create, 0),
    JS_FS_END,
};

// ---- JShareManager ----

JSB_STATIC(jsbShare, JShareManager, invite, &JShareManager::invite)
JSB_STATIC(jsbShare, JShareManager, share, &JShareManager::share)
JSB_STATIC(jsbShare, JShareManager, getWXShare, &JShareManager::getWXShare)
JSB_STATIC(jsbShare, JShareManager, init, &JShareManager::init)
JSB_STATIC(jsbShare, JShareManager, inviteEnable, &JShareManager::inviteEnable)
JSB_STATIC(jsbShare, JShareManager, isShareAvailable, &JShareManager::isShareAvailable)

const JSFunctionSpec js_jsbShare_JShareManager_static[] = {
    JSB_FN("invite", js_jsbShare_JShareManager_invite, 2),
    JSB_FN("share", js_jsbShare_JShareManager_share, 2),
    JSB_FN("getWXShare", js_jsbShare_JShareManager_getWXShare, 2),
    JSB_FN("init", js_jsbShare_JShareManager_init, 0),
    JSB_FN("inviteEnable", js_jsbShare_JShareManager_inviteEnable, 1),
    JSB_FN("isShareAvailable", js_jsbShare_JShareManager_isShareAvailable, 1),
    JS_FS_END,
};

}  // namespace

void js_register_jsbShare_JWXShareData(JSContext* cx, JS::HandleObject ns) {
    // Instance functions come first and static ones second. The compiler accepts either order
    // because the types match, so the order has to be kept by hand.
    jsb::registerClass<JWXShareData>(cx, ns,
                                     {"JWXShareData", &jsb_jzelto_JWXShareData_class,
                                      &jsb_jzelto_JWXShareData_prototype, js_jsbShare_JWXShareData_functions,
                                      js_jsbShare_JWXShareData_static, nullptr, nullptr});
}

void js_register_jsbShare_JShare(JSContext* cx, JS::HandleObject ns) {
    // JShare passes null for the instance functions because init, its single function, is static.
    jsb::registerClass<JShare>(cx, ns,
                               {"JShare", &jsb_jzelto_JShare_class, &jsb_jzelto_JShare_prototype, nullptr,
                                js_jsbShare_JShare_static, nullptr, nullptr});
}

void js_register_jsbShare_JShareInfo(JSContext* cx, JS::HandleObject ns) {
    jsb::registerClass<JShareInfo>(cx, ns,
                                   {"JShareInfo", &jsb_jzelto_JShareInfo_class, &jsb_jzelto_JShareInfo_prototype,
                                    js_jsbShare_JShareInfo_functions, js_jsbShare_JShareInfo_static, nullptr,
                                    nullptr});
}

void js_register_jsbShare_JShareManager(JSContext* cx, JS::HandleObject ns) {
    // JShareManager is static too. A function added to it needs a macro line and a table row, but
    // no change here.
    jsb::registerClass<JShareManager>(cx, ns,
                                      {"JShareManager", &jsb_jzelto_JShareManager_class,
                                       &jsb_jzelto_JShareManager_prototype, nullptr, js_jsbShare_JShareManager_static,
                                       nullptr, nullptr});
}

void register_all_jsbShare(JSContext* cx, JS::HandleObject global) {
    // All four registrations work through this one root, so they see the right object even if a
    // collection moves it between two of them.
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // Stops before the first class when there is no namespace object, so the module is registered
    // in full or not begun.
    if (!ns) return;
    js_register_jsbShare_JWXShareData(cx, ns);
    js_register_jsbShare_JShare(cx, ns);
    // JShareInfo has its own create, so scripts can build one without going through JShareManager.
    js_register_jsbShare_JShareInfo(cx, ns);
    js_register_jsbShare_JShareManager(cx, ns);
}
