// The bindings of the module jsbGameHelper: GameHelper.
#include "script/jsb_gamehelper.h"

#include "script/GameHelper.h"

// Exposes jzelto::GameHelper to scripts in two groups that behave differently. The static
// functions are wrapped one by one and forward to the native class. The instance functions
// setMusic, setEffect, getMusic and getEffect exist by name, but their bodies ignore the arguments
// and return the result of failInvalidNative. Both tables are handed to registerClass, which
// register_all_jsbGameHelper reaches after it has obtained the qn object.
JSB_DEFINE_CLASS_VARIABLES(GameHelper);

namespace {

using jzelto::GameHelper;

// These wrappers are named after module, class and function, and the static table picks them up by
// that name. createMenuADLayer goes through JSB_STATIC_DEFAULTS instead, with a tuple of one
// std::string and one int. If its native parameters change, that tuple has to be checked along
// with them.
JSB_STATIC(jsbGameHelper, GameHelper, sumbitUserScore, &GameHelper::sumbitUserScore)
JSB_STATIC(jsbGameHelper, GameHelper, backMain, &GameHelper::backMain)
JSB_STATIC(jsbGameHelper, GameHelper, getCurrentSceneStr, &GameHelper::getCurrentSceneStr)
JSB_STATIC(jsbGameHelper, GameHelper, runScene, &GameHelper::runScene)
JSB_STATIC(jsbGameHelper, GameHelper, getGameMainStr, &GameHelper::getGameMainStr)
JSB_STATIC(jsbGameHelper, GameHelper, callCFunc, &GameHelper::callCFunc)
JSB_STATIC(jsbGameHelper, GameHelper, musicEnable, &GameHelper::musicEnable)
JSB_STATIC_DEFAULTS(jsbGameHelper, GameHelper, createMenuADLayer, &GameHelper::createMenuADLayer, 2,
                    std::make_tuple(std::string(), 0))
JSB_STATIC(jsbGameHelper, GameHelper, openMiniProgram, &GameHelper::openMiniProgram)
JSB_STATIC(jsbGameHelper, GameHelper, effectEnable, &GameHelper::effectEnable)
JSB_STATIC(jsbGameHelper, GameHelper, getCurrenetResStr, &GameHelper::getCurrenetResStr)
JSB_STATIC(jsbGameHelper, GameHelper, addCoin, &GameHelper::addCoin)
JSB_STATIC(jsbGameHelper, GameHelper, getCoin, &GameHelper::getCoin)
JSB_STATIC(jsbGameHelper, GameHelper, isGameMain, &GameHelper::isGameMain)
JSB_STATIC(jsbGameHelper, GameHelper, subCoin, &GameHelper::subCoin)

// The instance functions need an object bound to a native game helper; scripts can never get one.
#define GB_NO_NATIVE(fn)                                                                               \
    bool js_jsbGameHelper_GameHelper_##fn(JSContext* cx, unsigned, JS::Value*) {                       \
        return ::jsb::failInvalidNative(cx, JSB_SITE_(jsbGameHelper, GameHelper, fn, ""));             \
    }
GB_NO_NATIVE(setMusic)
GB_NO_NATIVE(setEffect)
GB_NO_NATIVE(getMusic)
GB_NO_NATIVE(getEffect)
#undef GB_NO_NATIVE

const JSFunctionSpec js_jsbGameHelper_GameHelper_functions[] = {
    JSB_FN("setMusic", js_jsbGameHelper_GameHelper_setMusic, 1),
    JSB_FN("setEffect", js_jsbGameHelper_GameHelper_setEffect, 1),
    JSB_FN("getMusic", js_jsbGameHelper_GameHelper_getMusic, 0),
    JSB_FN("getEffect", js_jsbGameHelper_GameHelper_getEffect, 0),
    JS_FS_END,
};

// Scripts look functions up by these strings, so the spelling is part of the interface: renaming
// sumbitUserScore or getCurrenetResStr here would break scripts that call them. There is no create
// row, which keeps the class to static use.
const JSFunctionSpec js_jsbGameHelper_GameHelper_static[] = {
    JSB_FN("sumbitUserScore", js_jsbGameHelper_GameHelper_sumbitUserScore, 2),
    JSB_FN("backMain", js_jsbGameHelper_GameHelper_backMain, 0),
    JSB_FN("getCurrentSceneStr", js_jsbGameHelper_GameHelper_getCurrentSceneStr, 0),
    JSB_FN("runScene", js_jsbGameHelper_GameHelper_runScene, 1),
    JSB_FN("getGameMainStr", js_jsbGameHelper_GameHelper_getGameMainStr, 0),
    JSB_FN("callCFunc", js_jsbGameHelper_GameHelper_callCFunc, 2),
    JSB_FN("musicEnable", js_jsbGameHelper_GameHelper_musicEnable, 0),
    JSB_FN("createMenuADLayer", js_jsbGameHelper_GameHelper_createMenuADLayer, 2),
    JSB_FN("openMiniProgram", js_jsbGameHelper_GameHelper_openMiniProgram, 2),
    JSB_FN("effectEnable", js_jsbGameHelper_GameHelper_effectEnable, 0),
    JSB_FN("getCurrenetResStr", js_jsbGameHelper_GameHelper_getCurrenetResStr, 0),
    JSB_FN("addCoin", js_jsbGameHelper_GameHelper_addCoin, 1),
    JSB_FN("getCoin", js_jsbGameHelper_GameHelper_getCoin, 0),
    JSB_FN("isGameMain", js_jsbGameHelper_GameHelper_isGameMain, 0),
    JSB_FN("subCoin", js_jsbGameHelper_GameHelper_subCoin, 1),
    JS_FS_END,
};

}  // namespace

void js_register_jsbGameHelper_GameHelper(JSContext* cx, JS::HandleObject ns) {
    // The instance table comes before the static one. Both have the same type, so swapping them
    // would still compile but would put the functions on the wrong object.
    jsb::registerClass<GameHelper>(cx, ns,
                                   {"GameHelper", &jsb_jzelto_GameHelper_class, &jsb_jzelto_GameHelper_prototype,
                                    js_jsbGameHelper_GameHelper_functions, js_jsbGameHelper_GameHelper_static,
                                    nullptr, nullptr});
}

void register_all_jsbGameHelper(JSContext* cx, JS::HandleObject global) {
    // The object is rooted because registration allocates, and a garbage collection may move or
    // free an unrooted one.
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // A null namespace ends the registration here, leaving GameHelper undefined for scripts.
    if (!ns) return;
    js_register_jsbGameHelper_GameHelper(cx, ns);
}
