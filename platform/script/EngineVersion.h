// The script engine's versions this code builds against: SpiderMonkey 102 (Debian 12) and 128
// (Debian 13). Every call whose form differs between them has its one wrapper here, so no other
// file needs to know which engine it was built with.
#pragma once
#include <js-config.h>
#include <js/ErrorReport.h>
#include <js/Initialization.h>
#include <jsapi.h>

#include <string>

#if MOZJS_MAJOR_VERSION != 102 && MOZJS_MAJOR_VERSION != 128
#error "the script host is written for SpiderMonkey 102 or 128"
#endif

namespace engine {
namespace script {

// Class set-up. 102 takes the instances' class and makes the prototype an object of that class;
// 128 takes the prototype's class and the constructor's name on their own (a null class there
// would give a plain prototype). Passing the instances' class for both keeps 102's prototype, so
// a method called on the prototype itself finds no native the same way on both.
inline JSObject* initClass(JSContext* cx, JS::HandleObject holder, JS::HandleObject parentProto, const JSClass* cls,
                           JSNative constructor, unsigned nargs, const JSPropertySpec* properties,
                           const JSFunctionSpec* functions, const JSPropertySpec* staticProperties,
                           const JSFunctionSpec* staticFunctions) {
#if MOZJS_MAJOR_VERSION >= 128
    return JS_InitClass(cx, holder, cls, parentProto, cls->name, constructor, nargs, properties, functions,
                        staticProperties, staticFunctions);
#else
    return JS_InitClass(cx, holder, parentProto, cls, constructor, nargs, properties, functions, staticProperties,
                        staticFunctions);
#endif
}

// The script file an error report names, or null: a plain C string in 102, a UTF-8 text wrapper
// in 128.
inline const char* reportFilename(const JSErrorReport& report) {
#if MOZJS_MAJOR_VERSION >= 128
    return report.filename.c_str();
#else
    return report.filename;
#endif
}

// The engine's version as its library reports it, with the headers' version this was built with
// (a cache of the engine's compiled code is only good for the same engine).
inline std::string engineVersionText() {
    return std::string(JS_GetImplementationVersion()) + " (headers " + std::to_string(MOZJS_MAJOR_VERSION) + "." +
           std::to_string(MOZJS_MINOR_VERSION) + ")";
}

// The built-in code from a compiled form an earlier start wrote (empty: parse it), the writer
// called with the parse's compiled form. The same in 102 and 128.
inline bool initSelfHosted(JSContext* cx, JS::SelfHostedCache cache, JS::SelfHostedWriter writer) {
    return JS::InitSelfHostedCode(cx, cache, writer);
}

}  // namespace script
}  // namespace engine
