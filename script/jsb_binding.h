// What every binding of the script API shares: the namespace object `qn`, class records and their
// registration, the argument and result conversions, the error texts, and the call forms (static,
// instance, default arguments, overloads, field getters, create, constructors) as templates. A
// module gives per-class tables; each binding function is one macro row:
//
//     JSB_STATIC(jsbAd, JADManager, init, &jzelto::JADManager::init)
//     JSB_METHOD(jsbCore, Jresponse, getBody, &jzelto::Jresponse::getBody)
//     JSB_STATIC_OVERLOADS(jsbAd, JADManager, openAd, F1, F2)
//
// and the class is registered with jsb::registerClass<Facade>(cx, qn, table).
#pragma once
#include <jsapi.h>
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <js/String.h>
#include <js/ValueArray.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"
#include "platform/script/ScriptHost.h"

namespace jsb {

// Where a binding function is: its name (the start of every error text), its source file as the
// "jsb: ERROR" line names it, and the line of its row.
struct Site {
    const char* name;
    const char* file;
    int line;
};

// ---- errors ----

// "jsb: ERROR: File %s: Line: %d, Function: %s".
void logErrorLine(const Site& site);
// Logs the error line and "<name> : Error processing arguments"; raises it unless an exception
// is pending. Always false.
bool failArguments(JSContext* cx, const Site& site);
// The same with " : Invalid Native Object".
bool failInvalidNative(JSContext* cx, const Site& site);
// " : wrong number of arguments" (static and overload forms). Always false.
bool failCount(JSContext* cx, const Site& site);
// " : wrong number of arguments: %d, was expecting %d" (instance form). Always false.
bool failCount(JSContext* cx, const Site& site, unsigned passed, unsigned expected);
// A C++ exception thrown under a binding (an allocation that fails, a facade that throws) never
// leaves it: it becomes a script exception "<name> : <what>". Always false.
bool failException(JSContext* cx, const Site& site, const char* what);
template <class F>
bool guard(JSContext* cx, const Site& site, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        return failException(cx, site, e.what());
    } catch (...) {
        return failException(cx, site, "native error");
    }
}
// The constructor of every class that scripts cannot build with `new`.
bool noConstructor(JSContext* cx, unsigned argc, JS::Value* vp);

// ---- the namespace and classes ----

// The global's `qn`, made on first use; every module shares it.
JSObject* namespaceObject(JSContext* cx, JS::HandleObject global);

// One class: its script name, its process-wide record and prototype variables, its function
// tables (null for none), its constructor (null: `new` raises), its parent prototype (null: none).
struct ClassTable {
    const char* name;
    JSClass** classVariable;
    engine::script::PersistentObject* prototypeVariable;
    const JSFunctionSpec* functions;
    const JSFunctionSpec* staticFunctions;
    JSNative constructor;
    const engine::script::PersistentObject* parentPrototype;
};

// Registers the class on ns: the record (made once for the process), JS_InitClass, the prototype
// marks and the type record of the native class. The prototype, or null on failure.
JSObject* registerClassRecord(JSContext* cx, JS::HandleObject ns, const ClassTable& table, const std::type_info& type);
template <class Native>
JSObject* registerClass(JSContext* cx, JS::HandleObject ns, const ClassTable& table) {
    return registerClassRecord(cx, ns, table, typeid(Native));
}

// The per-class variables: jsb_jzelto_<Class>_class and jsb_jzelto_<Class>_prototype.
#define JSB_DECLARE_CLASS_VARIABLES(cls)           \
    extern JSClass* jsb_jzelto_##cls##_class;      \
    extern ::engine::script::PersistentObject jsb_jzelto_##cls##_prototype
#define JSB_DEFINE_CLASS_VARIABLES(cls)            \
    JSClass* jsb_jzelto_##cls##_class = nullptr;   \
    ::engine::script::PersistentObject jsb_jzelto_##cls##_prototype

// A function-table entry: permanent and enumerable.
#define JSB_FN(name, native, count) JS_FN(name, native, count, JSPROP_PERMANENT | JSPROP_ENUMERATE)

// ---- native objects ----

inline engine::script::ScriptHost* host() { return engine::script::ScriptHost::current(); }

// The native bound to a script object, as T; null when none, destroyed or of another class.
template <class T>
T* nativeOf(JSObject* object) {
    engine::script::ScriptHost* h = host();
    if (!h || !object) return nullptr;
    return dynamic_cast<T*>(h->nativeOf(object));
}

// ---- conversions ----

// What a conversion needs of the call: the context, the call's `this` (kept by callbacks) and the
// binding's site (for the error line of a native-object argument).
struct CallContext {
    JSContext* cx;
    JS::HandleValue thisv;
    const Site* site;
};

// Common conversions (jsb_binding.cpp). Each returns false when the value does not convert.
bool toString(JSContext* cx, JS::HandleValue v, std::string* out);   // string, or number's form
bool toInt(JSContext* cx, JS::HandleValue v, int32_t* out);
bool toUnsigned(JSContext* cx, JS::HandleValue v, uint32_t* out);
bool toLong(JSContext* cx, JS::HandleValue v, int64_t* out);          // through its string
bool toDouble(JSContext* cx, JS::HandleValue v, double* out);
bool toStringVector(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out);
bool toStringPairs(JSContext* cx, JS::HandleValue v, std::vector<std::pair<std::string, std::string>>* out);
// Null gives null; an object must be bound to a live native. Another object logs the error line
// and "Invalid Native Object" and raises it unless an exception is pending.
bool toNative(const CallContext& c, JS::HandleValue v, engine::Ref** out);
bool failNativeArgument(const CallContext& c);

bool fromString(JSContext* cx, const std::string& s, JS::MutableHandleValue out);
bool fromLongText(JSContext* cx, const char* text, JS::MutableHandleValue out);
bool fromStringPairs(JSContext* cx, const std::vector<std::pair<const std::string*, const std::string*>>& pairs,
                     JS::MutableHandleValue out);
// The bound object; null (and true) for a null native or one whose type has no script class.
bool fromNative(JSContext* cx, engine::Ref* native, const std::type_info& declared, JS::MutableHandleValue out);
void logOffThreadCallback();

template <class T, class Enable = void>
struct Convert;   // fromJS(const CallContext&, HandleValue, T*) and toJS(JSContext*, const T&, MutableHandleValue)

template <>
struct Convert<bool> {
    static bool fromJS(const CallContext&, JS::HandleValue v, bool* out) {
        *out = JS::ToBoolean(v);
        return true;
    }
    static bool toJS(JSContext*, bool b, JS::MutableHandleValue out) {
        out.setBoolean(b);
        return true;
    }
};

template <>
struct Convert<int> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, int* out) {
        if (v.isInt32()) {   // the common case, without the general number conversion
            *out = v.toInt32();
            return true;
        }
        return toInt(c.cx, v, out);
    }
    static bool toJS(JSContext*, int i, JS::MutableHandleValue out) {
        out.setInt32(i);
        return true;
    }
};

template <>
struct Convert<unsigned int> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, unsigned int* out) { return toUnsigned(c.cx, v, out); }
    static bool toJS(JSContext*, unsigned int u, JS::MutableHandleValue out) {
        out.setNumber(u);
        return true;
    }
};

// long and long long (64-bit here) travel as decimal text.
template <class T>
struct Convert<T, std::enable_if_t<std::is_same<T, long>::value || std::is_same<T, long long>::value>> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, T* out) {
        int64_t n = 0;
        if (!toLong(c.cx, v, &n)) return false;
        *out = static_cast<T>(n);
        return true;
    }
    static bool toJS(JSContext* cx, T n, JS::MutableHandleValue out) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
        return fromLongText(cx, text, out);
    }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_same<T, unsigned long>::value || std::is_same<T, unsigned long long>::value>> {
    static bool toJS(JSContext* cx, T n, JS::MutableHandleValue out) {
        char text[32];
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
        return fromLongText(cx, text, out);
    }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_floating_point<T>::value>> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, T* out) {
        double d = 0;
        if (!toDouble(c.cx, v, &d)) return false;
        *out = static_cast<T>(d);
        return true;
    }
    static bool toJS(JSContext*, T d, JS::MutableHandleValue out) {
        out.setDouble(static_cast<double>(d));
        return true;
    }
};

template <>
struct Convert<std::string> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, std::string* out) { return toString(c.cx, v, out); }
    static bool toJS(JSContext* cx, const std::string& s, JS::MutableHandleValue out) { return fromString(cx, s, out); }
};

template <>
struct Convert<const char*> {
    static bool toJS(JSContext* cx, const char* s, JS::MutableHandleValue out) {
        if (!s) {
            out.setNull();
            return true;
        }
        return fromString(cx, s, out);
    }
};

template <>
struct Convert<std::vector<std::string>> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, std::vector<std::string>* out) {
        return toStringVector(c.cx, v, out);
    }
    static bool toJS(JSContext* cx, const std::vector<std::string>& items, JS::MutableHandleValue out);
};

template <>
struct Convert<std::vector<int>> {
    static bool toJS(JSContext* cx, const std::vector<int>& items, JS::MutableHandleValue out);
};

template <class Map>
struct StringMapConvert {
    static bool fromJS(const CallContext& c, JS::HandleValue v, Map* out) {
        std::vector<std::pair<std::string, std::string>> pairs;
        if (!toStringPairs(c.cx, v, &pairs)) return false;
        out->clear();
        for (auto& p : pairs) (*out)[std::move(p.first)] = std::move(p.second);
        return true;
    }
    static bool toJS(JSContext* cx, const Map& map, JS::MutableHandleValue out) {
        std::vector<std::pair<const std::string*, const std::string*>> pairs;
        pairs.reserve(map.size());
        for (const auto& entry : map) pairs.emplace_back(&entry.first, &entry.second);
        return fromStringPairs(cx, pairs, out);
    }
};
template <>
struct Convert<std::unordered_map<std::string, std::string>>
    : StringMapConvert<std::unordered_map<std::string, std::string>> {};
template <>
struct Convert<std::map<std::string, std::string>> : StringMapConvert<std::map<std::string, std::string>> {};

template <>
struct Convert<engine::Size> {
    static bool toJS(JSContext* cx, const engine::Size& size, JS::MutableHandleValue out);
};

// Native objects: a Ref or a class derived from it.
template <class T>
struct Convert<T*, std::enable_if_t<std::is_base_of<engine::Ref, T>::value>> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, T** out) {
        engine::Ref* native = nullptr;
        if (!toNative(c, v, &native)) return false;
        T* typed = native ? dynamic_cast<T*>(native) : nullptr;
        if (native && !typed) return failNativeArgument(c);   // bound to a native of another class
        *out = typed;
        return true;
    }
    static bool toJS(JSContext* cx, T* native, JS::MutableHandleValue out) {
        return fromNative(cx, native, typeid(T), out);
    }
};

template <class T>
struct Convert<std::vector<T*>, std::enable_if_t<std::is_base_of<engine::Ref, T>::value>> {
    static bool toJS(JSContext* cx, const std::vector<T*>& items, JS::MutableHandleValue out) {
        JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
        if (!array) return false;
        JS::RootedValue item(cx);
        for (uint32_t i = 0; i < items.size(); ++i) {
            // Filling stops at the first element that cannot be stored.
            if (!fromNative(cx, items[i], typeid(T), &item)) return false;
            if ((item.isNull() && items[i]) || !JS_SetElement(cx, array, i, item)) break;
        }
        out.setObject(*array);
        return true;
    }
};

template <class T>
struct Convert<engine::RefVector<T>> {
    static bool toJS(JSContext* cx, const engine::RefVector<T>& items, JS::MutableHandleValue out) {
        return Convert<std::vector<T*>>::toJS(cx, items.data(), out);
    }
};

// Callbacks: a script function is kept in a wrapper shared by every copy of the callback; any
// other value gives the empty callback. Calls enter the global's realm and report a throw.
template <class R, class... A>
struct Convert<std::function<R(A...)>> {
    static bool fromJS(const CallContext& c, JS::HandleValue v, std::function<R(A...)>* out) {
        if (JS_TypeOfValue(c.cx, v) != JSTYPE_FUNCTION) {
            *out = nullptr;
            return true;
        }
        JS::RootedObject thisObject(c.cx, c.thisv.isObject() ? &c.thisv.toObject() : nullptr);
        auto wrapper = std::make_shared<engine::script::FunctionWrapper>(c.cx, thisObject, v, c.thisv);
        *out = [wrapper](A... args) -> R {
            invoke(*wrapper, args...);
            return R();
        };
        return true;
    }

    static void invoke(const engine::script::FunctionWrapper& wrapper, const std::decay_t<A>&... args) {
        engine::script::ScriptHost* h = host();
        if (!h || !wrapper.alive()) return;
        if (!h->onHostThread()) {   // scripts run on the host's thread only: the facade hops first
            logOffThreadCallback();
            return;
        }
        JSContext* cx = h->getGlobalContext();
        JSAutoRealm realm(cx, h->getGlobalObject());
        JS::RootedValueArray<(sizeof...(A) == 0 ? 1 : sizeof...(A))> argv(cx);
        if (!convertArgs(cx, argv, std::index_sequence_for<A...>{}, args...)) {
            h->reportPendingException();
            return;
        }
        JS::RootedValue ignored(cx);
        if (!wrapper.invoke(sizeof...(A), argv.begin(), &ignored)) h->reportPendingException();
    }

    template <class Array, std::size_t... I>
    static bool convertArgs(JSContext* cx, Array& argv, std::index_sequence<I...>, const std::decay_t<A>&... args) {
        bool ok = true;
        ((ok = ok && Convert<std::decay_t<A>>::toJS(cx, args, argv[I])), ...);
        (void)cx;
        (void)argv;
        return ok;
    }
};

// ---- arguments ----

// How a facade parameter of type P is held while the call is made.
template <class P>
struct Param {
    using Storage = std::decay_t<P>;
    static bool fromJS(const CallContext& c, JS::HandleValue v, Storage* out) {
        return Convert<Storage>::fromJS(c, v, out);
    }
    static Storage& pass(Storage& s) { return s; }
};
// A zero-terminated string parameter is held as a string and passed by its characters.
template <>
struct Param<const char*> {
    using Storage = std::string;
    static bool fromJS(const CallContext& c, JS::HandleValue v, Storage* out) { return toString(c.cx, v, out); }
    static const char* pass(Storage& s) { return s.c_str(); }
};

namespace detail {

template <class... P>
struct Pack {};

template <class... P>
using Storages = std::tuple<typename Param<P>::Storage...>;

// Of several conversions that fail, the first one's outcome is the one left: its exception, or
// none when it raised none (a later failure's exception would otherwise replace it).
class FirstFailure {
public:
    explicit FirstFailure(JSContext* cx) : cx_(cx), exception_(cx) {}
    bool note(bool converted) {
        if (!converted && !failed_) {
            failed_ = true;
            pending_ = JS_IsExceptionPending(cx_) && JS_GetPendingException(cx_, &exception_);
        }
        return converted;
    }
    bool ok() {
        if (!failed_) return true;
        JS_ClearPendingException(cx_);
        if (pending_) JS_SetPendingException(cx_, exception_);
        return false;
    }

private:
    JSContext* cx_;
    JS::RootedValue exception_;
    bool failed_ = false;
    bool pending_ = false;
};

// Every conversion runs, even after one failed.
template <class... P, std::size_t... I>
bool convertAll(Pack<P...>, const CallContext& c, const JS::CallArgs& args, Storages<P...>& st,
                std::index_sequence<I...>) {
    FirstFailure first(c.cx);
    (first.note(Param<P>::fromJS(c, args[I], &std::get<I>(st))), ...);
    (void)args;
    (void)st;
    return first.ok();
}

// The first failure ends the conversions (overload branches).
template <class... P, std::size_t... I>
bool convertUntilFailure(Pack<P...>, const CallContext& c, const JS::CallArgs& args, Storages<P...>& st,
                         std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && Param<P>::fromJS(c, args[I], &std::get<I>(st))), ...);
    (void)c;
    (void)args;
    (void)st;
    return ok;
}

// The arguments passed are converted (all of them run); the missing ones take the defaults.
template <std::size_t Min, class... P, class Defaults, std::size_t... I>
bool convertWithDefaults(Pack<P...>, const CallContext& c, const JS::CallArgs& args, Storages<P...>& st,
                         const Defaults& defs, std::index_sequence<I...>) {
    FirstFailure first(c.cx);
    auto one = [&](auto index) {
        constexpr std::size_t K = decltype(index)::value;
        using Storage = std::tuple_element_t<K, Storages<P...>>;
        if (K < args.length()) {
            first.note(Param<std::tuple_element_t<K, std::tuple<P...>>>::fromJS(c, args[K], &std::get<K>(st)));
        } else if constexpr (K >= Min) {
            std::get<K>(st) = Storage(std::get<K - Min>(defs));
        }
    };
    (one(std::integral_constant<std::size_t, I>{}), ...);
    (void)one;
    return first.ok();
}

// Calls fn with the held values and stores its result.
template <class R, class F, class... P, std::size_t... I>
bool callAndStore(Pack<P...>, JSContext* cx, const JS::CallArgs& args, F&& fn, Storages<P...>& st,
                  std::index_sequence<I...>) {
    (void)st;
    if constexpr (std::is_void<R>::value) {
        fn(Param<P>::pass(std::get<I>(st))...);
        args.rval().setUndefined();
        return true;
    } else {
        return Convert<std::decay_t<R>>::toJS(cx, fn(Param<P>::pass(std::get<I>(st))...), args.rval());
    }
}

template <class T>
T* thisNative(const JS::CallArgs& args) {
    return args.thisv().isObject() ? nativeOf<T>(&args.thisv().toObject()) : nullptr;
}

template <class M>
struct Member;
template <class C, class R, class... P>
struct Member<R (C::*)(P...)> {
    using Result = R;
    using Params = Pack<P...>;
    static constexpr std::size_t count = sizeof...(P);
};
template <class C, class R, class... P>
struct Member<R (C::*)(P...) const> : Member<R (C::*)(P...)> {};

template <class T, class M>
auto bound(T* self, M fn) {
    return [self, fn](auto&&... a) -> decltype(auto) { return (self->*fn)(std::forward<decltype(a)>(a)...); };
}

template <class T, class R, class F, class... P>
bool tryMemberWith(Pack<P...>, F call, JSContext* cx, const JS::CallArgs& args, const Site& site, bool* ok) {
    if (args.length() != sizeof...(P)) return false;
    CallContext c{cx, args.thisv(), &site};
    Storages<P...> st{};
    if (!convertUntilFailure(Pack<P...>{}, c, args, st, std::index_sequence_for<P...>{})) {
        JS_ClearPendingException(cx);
        return false;
    }
    *ok = callAndStore<R>(Pack<P...>{}, cx, args, call, st, std::index_sequence_for<P...>{});
    return true;
}

// One overload branch: taken when argc is its count and every argument converts.
template <class R, class... P>
bool tryStatic(R (*fn)(P...), JSContext* cx, const JS::CallArgs& args, const Site& site, bool* ok) {
    return tryMemberWith<void, R>(Pack<P...>{}, fn, cx, args, site, ok);
}
template <class T, class M>
bool tryMember(T* self, M fn, JSContext* cx, const JS::CallArgs& args, const Site& site, bool* ok) {
    return tryMemberWith<T, typename Member<M>::Result>(typename Member<M>::Params{}, bound(self, fn), cx, args, site,
                                                        ok);
}

template <class R, class F, class... P>
bool memberCall(Pack<P...>, F call, JSContext* cx, const JS::CallArgs& args, const Site& site) {
    if (args.length() != sizeof...(P)) return failCount(cx, site, args.length(), sizeof...(P));
    CallContext c{cx, args.thisv(), &site};
    Storages<P...> st{};
    if (!convertAll(Pack<P...>{}, c, args, st, std::index_sequence_for<P...>{})) return failArguments(cx, site);
    return callAndStore<R>(Pack<P...>{}, cx, args, call, st, std::index_sequence_for<P...>{});
}

template <std::size_t Min, class R, class F, class... P, class Defaults>
bool defaultsCall(Pack<P...>, F call, const Defaults& defaults, JSContext* cx, const JS::CallArgs& args,
                  const Site& site) {
    static_assert(std::tuple_size<Defaults>::value == sizeof...(P) - Min, "one default per optional parameter");
    if (args.length() < Min || args.length() > sizeof...(P)) return failCount(cx, site);
    CallContext c{cx, args.thisv(), &site};
    Storages<P...> st{};
    if (!convertWithDefaults<Min>(Pack<P...>{}, c, args, st, defaults, std::index_sequence_for<P...>{}))
        return failArguments(cx, site);
    return callAndStore<R>(Pack<P...>{}, cx, args, call, st, std::index_sequence_for<P...>{});
}

}  // namespace detail

// ---- the call forms ----

// Static function: the count must match; every argument converted; the facade called; the
// result stored.
template <class R, class... P>
bool callStatic(R (*fn)(P...), JSContext* cx, unsigned argc, JS::Value* vp, const Site& site) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != sizeof...(P)) return failCount(cx, site);
    CallContext c{cx, args.thisv(), &site};
    detail::Storages<P...> st{};
    if (!detail::convertAll(detail::Pack<P...>{}, c, args, st, std::index_sequence_for<P...>{}))
        return failArguments(cx, site);
    return detail::callAndStore<R>(detail::Pack<P...>{}, cx, args, fn, st, std::index_sequence_for<P...>{});
}

// Static function with default trailing arguments: from Min arguments to all of them.
template <std::size_t Min, class R, class... P, class Defaults>
bool callStaticDefaults(R (*fn)(P...), const Defaults& defaults, JSContext* cx, unsigned argc, JS::Value* vp,
                        const Site& site) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    return detail::defaultsCall<Min, R>(detail::Pack<P...>{}, fn, defaults, cx, args, site);
}

// Static overloads: the first function whose count matches and whose arguments all convert.
template <class... F>
bool callStaticOverloads(JSContext* cx, unsigned argc, JS::Value* vp, const Site& site, F... fns) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    bool ok = false;
    bool taken = (detail::tryStatic(fns, cx, args, site, &ok) || ...);
    return taken ? ok : failCount(cx, site);
}

// Instance function: `this` must carry a live native of class T.
template <class T, class M>
bool callMember(M fn, JSContext* cx, unsigned argc, JS::Value* vp, const Site& site) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    T* self = detail::thisNative<T>(args);
    if (!self) return failInvalidNative(cx, site);
    return detail::memberCall<typename detail::Member<M>::Result>(typename detail::Member<M>::Params{},
                                                                  detail::bound(self, fn), cx, args, site);
}

template <class T, std::size_t Min, class M, class Defaults>
bool callMemberDefaults(M fn, const Defaults& defaults, JSContext* cx, unsigned argc, JS::Value* vp,
                        const Site& site) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    T* self = detail::thisNative<T>(args);
    if (!self) return failInvalidNative(cx, site);
    return detail::defaultsCall<Min, typename detail::Member<M>::Result>(typename detail::Member<M>::Params{},
                                                                         detail::bound(self, fn), defaults, cx, args,
                                                                         site);
}

template <class T, class... M>
bool callMemberOverloads(JSContext* cx, unsigned argc, JS::Value* vp, const Site& site, M... fns) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    T* self = detail::thisNative<T>(args);
    if (!self) return failInvalidNative(cx, site);
    bool ok = false;
    bool taken = (detail::tryMember(self, fns, cx, args, site, &ok) || ...);
    return taken ? ok : failCount(cx, site);
}

// A value class's getter that reads a field of the native object.
template <class T, class C, class V>
bool callField(V C::*field, JSContext* cx, unsigned argc, JS::Value* vp, const Site& site) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    T* self = detail::thisNative<T>(args);
    if (!self) return failInvalidNative(cx, site);
    if (argc != 0) return failCount(cx, site, argc, 0);
    return Convert<std::decay_t<V>>::toJS(cx, self->*field, args.rval());
}

// create (count 0): T::create() gives a new instance under the autorelease pool; it is bound.
template <class T>
bool callCreate(JSContext* cx, unsigned argc, JS::Value* vp, const Site& site) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != 0) return failCount(cx, site);
    return Convert<T*>::toJS(cx, T::create(), args.rval());
}

// The constructor of a class built with `new`: a default instance, bound and handed to the
// autorelease pool, then "_ctor" (own or inherited) called with every argument; the arguments
// are not read otherwise and the outcome of "_ctor" does not change the result.
bool afterConstruct(JSContext* cx, const JS::CallArgs& args, JSObject* object);
template <class T>
bool callConstructor(JSContext* cx, unsigned argc, JS::Value* vp, const Site&) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    engine::script::ScriptHost* h = host();
    if (!h) return false;
    T* native = new T();
    return afterConstruct(cx, args, h->bindNew(native, typeid(T)));
}

}  // namespace jsb

// ---- rows: each defines the binding function js_<module>_<class>_<function> ----

#define JSB_SITE_(module, cls, fn, suffix) \
    ::jsb::Site { "js_" #module "_" #cls "_" #fn suffix, "jsb_" #module "_auto", __LINE__ }
#define JSB_NATIVE_(module, cls, fn) bool js_##module##_##cls##_##fn(JSContext* cx, unsigned argc, JS::Value* vp)

#define JSB_STATIC(module, cls, fn, facade)                                                   \
    JSB_NATIVE_(module, cls, fn) {                                                            \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, fn, "");       \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callStatic(facade, cx, argc, vp, jsbSite_); });       \
    }
// Defaults for the trailing parameters from the min-th on, e.g. (std::make_tuple(0)).
#define JSB_STATIC_DEFAULTS(module, cls, fn, facade, min, defaults)                                      \
    JSB_NATIVE_(module, cls, fn) {                                                                        \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, fn, ""); \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callStaticDefaults<min>(facade, defaults, cx, argc, vp, jsbSite_); }); \
    }
#define JSB_STATIC_OVERLOADS(module, cls, fn, ...)                                                    \
    JSB_NATIVE_(module, cls, fn) {                                                                    \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, fn, ""); \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callStaticOverloads(cx, argc, vp, jsbSite_, __VA_ARGS__); }); \
    }
#define JSB_METHOD(module, cls, fn, type, member)                                                       \
    JSB_NATIVE_(module, cls, fn) {                                                                      \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, fn, "");            \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callMember<type>(member, cx, argc, vp, jsbSite_); });            \
    }
#define JSB_METHOD_DEFAULTS(module, cls, fn, type, member, min, defaults)                                       \
    JSB_NATIVE_(module, cls, fn) {                                                                              \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, fn, ""); \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callMemberDefaults<type, min>(member, defaults, cx, argc, vp, jsbSite_); }); \
    }
#define JSB_METHOD_OVERLOADS(module, cls, fn, type, ...)                                                         \
    JSB_NATIVE_(module, cls, fn) {                                                                               \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, fn, "");      \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callMemberOverloads<type>(cx, argc, vp, jsbSite_, __VA_ARGS__); });      \
    }
#define JSB_FIELD(module, cls, fn, type, field)                                                 \
    JSB_NATIVE_(module, cls, fn) {                                                              \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, fn, "");     \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callField<type>(field, cx, argc, vp, jsbSite_); });     \
    }
#define JSB_CREATE(module, cls, type)                                                           \
    JSB_NATIVE_(module, cls, create) {                                                          \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, create, "");       \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callCreate<type>(cx, argc, vp, jsbSite_); });       \
    }
#define JSB_CONSTRUCTOR(module, cls, type)                                                        \
    JSB_NATIVE_(module, cls, constructor) {                                                       \
        const ::jsb::Site jsbSite_ = JSB_SITE_(module, cls, constructor, ""); \
        return ::jsb::guard(cx, jsbSite_, [&] { return ::jsb::callConstructor<type>(cx, argc, vp, jsbSite_); }); \
    }
