// The bindings of the module jsbFramework: JQDUserDefault.
#include "script/jsb_framework.h"

#include "script/JQDUserDefault.h"

// Exposes the static functions of jzelto::JQDUserDefault to scripts as functions of a script class
// with the same name. The JSB_STATIC lines produce native wrappers, the table pairs them with
// script names, and registration attaches the class to the qn object. Scripts can use the class
// once register_all_jsbFramework has run on their global. The class has no instance functions and
// no create, so calls go through the class itself.
JSB_DEFINE_CLASS_VARIABLES(JQDUserDefault);

namespace {

using jzelto::JQDUserDefault;

// The table below refers to the wrappers made here by name, so a new script function needs both a
// line here and a row there.
JSB_STATIC(jsbFramework, JQDUserDefault, setIntegerForKey, &JQDUserDefault::setIntegerForKey)
JSB_STATIC(jsbFramework, JQDUserDefault, getStringForKey, &JQDUserDefault::getStringForKey)
JSB_STATIC(jsbFramework, JQDUserDefault, getBoolForKey, &JQDUserDefault::getBoolForKey)
JSB_STATIC(jsbFramework, JQDUserDefault, setFileName, &JQDUserDefault::setFileName)
JSB_STATIC(jsbFramework, JQDUserDefault, setDoubleForKey, &JQDUserDefault::setDoubleForKey)
JSB_STATIC(jsbFramework, JQDUserDefault, init, &JQDUserDefault::init)
JSB_STATIC(jsbFramework, JQDUserDefault, setStringForKey, &JQDUserDefault::setStringForKey)
JSB_STATIC(jsbFramework, JQDUserDefault, save, &JQDUserDefault::save)
JSB_STATIC(jsbFramework, JQDUserDefault, getIntegerForKey, &JQDUserDefault::getIntegerForKey)
JSB_STATIC(jsbFramework, JQDUserDefault, getDoubleForKey, &JQDUserDefault::getDoubleForKey)
JSB_STATIC(jsbFramework, JQDUserDefault, setBoolForKey, &JQDUserDefault::setBoolForKey)

// setFileName gives undefined to scripts, whatever the store answered.
bool js_jsbFramework_JQDUserDefault_setFileName_undefined(JSContext* cx, unsigned argc, JS::Value* vp) {
    // A failure is passed on before the result is touched, because false tells the engine that the
    // call did not complete.
    if (!js_jsbFramework_JQDUserDefault_setFileName(cx, argc, vp)) return false;
    // This must follow the wrapped call, which can write its own answer to the same result slot.
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

// The setFileName row points at the _undefined wrapper rather than the generated one. JS_FS_END
// marks the end, as the table is passed without a length.
const JSFunctionSpec js_jsbFramework_JQDUserDefault_static[] = {
    JSB_FN("setIntegerForKey", js_jsbFramework_JQDUserDefault_setIntegerForKey, 2),
    JSB_FN("getStringForKey", js_jsbFramework_JQDUserDefault_getStringForKey, 2),
    JSB_FN("getBoolForKey", js_jsbFramework_JQDUserDefault_getBoolForKey, 2),
    JSB_FN("setFileName", js_jsbFramework_JQDUserDefault_setFileName_undefined, 1),
    JSB_FN("setDoubleForKey", js_jsbFramework_JQDUserDefault_setDoubleForKey, 2),
    JSB_FN("init", js_jsbFramework_JQDUserDefault_init, 0),
    JSB_FN("setStringForKey", js_jsbFramework_JQDUserDefault_setStringForKey, 2),
    JSB_FN("save", js_jsbFramework_JQDUserDefault_save, 0),
    JSB_FN("getIntegerForKey", js_jsbFramework_JQDUserDefault_getIntegerForKey, 2),
    JSB_FN("getDoubleForKey", js_jsbFramework_JQDUserDefault_getDoubleForKey, 2),
    JSB_FN("setBoolForKey", js_jsbFramework_JQDUserDefault_setBoolForKey, 2),
    JS_FS_END,
};

}  // namespace

void js_register_jsbFramework_JQDUserDefault(JSContext* cx, JS::HandleObject ns) {
    // The null before the static table takes the place of the instance functions.
    jsb::registerClass<JQDUserDefault>(cx, ns,
                                       {"JQDUserDefault", &jsb_jzelto_JQDUserDefault_class,
                                        &jsb_jzelto_JQDUserDefault_prototype, nullptr,
                                        js_jsbFramework_JQDUserDefault_static, nullptr, nullptr});
}

void register_all_jsbFramework(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    // Without a namespace object nothing is registered, and the void return gives the caller no
    // sign of it.
    if (!ns) return;
    js_register_jsbFramework_JQDUserDefault(cx, ns);
}
