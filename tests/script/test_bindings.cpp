/*
 * Turns native calls made by scripts into lines of text, and binds the classes involved to the
 * script engine. A script call enters a js_jsbTest_ function, which passes the converted arguments
 * to a static function of TestFacade; the take, open and setAlignment functions then add a line to
 * the shared list calls, where a test can read what arrived. Functions that return values mostly
 * record nothing, since the script sees their result. The kept objects and the callback are static
 * and outlive a single call. register_all_jsbTest has to run before a script can use the classes.
 */
#include "tests/script/test_bindings.h"

#include "script/jsb_binding.h"

namespace jzelto {

// Lines pile up over the whole process, so a comparison of the full list needs it cleared first.
std::vector<std::string> TestFacade::calls;
std::function<void(int, const std::string&)> TestFacade::callback;

namespace {
// Made by the first same() and given up by dropSame(), which sets it back to null.
TestValue* g_same = nullptr;
// Made by the first declaredBase() and then kept for good.
TestValueSub* g_sub = nullptr;
void note(const std::string& s) { TestFacade::calls.push_back(s); }
}  // namespace

// The reference from new is handed to autorelease, so the caller does not own the result and must
// retain it to keep it.
TestValue* TestValue::create() {
    auto* v = new TestValue;
    v->autorelease();
    return v;
}

// The binding of TestValueSub lists no static functions, so scripts get such objects from the
// facade, for example through declaredBase().
TestValueSub* TestValueSub::create() {
    auto* v = new TestValueSub;
    v->autorelease();
    return v;
}

void TestFacade::takeString(const std::string& v) { note("string:" + v); }
// Needs a non-null pointer, because v is appended to a std::string.
void TestFacade::takeCString(const char* v) { note(std::string("cstring:") + v); }
void TestFacade::takeInt(int v) { note("int:" + std::to_string(v)); }
void TestFacade::takeUnsigned(unsigned int v) { note("unsigned:" + std::to_string(v)); }
void TestFacade::takeLong(long v) { note("long:" + std::to_string(v)); }
// std::to_string writes six decimals: 0.5 is recorded as "double:0.500000".
void TestFacade::takeDouble(double v) { note("double:" + std::to_string(v)); }
void TestFacade::takeBool(bool v) { note(v ? "bool:true" : "bool:false"); }
// A semicolon follows each element, so {"a", "b"} gives "strings:a;b;" and a list of one empty
// text, "strings:;", differs from an empty list, "strings:".
void TestFacade::takeStrings(const std::vector<std::string>& v) {
    std::string s = "strings:";
    for (const auto& x : v) s += x + ";";
    note(s);
}
// The order of an unordered_map is unspecified, so the entries are sorted by key first; x=y and
// k=v are recorded as "map:k=v;x=y;".
void TestFacade::takeMap(const std::unordered_map<std::string, std::string>& v) {
    std::map<std::string, std::string> sorted(v.begin(), v.end());
    std::string s = "map:";
    for (const auto& e : sorted) s += e.first + "=" + e.second + ";";
    note(s);
}
void TestFacade::takeValue(TestValue* v) { note(v ? "value:" + std::to_string(v->id) : "value:null"); }
// Keeps a copy, so a test can call the function after the script call has returned. What it
// captured stays alive until another call replaces it; an empty function replaces it too.
void TestFacade::takeCallback(const std::function<void(int, const std::string&)>& cb) {
    callback = cb;
    note(cb ? "callback:set" : "callback:empty");
}
void TestFacade::setAlignment(int vertical, int horizontal) {
    note("align:" + std::to_string(vertical) + "," + std::to_string(horizontal));
}
// Adds the length of b in bytes: add(2, "abc") gives 5.
int TestFacade::add(int a, const std::string& b) { return a + static_cast<int>(b.size()); }
void TestFacade::open(const std::string& position) { note("open:" + position); }
// The four numbers are joined without separators: 1, 2, 3, 4 gives "open:top:1234" for the
// position top. Single digits keep the line unambiguous.
void TestFacade::open(const std::string& position, int a, int b, int c, int d) {
    note("open:" + position + ":" + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d));
}
// The number is written even when the script left it out, so the default shows as ":0".
void TestFacade::openWith(const std::string& position, int n) { note("openWith:" + position + ":" + std::to_string(n)); }

// Returns the same pointer until dropSame(), which lets a test check that one native object keeps
// one script object.
TestValue* TestFacade::same() {
    if (!g_same) g_same = new TestValue;
    return g_same;
}
TestValue* TestFacade::declaredBase() {
    if (!g_sub) g_sub = new TestValueSub;
    return g_sub;
}
// Makes either object if it does not exist yet; after dropSame() the first element is therefore a
// new object.
std::vector<TestValue*> TestFacade::values() { return {same(), declaredBase()}; }
TestUnbound* TestFacade::stranger() {
    static TestUnbound* s = new TestUnbound;
    return s;
}
// Gives up only the native reference, so an object retained elsewhere lives on. Clearing the
// pointer makes a second call harmless and keeps same() from returning a released object.
void TestFacade::dropSame() {
    if (g_same) g_same->release();
    g_same = nullptr;
}

}  // namespace jzelto

// ---- the bindings, as a module gives them ----

JSB_DEFINE_CLASS_VARIABLES(TestFacade);
JSB_DEFINE_CLASS_VARIABLES(TestValue);
JSB_DEFINE_CLASS_VARIABLES(TestValueSub);
// TestUnbound has no entry here and no registration below, which is what makes stranger() return
// an object without a script class.
JSB_DEFINE_CLASS_VARIABLES(TestBuilt);

namespace {
using jzelto::TestFacade;
using jzelto::TestValue;
using jzelto::TestValueSub;
using jzelto::TestBuilt;

// The function names used in the tables below are joined from the module, class and function names
// given here, so both places must agree. open is cast to each signature because the bare address
// of an overloaded function is ambiguous. openWith gets a tuple holding 0, the default for n.
JSB_STATIC(jsbTest, TestFacade, takeString, &TestFacade::takeString)
JSB_STATIC(jsbTest, TestFacade, takeCString, &TestFacade::takeCString)
JSB_STATIC(jsbTest, TestFacade, takeInt, &TestFacade::takeInt)
JSB_STATIC(jsbTest, TestFacade, takeUnsigned, &TestFacade::takeUnsigned)
JSB_STATIC(jsbTest, TestFacade, takeLong, &TestFacade::takeLong)
JSB_STATIC(jsbTest, TestFacade, takeDouble, &TestFacade::takeDouble)
JSB_STATIC(jsbTest, TestFacade, takeBool, &TestFacade::takeBool)
JSB_STATIC(jsbTest, TestFacade, takeStrings, &TestFacade::takeStrings)
JSB_STATIC(jsbTest, TestFacade, takeMap, &TestFacade::takeMap)
JSB_STATIC(jsbTest, TestFacade, takeValue, &TestFacade::takeValue)
JSB_STATIC(jsbTest, TestFacade, takeCallback, &TestFacade::takeCallback)
JSB_STATIC(jsbTest, TestFacade, setAlignment, &TestFacade::setAlignment)
JSB_STATIC(jsbTest, TestFacade, add, &TestFacade::add)
JSB_STATIC_OVERLOADS(jsbTest, TestFacade, open, static_cast<void (*)(const std::string&)>(&TestFacade::open),
                     static_cast<void (*)(const std::string&, int, int, int, int)>(&TestFacade::open))
JSB_STATIC_DEFAULTS(jsbTest, TestFacade, openWith, &TestFacade::openWith, 1, std::make_tuple(0))
JSB_STATIC(jsbTest, TestFacade, elapsed, &TestFacade::elapsed)
JSB_STATIC(jsbTest, TestFacade, big, &TestFacade::big)
JSB_STATIC(jsbTest, TestFacade, ratio, &TestFacade::ratio)
JSB_STATIC(jsbTest, TestFacade, maybeText, &TestFacade::maybeText)
JSB_STATIC(jsbTest, TestFacade, names, &TestFacade::names)
JSB_STATIC(jsbTest, TestFacade, numbers, &TestFacade::numbers)
JSB_STATIC(jsbTest, TestFacade, pairs, &TestFacade::pairs)
JSB_STATIC(jsbTest, TestFacade, size, &TestFacade::size)
JSB_STATIC(jsbTest, TestFacade, same, &TestFacade::same)
JSB_STATIC(jsbTest, TestFacade, declaredBase, &TestFacade::declaredBase)
JSB_STATIC(jsbTest, TestFacade, values, &TestFacade::values)
JSB_STATIC(jsbTest, TestFacade, dropSame, &TestFacade::dropSame)
JSB_STATIC(jsbTest, TestFacade, stranger, &TestFacade::stranger)
JSB_STATIC(jsbTest, TestFacade, mixed, &TestFacade::mixed)

const JSFunctionSpec js_jsbTest_TestFacade_static[] = {
    JSB_FN("takeString", js_jsbTest_TestFacade_takeString, 1),
    JSB_FN("takeCString", js_jsbTest_TestFacade_takeCString, 1),
    JSB_FN("takeInt", js_jsbTest_TestFacade_takeInt, 1),
    JSB_FN("takeUnsigned", js_jsbTest_TestFacade_takeUnsigned, 1),
    JSB_FN("takeLong", js_jsbTest_TestFacade_takeLong, 1),
    JSB_FN("takeDouble", js_jsbTest_TestFacade_takeDouble, 1),
    JSB_FN("takeBool", js_jsbTest_TestFacade_takeBool, 1),
    JSB_FN("takeStrings", js_jsbTest_TestFacade_takeStrings, 1),
    JSB_FN("takeMap", js_jsbTest_TestFacade_takeMap, 1),
    JSB_FN("takeValue", js_jsbTest_TestFacade_takeValue, 1),
    JSB_FN("takeCallback", js_jsbTest_TestFacade_takeCallback, 1),
    JSB_FN("setAlignment", js_jsbTest_TestFacade_setAlignment, 2),
    JSB_FN("add", js_jsbTest_TestFacade_add, 2),
    JSB_FN("open", js_jsbTest_TestFacade_open, 5),
    JSB_FN("openWith", js_jsbTest_TestFacade_openWith, 2),
    JSB_FN("elapsed", js_jsbTest_TestFacade_elapsed, 0),
    JSB_FN("big", js_jsbTest_TestFacade_big, 0),
    JSB_FN("ratio", js_jsbTest_TestFacade_ratio, 0),
    JSB_FN("maybeText", js_jsbTest_TestFacade_maybeText, 1),
    JSB_FN("names", js_jsbTest_TestFacade_names, 0),
    JSB_FN("numbers", js_jsbTest_TestFacade_numbers, 0),
    JSB_FN("pairs", js_jsbTest_TestFacade_pairs, 0),
    JSB_FN("size", js_jsbTest_TestFacade_size, 0),
    JSB_FN("same", js_jsbTest_TestFacade_same, 0),
    JSB_FN("declaredBase", js_jsbTest_TestFacade_declaredBase, 0),
    JSB_FN("values", js_jsbTest_TestFacade_values, 0),
    JSB_FN("dropSame", js_jsbTest_TestFacade_dropSame, 0),
    JSB_FN("stranger", js_jsbTest_TestFacade_stranger, 0),
    JSB_FN("mixed", js_jsbTest_TestFacade_mixed, 0),
    JS_FS_END,
};

// getName has no member function behind it: it is bound to the address of the field name.
JSB_METHOD(jsbTest, TestValue, getId, TestValue, &TestValue::getId)
JSB_METHOD(jsbTest, TestValue, setId, TestValue, &TestValue::setId)
JSB_METHOD(jsbTest, TestValue, describe, TestValue, &TestValue::describe)
JSB_METHOD(jsbTest, TestValue, keep, TestValue, &TestValue::keep)
JSB_FIELD(jsbTest, TestValue, getName, TestValue, &TestValue::name)
JSB_CREATE(jsbTest, TestValue, TestValue)

const JSFunctionSpec js_jsbTest_TestValue_functions[] = {
    JSB_FN("getId", js_jsbTest_TestValue_getId, 0),
    JSB_FN("setId", js_jsbTest_TestValue_setId, 1),
    JSB_FN("describe", js_jsbTest_TestValue_describe, 1),
    JSB_FN("keep", js_jsbTest_TestValue_keep, 1),
    JSB_FN("getName", js_jsbTest_TestValue_getName, 0),
    JS_FS_END,
};
// create is called on the class and not on an object, so it has its own table. JS_FS_END marks the
// end; without it the reader would run past the array.
const JSFunctionSpec js_jsbTest_TestValue_static[] = {
    JSB_FN("create", js_jsbTest_TestValue_create, 0),
    JS_FS_END,
};

// Lists just the added function; getId and the others are reached through the prototype of
// TestValue.
JSB_METHOD(jsbTest, TestValueSub, subOnly, TestValueSub, &TestValueSub::subOnly)
const JSFunctionSpec js_jsbTest_TestValueSub_functions[] = {
    JSB_FN("subOnly", js_jsbTest_TestValueSub_subOnly, 0),
    JS_FS_END,
};

JSB_METHOD(jsbTest, TestBuilt, getCount, TestBuilt, &TestBuilt::getCount)
JSB_CONSTRUCTOR(jsbTest, TestBuilt, TestBuilt)
const JSFunctionSpec js_jsbTest_TestBuilt_functions[] = {
    JSB_FN("getCount", js_jsbTest_TestBuilt_getCount, 0),
    JS_FS_END,
};

}  // namespace

// Adds the four classes to the namespace object found on global; without that object it registers
// nothing.
void register_all_jsbTest(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    if (!ns) return;
    jsb::registerClass<TestFacade>(cx, ns,
                                   {"TestFacade", &jsb_jzelto_TestFacade_class, &jsb_jzelto_TestFacade_prototype,
                                    nullptr, js_jsbTest_TestFacade_static, nullptr, nullptr});
    jsb::registerClass<TestValue>(cx, ns,
                                  {"TestValue", &jsb_jzelto_TestValue_class, &jsb_jzelto_TestValue_prototype,
                                   js_jsbTest_TestValue_functions, js_jsbTest_TestValue_static, nullptr, nullptr});
    // Must follow TestValue: the last entry points to the prototype variable of that class, which
    // is the parent here.
    jsb::registerClass<TestValueSub>(cx, ns,
                                     {"TestValueSub", &jsb_jzelto_TestValueSub_class,
                                      &jsb_jzelto_TestValueSub_prototype, js_jsbTest_TestValueSub_functions, nullptr,
                                      nullptr, &jsb_jzelto_TestValue_prototype});
    // The one class registered with a constructor, so scripts can write new for it.
    jsb::registerClass<TestBuilt>(cx, ns,
                                  {"TestBuilt", &jsb_jzelto_TestBuilt_class, &jsb_jzelto_TestBuilt_prototype,
                                   js_jsbTest_TestBuilt_functions, nullptr, js_jsbTest_TestBuilt_constructor, nullptr});
}
