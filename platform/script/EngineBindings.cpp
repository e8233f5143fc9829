/*
 * Defines the script functions log and require on the global object. Their argument becomes UTF-8
 * text through toText(), then goes to the engine log or to the current ScriptHost. A native
 * returns false with an exception pending to throw into the calling script. The remaining register
 * functions are empty and define nothing.
 */
#include "platform/script/EngineBindings.h"

#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>

#include "platform/engine/Log.h"
#include "platform/script/ScriptHost.h"

namespace engine {
namespace script {
namespace {

// A value as UTF-8 text (the language's string conversion); false with an exception pending.
bool toText(JSContext* cx, JS::HandleValue value, std::string* out) {
    // Rooted because the encoding below may collect while it still needs the string.
    JS::RootedString s(cx, JS::ToString(cx, value));
    if (!s) return false;
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
    if (!chars) return false;
    *out = chars.get();
    return true;
}

bool jsLog(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string text;
    if (argc > 0 && !toText(cx, args[0], &text)) return false;
    // Passed as an argument, so a percent sign in the text is not read as a format.
    engine::log("%s", text.c_str());
    args.rval().setUndefined();
    return true;
}

// Runs the file in the global scope; its completion value, or undefined when it could not be
// read or threw (the host has logged that).
bool jsRequire(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string path;
    if (argc < 1 || !toText(cx, args[0], &path)) {
        // A failed conversion, for example a throwing toString, keeps its own exception; this
        // message is for a call without arguments.
        if (!JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "require : wrong number of arguments");
        return false;
    }
    ScriptHost* host = ScriptHost::current();
    JS::RootedValue result(cx);
    // A missing host or a failed script gives undefined instead of an exception, so the caller
    // goes on running.
    if (!host || !host->runScript(path, &result)) result.setUndefined();
    args.rval().set(result);
    return true;
}

// JSPROP_PERMANENT keeps scripts from deleting the two names.
const JSFunctionSpec kScriptCoreFunctions[] = {
    JS_FN("log", jsLog, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FN("require", jsRequire, 1, JSPROP_PERMANENT | JSPROP_ENUMERATE),
    JS_FS_END,
};

}  // namespace

void registerScriptCore(JSContext* cx, JS::HandleObject global) { JS_DefineFunctions(cx, global, kScriptCoreFunctions); }

void registerCoreClasses(JSContext*, JS::HandleObject) {}
void registerSystem(JSContext*, JS::HandleObject) {}
void registerExtension(JSContext*, JS::HandleObject) {}
void registerExtensionManual(JSContext*, JS::HandleObject) {}
void registerPhysics(JSContext*, JS::HandleObject) {}
void registerOpenGL(JSContext*, JS::HandleObject) {}
void registerUi(JSContext*, JS::HandleObject) {}
void registerUiManual(JSContext*, JS::HandleObject) {}
void registerEditor(JSContext*, JS::HandleObject) {}
void registerEditorManual(JSContext*, JS::HandleObject) {}
void registerSkeleton(JSContext*, JS::HandleObject) {}
void registerSkeletonManual(JSContext*, JS::HandleObject) {}
void registerXmlHttpRequest(JSContext*, JS::HandleObject) {}
void registerJavaBridge(JSContext*, JS::HandleObject) {}

}  // namespace script
}  // namespace engine
