// The bindings of the module jsbPush: JPushManager and JPush.
#include "script/jsb_push.h"

#include "script/JPush.h"

// Gives scripts the static functions of JPushManager and JPush. Both follow the same path: a
// generated wrapper per function, a table that names it, and a register function that attaches the
// class to the qn object. Neither has an instance table or a create function, so scripts hold no
// push objects. register_all_jsbPush must run before a script calls either class.
JSB_DEFINE_CLASS_VARIABLES(JPushManager);
JSB_DEFINE_CLASS_VARIABLES(JPush);

namespace {

using jzelto::JPush;
using jzelto::JPushManager;

// ---- JPushManager ----

JSB_STATIC(jsbPush, JPushManager, removeTag, &JPushManager::removeTag)
JSB_STATIC(jsbPush, JPushManager, addAlias, &JPushManager::addAlias)
JSB_STATIC(jsbPush, JPushManager, getPushInfomations, &JPushManager::getPushInfomations)
JSB_STATIC(jsbPush, JPushManager, init, &JPushManager::init)
JSB_STATIC(jsbPush, JPushManager, setDisplayNotificationNumber, &JPushManager::setDisplayNotificationNumber)
JSB_STATIC(jsbPush, JPushManager, addTag, &JPushManager::addTag)
JSB_STATIC(jsbPush, JPushManager, resetTag, &JPushManager::resetTag)

const JSFunctionSpec js_jsbPush_JPushManager_static[] = {
    JSB_FN("removeTag", js_jsbPush_JPushManager_removeTag, 1),
    JSB_FN("addAlias", js_jsbPush_JPushManager_addAlias, 2),
    JSB_FN("getPushInfomations", js_jsbPush_JPushManager_getPushInfomations, 0),
    JSB_FN("init", js_jsbPush_JPushManager_init, 1),
    JSB_FN("setDisplayNotificationNumber", js_jsbPush_JPushManager_setDisplayNotificationNumber, 1),
    JSB_FN("addTag", js_jsbPush_JPushManager_addTag, 1),
    JSB_FN("resetTag", js_jsbPush_JPushManager_resetTag, 0),
    JS_FS_END,
};

// ---- JPush ----

JSB_STATIC(jsbPush, JPush, init, &JPush::init)

const JSFunctionSpec js_jsbPush_JPush_static[] = {
    JSB_FN("init", js_jsbPush_JPush_init, 1),
    JS_FS_END,
};

}  // namespace

void js_register_jsbPush_JPushManager(JSContext* cx, JS::HandleObject ns) {
    // The null before the static table is the place for instance functions, which this class does
    // not have.
    jsb::registerClass<JPushManager>(cx, ns,
                                     {"JPushManager", &jsb_jzelto_JPushManager_class,
                                      &jsb_jzelto_JPushManager_prototype, nullptr, js_jsbPush_JPushManager_static,
                                      nullptr, nullptr});
}

void js_register_jsbPush_JPush(JSContext* cx, JS::HandleObject ns) {
    // Both classes have an init taking one argument. The wrappers do not clash because the class
    // name is part of theirs.
    jsb::registerClass<JPush>(cx, ns,
                              {"JPush", &jsb_jzelto_JPush_class, &jsb_jzelto_JPush_prototype, nullptr,
                               js_jsbPush_JPush_static, nullptr, nullptr});
}

void register_all_jsbPush(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // If the namespace object is null, both classes are left out and the caller is not told.
    if (!ns) return;
    js_register_jsbPush_JPushManager(cx, ns);
    js_register_jsbPush_JPush(cx, ns);
}
