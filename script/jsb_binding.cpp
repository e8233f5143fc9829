/*
 * Carries values, classes and errors between C++ and the script engine. A class is set up by
 * registerClassRecord, which enters it in the script host; fromNative later asks that host for the
 * script object of a native one, and toNative asks it for the way back. Conversions return false
 * on failure, sometimes with an exception pending and sometimes without. The fail functions add
 * one where none is pending, so an error thrown by the script's own code keeps its text;
 * failException replaces it instead.
 */
#include "script/jsb_binding.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/android/log.h"
#include "platform/script/EngineVersion.h"

namespace jsb {
namespace {

constexpr const char* kTag = "jsb";

// By the string's length: a NUL inside it is a character like any other.
bool encode(JSContext* cx, JS::HandleString s, std::string* out) {
    // The engine may hold a string as a tree of joined pieces. It is flattened first, as the
    // length and the copy below both need the characters in one run; null means that this failed.
    JSLinearString* linear = JS_EnsureLinearString(cx, s);
    if (!linear) return false;
    // Counts UTF-8 bytes, not characters: "é" is one character and needs two bytes.
    const size_t length = JS::GetDeflatedUTF8StringLength(linear);
    out->resize(length);
    const size_t written = JS::DeflateStringToUTF8Buffer(linear, mozilla::Span<char>(&(*out)[0], length));
    out->resize(written);
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned char lo = 0x80, hi = 0xBF;   // bounds of the second byte
        // C0 and C1 are left out because they could only begin overlong forms. They end in the
        // last branch with stray continuation bytes (80 to BF) and F5 to FF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // The narrowed second byte does the strict part: E0 80 80 would be overlong, ED A0 80
            // the surrogate U+D800, F0 80 80 80 overlong again, and F4 90 80 80 the code point
            // U+110000.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text: E2 82 leaves 2 bytes where extra is 2
        // and 3 are needed. As i < n here, the subtraction cannot wrap.
        if (n - i <= extra) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// The language's number conversion; false when it throws or gives NaN.
bool toNumber(JSContext* cx, JS::HandleValue v, double* out) {
    // Values that are not numbers follow the language's rules: "12" gives 12, true gives 1, null
    // and "" give 0. For an object this can run the script's own valueOf, which may throw.
    if (v.isNumber()) {
        *out = v.toNumber();
    } else if (!JS::ToNumber(cx, v, out)) {
        return false;
    }
    // undefined and "abc" end here as NaN: the result is false with no exception pending, unlike a
    // conversion that threw.
    return !std::isnan(*out);
}

}  // namespace

void logErrorLine(const Site& site) {
    android::logPrint(android::LOG_ERROR, kTag, "jsb: ERROR: File %s: Line: %d, Function: %s", site.file, site.line,
                      site.name);
}

// Returns false in each case so that a native function can return the call itself; to the engine,
// false with a pending exception means a throw.
bool failArguments(JSContext* cx, const Site& site) {
    logErrorLine(site);
    android::logPrint(android::LOG_ERROR, kTag, "%s : Error processing arguments", site.name);
    if (!JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "%s : Error processing arguments", site.name);
    return false;
}

bool failInvalidNative(JSContext* cx, const Site& site) {
    logErrorLine(site);
    android::logPrint(android::LOG_ERROR, kTag, "%s : Invalid Native Object", site.name);
    if (!JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "%s : Invalid Native Object", site.name);
    return false;
}

bool failException(JSContext* cx, const Site& site, const char* what) {
    logErrorLine(site);
    android::logPrint(android::LOG_ERROR, kTag, "%s : %s", site.name, what ? what : "native error");
    // The new error takes the place of whatever the script left pending, so the script sees the
    // native failure.
    JS_ClearPendingException(cx);
    JS_ReportErrorUTF8(cx, "%s : %s", site.name, what ? what : "native error");
    return false;
}

// Unlike the failures above, a wrong count is reported to the script alone and writes no log line.
bool failCount(JSContext* cx, const Site& site) {
    JS_ReportErrorUTF8(cx, "%s : wrong number of arguments", site.name);
    return false;
}

bool failCount(JSContext* cx, const Site& site, unsigned passed, unsigned expected) {
    JS_ReportErrorUTF8(cx, "%s : wrong number of arguments: %u, was expecting %u", site.name, passed, expected);
    return false;
}

// Takes the constructor's place for a class whose table has none, so that `new` throws instead of
// making an object with no native behind it.
bool noConstructor(JSContext* cx, unsigned, JS::Value*) {
    JS_ReportErrorUTF8(cx, "Constructor for the requested class is not available, please refer to the API reference.");
    return false;
}

JSObject* namespaceObject(JSContext* cx, JS::HandleObject global) {
    return engine::script::ScriptHost::getOrCreateObject(cx, global, "qn");
}

// Makes the script class and its prototype, marks the prototype, and enters the type in the host
// last, so a class whose marks could not be set is not entered. Null means failure at one of these
// steps or that there is no host.
JSObject* registerClassRecord(JSContext* cx, JS::HandleObject ns, const ClassTable& table, const std::type_info& type) {
    engine::script::ScriptHost* h = host();
    if (!h) return nullptr;
    // The record lives for the process (a host started again reuses it).
    if (!*table.classVariable) {
        auto* record = new JSClass{};
        record->name = table.name;
        record->flags = engine::script::kBindableClassFlags;
        *table.classVariable = record;
    }
    // The parent's prototype is read now, so the parent class must already be registered.
    JS::RootedObject parent(cx, table.parentPrototype ? table.parentPrototype->get() : nullptr);
    JS::RootedObject proto(cx, engine::script::initClass(cx, ns, parent, *table.classVariable,
                                                         table.constructor ? table.constructor : noConstructor, 0,
                                                         nullptr, table.functions, nullptr, table.staticFunctions));
    if (!proto) {
        android::logPrint(android::LOG_ERROR, kTag, "class %s could not be registered", table.name);
        return nullptr;
    }
    // Set at each registration, unlike the class record above: a host started again has new
    // prototypes.
    table.prototypeVariable->set(proto);
    JS::RootedValue className(cx);
    if (!fromString(cx, table.name, &className) ||
        !JS_DefineProperty(cx, proto, "_className", className, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, proto, "__nativeObj", JS::TrueHandleValue, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, proto, "__is_ref", JS::FalseHandleValue, JSPROP_ENUMERATE))
        return nullptr;
    h->registerType(type, *table.classVariable, proto, parent);
    return proto;
}

// ---- conversions ----

bool toString(JSContext* cx, JS::HandleValue v, std::string* out) {
    if (v.isString()) {
        JS::RootedString s(cx, v.toString());
        return encode(cx, s, out);
    }
    if (v.isNumber()) {
        JS::RootedString s(cx, JS::ToString(cx, v));
        return s && encode(cx, s, out);
    }
    return false;
}

bool toInt(JSContext* cx, JS::HandleValue v, int32_t* out) {
    double d = 0;
    if (!toNumber(cx, v, &d)) return false;
    d = std::trunc(d);
    // Clamped before the cast, since casting a double outside the range of int32_t is undefined.
    // Thus 1e10 gives 2147483647, Infinity gives the same, and -1.9 is cut to -1.
    if (d >= 2147483647.0)
        *out = std::numeric_limits<int32_t>::max();
    else if (d <= -2147483648.0)
        *out = std::numeric_limits<int32_t>::min();
    else
        *out = static_cast<int32_t>(d);
    return true;
}

bool toUnsigned(JSContext* cx, JS::HandleValue v, uint32_t* out) {
    double d = 0;
    if (!toNumber(cx, v, &d)) return false;
    d = std::trunc(d);
    // Clamped like toInt, with 0 as the lower end: -5 gives 0 rather than wrapping to a large
    // value.
    if (d >= 4294967295.0)
        *out = std::numeric_limits<uint32_t>::max();
    else if (d <= 0)
        *out = 0;
    else
        *out = static_cast<uint32_t>(d);
    return true;
}

// Goes through text because a double is exact only up to 2^53: the string "9007199254740993"
// arrives whole. 12.7 gives 12, undefined gives 0, and digits beyond the range end at the nearest
// int64_t limit.
bool toLong(JSContext* cx, JS::HandleValue v, int64_t* out) {
    JS::RootedString s(cx, JS::ToString(cx, v));
    std::string text;
    if (!s || !encode(cx, s, &text)) return false;
    errno = 0;
    long long n = std::strtoll(text.c_str(), nullptr, 10);   // text that is no number gives 0
    *out = n;
    return true;
}

bool toDouble(JSContext* cx, JS::HandleValue v, double* out) { return toNumber(cx, v, out); }

bool toStringVector(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out) {
    bool isArray = false;
    if (!v.isObject() || !JS::IsArrayObject(cx, v, &isArray) || !isArray) return false;
    JS::RootedObject array(cx, &v.toObject());
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, array, &length)) return false;
    // Element by element: the length is the script's to choose (up to 2^32-1), so nothing is
    // reserved from it, and the first element that is no string ends the conversion.
    out->clear();
    JS::RootedValue item(cx);
    for (uint32_t i = 0; i < length; ++i) {
        // A hole in the array reads as undefined and is refused like any other value that is not a
        // string. On failure, out keeps the elements converted so far: ["a", 1] returns false with
        // "a" in it.
        if (!JS_GetElement(cx, array, i, &item)) return false;
        if (!item.isString()) {
            JS_ReportErrorUTF8(cx, "not supported type in array");
            return false;
        }
        std::string text;
        JS::RootedString s(cx, item.toString());
        if (!encode(cx, s, &text)) return false;
        out->push_back(std::move(text));
    }
    return true;
}

bool toStringPairs(JSContext* cx, JS::HandleValue v, std::vector<std::pair<std::string, std::string>>* out) {
    out->clear();
    // A missing object means no pairs and is a success. A value in the object that is not a string
    // gives false without an exception, where toStringVector reports one.
    if (v.isNullOrUndefined()) return true;
    if (!v.isObject()) return false;
    JS::RootedObject object(cx, &v.toObject());
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, object, &ids)) return false;
    JS::RootedValue key(cx), value(cx);
    JS::RootedId id(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        id = ids[i];
        if (!JS_IdToValue(cx, id, &key) || !JS_GetPropertyById(cx, object, id, &value)) return false;
        if (!value.isString()) return false;
        // A key such as 5 is held as an integer, so it has to be turned into text before it can be
        // encoded.
        JS::RootedString keyString(cx, JS::ToString(cx, key));
        JS::RootedString valueString(cx, value.toString());
        std::string k, text;
        if (!keyString || !encode(cx, keyString, &k) || !encode(cx, valueString, &text)) return false;
        out->emplace_back(std::move(k), std::move(text));
    }
    return true;
}

bool failNativeArgument(const CallContext& c) {
    if (c.site) logErrorLine(*c.site);
    android::logPrint(android::LOG_ERROR, kTag, "Invalid Native Object");
    if (!JS_IsExceptionPending(c.cx)) JS_ReportErrorUTF8(c.cx, "Invalid Native Object");
    return false;
}

// null from the script is a valid null pointer, while undefined and plain values are refused
// without an exception. An object with no native behind it, or any object when there is no host,
// is refused with the invalid-object error.
bool toNative(const CallContext& c, JS::HandleValue v, engine::Ref** out) {
    if (v.isNull()) {
        *out = nullptr;
        return true;
    }
    if (!v.isObject()) return false;
    engine::script::ScriptHost* h = host();
    engine::Ref* native = h ? h->nativeOf(&v.toObject()) : nullptr;
    if (!native) return failNativeArgument(c);
    *out = native;
    return true;
}

// Text that is UTF-8 becomes its characters; any other bytes (a picture's file, a binary reply)
// become one character per byte, codes 0-255, rather than an exception.
bool fromString(JSContext* cx, const std::string& s, JS::MutableHandleValue out) {
    // The second form does not survive a round trip: byte FF becomes the character with code 255,
    // which toString turns into the two bytes C3 BF.
    JSString* str = isUtf8(s) ? JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(s.data(), s.size()))
                              : JS_NewStringCopyN(cx, s.data(), s.size());
    if (!str) return false;
    out.setString(str);
    return true;
}

// Gives a script string, not a number; toLong can read such digits back. The text must be
// zero-terminated.
bool fromLongText(JSContext* cx, const char* text, JS::MutableHandleValue out) {
    JSString* str = JS_NewStringCopyZ(cx, text);
    if (!str) return false;
    out.setString(str);
    return true;
}

// The pairs hold pointers that are followed without a null check, so both strings must outlive the
// call. For a repeated name the later value replaces the earlier one.
bool fromStringPairs(JSContext* cx, const std::vector<std::pair<const std::string*, const std::string*>>& pairs,
                     JS::MutableHandleValue out) {
    JS::RootedObject object(cx, JS_NewPlainObject(cx));
    if (!object) return false;
    JS::RootedValue value(cx);
    for (const auto& p : pairs) {
        if (!fromString(cx, *p.second, &value) ||
            !JS_DefineProperty(cx, object, p.first->c_str(), value, JSPROP_ENUMERATE))
            return false;
    }
    out.setObject(*object);
    return true;
}

bool fromNative(JSContext* cx, engine::Ref* native, const std::type_info& declared, JS::MutableHandleValue out) {
    out.setNull();
    if (!native) return true;
    engine::script::ScriptHost* h = host();
    JSObject* object = h ? h->bind(native, declared) : nullptr;
    // When no object could be made but nothing was thrown, the script receives the null set above
    // and the call counts as a success.
    if (!object) return !JS_IsExceptionPending(cx);   // a type without class has been logged
    out.setObject(*object);
    return true;
}

void logOffThreadCallback() {
    android::logPrint(android::LOG_ERROR, kTag, "script callback called off the script thread: not run");
}

bool Convert<std::vector<std::string>>::toJS(JSContext* cx, const std::vector<std::string>& items,
                                            JS::MutableHandleValue out) {
    // Rooted because making each string below allocates and may start a garbage collection. An
    // empty vector gives an empty array, not null.
    JS::RootedObject array(cx, JS::NewArrayObject(cx, items.size()));
    if (!array) return false;
    JS::RootedValue item(cx);
    for (uint32_t i = 0; i < items.size(); ++i)
        if (!fromString(cx, items[i], &item) || !JS_SetElement(cx, array, i, item)) return false;
    out.setObject(*array);
    return true;
}

bool Convert<std::vector<int>>::toJS(JSContext* cx, const std::vector<int>& items, JS::MutableHandleValue out) {
    JS::RootedObject array(cx, JS::NewArrayObject(cx, items.size()));
    if (!array) return false;
    for (uint32_t i = 0; i < items.size(); ++i)
        if (!JS_SetElement(cx, array, i, items[i])) return false;
    out.setObject(*array);
    return true;
}

bool Convert<engine::Size>::toJS(JSContext* cx, const engine::Size& size, JS::MutableHandleValue out) {
    JS::RootedObject object(cx, JS_NewPlainObject(cx));
    if (!object) return false;
    // The script gets a plain object holding copies, so changing width or height there does not
    // reach the native size.
    JS::RootedValue w(cx, JS::DoubleValue(size.width)), h(cx, JS::DoubleValue(size.height));
    if (!JS_DefineProperty(cx, object, "width", w, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, object, "height", h, JSPROP_ENUMERATE))
        return false;
    out.setObject(*object);
    return true;
}

bool afterConstruct(JSContext* cx, const JS::CallArgs& args, JSObject* made) {
    if (!made) {
        if (!JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "the new object could not be made");
        return false;
    }
    // Rooted before anything else runs, since "_ctor" is script code and can start a garbage
    // collection.
    JS::RootedObject object(cx, made);
    args.rval().setObject(*object);
    JS::RootedValue ignored(cx);
    // "_ctor" receives the same arguments as `new`. Its return value is dropped, so it cannot
    // replace the new object, and a call that fails without an exception is ignored.
    if (!engine::script::ScriptHost::callMethod(cx, object, "_ctor", args, &ignored) && JS_IsExceptionPending(cx)) {
        // "_ctor" failing does not fail `new`; its exception is reported, not thrown.
        if (engine::script::ScriptHost* h = host()) h->reportPendingException();
        // Comes after the report, which needs the exception still pending. Left in place, it would
        // stay pending while this function returns true.
        JS_ClearPendingException(cx);
    }
    return true;
}

}  // namespace jsb
