// Built only with the script host's layer (its headers come with it).
#if __has_include(<jsapi.h>)
#include "tests/support/script_host.h"

#include <gtest/gtest.h>
#include <js/CharacterEncoding.h>
#include <js/Conversions.h>

#include "platform/script/EngineBindings.h"

namespace gbtest {
namespace {

// Evaluates script text for tests and hands the outcome back as C++ strings. js and jsThrows both
// fetch the host through startScriptHost without callbacks, evaluate in its global context and
// convert the value here. A test that needs extra bindings must pass them to startScriptHost
// before its first js or jsThrows call, because a started host is returned before any callback is
// added.
std::string text(JSContext* cx, JS::HandleValue v) {
    JS::RootedString s(cx, JS::ToString(cx, v));
    if (!s) {
        // ToString can throw, for a Symbol for instance; clearing the exception keeps it from
        // staying pending into the next evaluation.
        JS_ClearPendingException(cx);
        return "(no text)";
    }
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
    return chars ? chars.get() : "(no text)";
}

}  // namespace

engine::script::ScriptHost* startScriptHost(std::initializer_list<engine::script::RegisterCallback> callbacks) {
    engine::script::ScriptHost* host = engine::script::ScriptHost::getInstance();
    if (host->isStarted()) return host;
    host->addRegisterCallback(engine::script::registerScriptCore);
    for (auto cb : callbacks) host->addRegisterCallback(cb);
    EXPECT_TRUE(host->start()) << "the script host did not start";
    return host;
}

std::string js(const std::string& code) {
    engine::script::ScriptHost* host = startScriptHost();
    JSContext* cx = host->getGlobalContext();
    JS::RootedValue result(cx);
    if (!host->evalString(code, &result, "test.js")) {
        ADD_FAILURE() << "uncaught exception: " << host->lastExceptionReport() << "\n  in: " << code;
        return "";
    }
    return text(cx, result);
}

std::string jsThrows(const std::string& code) {
    engine::script::ScriptHost* host = startScriptHost();
    JSContext* cx = host->getGlobalContext();
    // The code becomes a function body, so its var declarations stay local, and the line feed
    // after it keeps a trailing line comment from swallowing the closing brace. A syntax error
    // breaks the whole wrapper and ends as a test failure, not as a returned message.
    const std::string wrapped =
        "(function () { try {\n" + code +
        "\n} catch (e) { return [true, (e instanceof Error) ? e.message : String(e)]; } return [false, '']; })()";
    JS::RootedValue result(cx);
    if (!host->evalString(wrapped, &result, "test.js") || !result.isObject()) {
        ADD_FAILURE() << "could not run: " << code << " (" << host->lastExceptionReport() << ")";
        return "";
    }
    JS::RootedObject pair(cx, &result.toObject());
    JS::RootedValue threw(cx), message(cx);
    JS_GetElement(cx, pair, 0, &threw);
    JS_GetElement(cx, pair, 1, &message);
    if (!threw.isTrue()) {
        ADD_FAILURE() << "did not throw: " << code;
        return "";
    }
    return text(cx, message);
}

}  // namespace gbtest
#endif
