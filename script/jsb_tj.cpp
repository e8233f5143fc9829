// The bindings of the module jsbTj: JDataTJManager and JTj.
#include "script/jsb_tj.h"

#include "script/JTj.h"

// Binds the static functions of JDataTJManager and JTj for scripts. Most wrappers cover one native
// function, but bonus and pay each join two C++ overloads under one script name. The tables give
// the wrappers their script names, and register_all_jsbTj attaches both classes to the qn object.
// Neither class has instance functions, so scripts call them directly on the class once
// registration is done.
JSB_DEFINE_CLASS_VARIABLES(JDataTJManager);
JSB_DEFINE_CLASS_VARIABLES(JTj);

namespace {

using jzelto::JDataTJManager;
using jzelto::JTj;

// ---- JDataTJManager ----

using BonusAmount = void (*)(double, int);
using BonusItem = void (*)(const char*, int, double, int);
using PayCoin = void (*)(double, double, int);
using PayItem = void (*)(double, const char*, int, double, int);

// The aliases above pick out the overloads of bonus and pay, whose bare addresses would be
// ambiguous. The forms differ in argument count: bonus takes 2 or 4, pay takes 3 or 5. So
// bonus(10.5, 1) fits BonusAmount, and bonus("gem", 2, 10.5, 1) fits BonusItem. The table rows
// give the smaller counts, 2 and 3. event1, event2, eventMap and eventMap3 have names of their own
// and need no casts.
JSB_STATIC(jsbTj, JDataTJManager, use, &JDataTJManager::use)
JSB_STATIC(jsbTj, JDataTJManager, buy, &JDataTJManager::buy)
JSB_STATIC(jsbTj, JDataTJManager, profileSignIn, &JDataTJManager::profileSignIn)
JSB_STATIC(jsbTj, JDataTJManager, failLevel, &JDataTJManager::failLevel)
JSB_STATIC_OVERLOADS(jsbTj, JDataTJManager, bonus, static_cast<BonusAmount>(&JDataTJManager::bonus),
                     static_cast<BonusItem>(&JDataTJManager::bonus))
JSB_STATIC_OVERLOADS(jsbTj, JDataTJManager, pay, static_cast<PayCoin>(&JDataTJManager::pay),
                     static_cast<PayItem>(&JDataTJManager::pay))
JSB_STATIC(jsbTj, JDataTJManager, event2, &JDataTJManager::event2)
JSB_STATIC(jsbTj, JDataTJManager, setUserLevel, &JDataTJManager::setUserLevel)
JSB_STATIC(jsbTj, JDataTJManager, init, &JDataTJManager::init)
JSB_STATIC(jsbTj, JDataTJManager, eventMap3, &JDataTJManager::eventMap3)
JSB_STATIC(jsbTj, JDataTJManager, eventMap, &JDataTJManager::eventMap)
JSB_STATIC(jsbTj, JDataTJManager, startLevel, &JDataTJManager::startLevel)
JSB_STATIC(jsbTj, JDataTJManager, profileSignOff, &JDataTJManager::profileSignOff)
JSB_STATIC(jsbTj, JDataTJManager, finishLevel, &JDataTJManager::finishLevel)
JSB_STATIC(jsbTj, JDataTJManager, event1, &JDataTJManager::event1)

const JSFunctionSpec js_jsbTj_JDataTJManager_static[] = {
    JSB_FN("use", js_jsbTj_JDataTJManager_use, 3),
    JSB_FN("buy", js_jsbTj_JDataTJManager_buy, 3),
    JSB_FN("profileSignIn", js_jsbTj_JDataTJManager_profileSignIn, 2),
    JSB_FN("failLevel", js_jsbTj_JDataTJManager_failLevel, 2),
    JSB_FN("bonus", js_jsbTj_JDataTJManager_bonus, 2),
    JSB_FN("pay", js_jsbTj_JDataTJManager_pay, 3),
    JSB_FN("event2", js_jsbTj_JDataTJManager_event2, 2),
    JSB_FN("setUserLevel", js_jsbTj_JDataTJManager_setUserLevel, 1),
    JSB_FN("init", js_jsbTj_JDataTJManager_init, 0),
    JSB_FN("eventMap3", js_jsbTj_JDataTJManager_eventMap3, 3),
    JSB_FN("eventMap", js_jsbTj_JDataTJManager_eventMap, 2),
    JSB_FN("startLevel", js_jsbTj_JDataTJManager_startLevel, 1),
    JSB_FN("profileSignOff", js_jsbTj_JDataTJManager_profileSignOff, 0),
    JSB_FN("finishLevel", js_jsbTj_JDataTJManager_finishLevel, 2),
    JSB_FN("event1", js_jsbTj_JDataTJManager_event1, 1),
    JS_FS_END,
};

// ---- JTj ----

JSB_STATIC(jsbTj, JTj, init, &JTj::init)

const JSFunctionSpec js_jsbTj_JTj_static[] = {
    JSB_FN("init", js_jsbTj_JTj_init, 0),
    JS_FS_END,
};

}  // namespace

void js_register_jsbTj_JDataTJManager(JSContext* cx, JS::HandleObject ns) {
    // No instance table is given, so the fourth place is null and the static table follows it.
    jsb::registerClass<JDataTJManager>(cx, ns,
                                       {"JDataTJManager", &jsb_jzelto_JDataTJManager_class,
                                        &jsb_jzelto_JDataTJManager_prototype, nullptr,
                                        js_jsbTj_JDataTJManager_static, nullptr, nullptr});
}

void js_register_jsbTj_JTj(JSContext* cx, JS::HandleObject ns) {
    // JTj has the single static function init, kept apart from the init of JDataTJManager by the
    // class it is registered on.
    jsb::registerClass<JTj>(cx, ns,
                            {"JTj", &jsb_jzelto_JTj_class, &jsb_jzelto_JTj_prototype, nullptr, js_jsbTj_JTj_static,
                             nullptr, nullptr});
}

void register_all_jsbTj(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // A null namespace leaves both classes unregistered, and nothing is returned to say so.
    if (!ns) return;
    js_register_jsbTj_JDataTJManager(cx, ns);
    js_register_jsbTj_JTj(cx, ns);
}
