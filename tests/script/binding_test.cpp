// The binding machinery through a test facade and value classes: the namespace, conversions,
// error texts, object bindings and constructors.
#include <gtest/gtest.h>

#include "platform/engine/Ref.h"
#include "script/jsb_binding.h"
#include "tests/script/test_bindings.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

using jzelto::TestFacade;

namespace {

// Drives the binding layer from script. The fixture starts a host with the test bindings; the
// cases then evaluate snippets and compare the returned text, the error text and
// TestFacade::calls, the shared list in which the native side records what reached it. Globals set
// by one snippet stay visible to later ones in the same case, so several checks depend on their
// order. BindingNamespace does not use the fixture, because it varies which modules are registered
// around the test bindings.
class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        host = gbtest::startScriptHost({register_all_jsbTest});
        TestFacade::calls.clear();
    }
    engine::script::ScriptHost* host = nullptr;
};

// Runs before the test bindings and puts a qn with mine = 1 in place. The row then reads both
// qn.mine and qn.TestValue, which works only if registration extends the object it finds.
void presetQn(JSContext* cx, JS::HandleObject global) {
    // Rooted because defining properties can allocate and so start a collection, which could free
    // or move an object held by a bare pointer.
    JS::RootedObject qn(cx, JS_NewPlainObject(cx));
    JS_DefineProperty(cx, qn, "mine", 1, JSPROP_ENUMERATE);
    JS_DefineProperty(cx, global, "qn", qn, JSPROP_ENUMERATE);
}

// Runs after the test bindings and asks for the namespace instead of making one, so `second` must
// land beside TestFacade on the same object.
void secondModule(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    JS_DefineProperty(cx, ns, "second", 1, JSPROP_ENUMERATE);
}

// Leaves a number where the namespace belongs. Properties cannot usefully be added to it, so the
// row expects typeof qn to be "object" after registration.
void qnThatIsNoObject(JSContext* cx, JS::HandleObject global) {
    JS_DefineProperty(cx, global, "qn", 5, JSPROP_ENUMERATE);
}

// What the modules registered before and after the test bindings find as qn; a host starts once
// per process, so each row is a case of its own.
struct NamespaceRow {
    // Becomes part of the test's name, so it must be unique among the rows and made of characters
    // that GoogleTest accepts in a name.
    const char* name;
    // A row sets one of the two and leaves the other null.
    engine::script::RegisterCallback before, after;
    const char* probe;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const NamespaceRow& row, std::ostream* out) { *out << row.name; }

class BindingNamespace : public ::testing::TestWithParam<NamespaceRow> {};

TEST_P(BindingNamespace, OneQnForAllModules) {
    const NamespaceRow& row = GetParam();
    // `before` decides the order. A row with both set would register `before` alone, without
    // `after`.
    if (row.before)
        gbtest::startScriptHost({row.before, register_all_jsbTest});
    else
        gbtest::startScriptHost({register_all_jsbTest, row.after});
    EXPECT_EQ(row.expected, gbtest::js(row.probe));
}

INSTANTIATE_TEST_SUITE_P(
    Modules, BindingNamespace,
    ::testing::Values(
        // the second module finds the first one's qn
        NamespaceRow{"ModulesShareOneQnMadeOnce", nullptr, secondModule,
                     "[typeof qn, typeof qn.TestFacade, typeof qn.TestValue, qn.second].join()", "object,function,function,1"},
        NamespaceRow{"ExistingQnKeepsItsProperties", presetQn, nullptr, "[qn.mine, typeof qn.TestValue].join()", "1,function"},
        NamespaceRow{"QnThatIsNoObjectIsReplaced", qnThatIsNoObject, nullptr, "[typeof qn, typeof qn.TestValue].join()",
                     "object,function"}),
    [](const ::testing::TestParamInfo<NamespaceRow>& row) { return std::string(row.param.name); });

}  // namespace

TEST_F(Binding, ArgumentConversions) {
    struct Row {
        const char* call;
        const char* native;   // the facade call made, or null when the conversion fails
    };
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Values out of range stop at
    // the nearest limit, so 1e12 becomes 2147483647 as int and 4294967295 as unsigned, and -5
    // becomes 0 as unsigned. The kinds differ on bad text: takeInt('x') fails, while
    // takeLong('abc') gives 0. A missing map or callback counts as empty, but a number in place of
    // a map fails.
    const Row rows[] = {
        {"takeString('abc')", "string:abc"},
        {"takeString(12)", "string:12"},
        {"takeString(true)", nullptr},
        {"takeString(undefined)", nullptr},
        {"takeCString('z')", "cstring:z"},
        {"takeInt(2.9)", "int:2"},
        {"takeInt(-2.9)", "int:-2"},
        {"takeInt('7')", "int:7"},
        {"takeInt('x')", nullptr},
        {"takeInt(1e12)", "int:2147483647"},
        {"takeInt(-1e12)", "int:-2147483648"},
        {"takeUnsigned(-5)", "unsigned:0"},
        {"takeUnsigned(1e12)", "unsigned:4294967295"},
        {"takeLong('1500')", "long:1500"},
        {"takeLong(1500)", "long:1500"},
        {"takeLong('abc')", "long:0"},
        {"takeDouble('2.5')", "double:2.500000"},
        {"takeDouble(NaN)", nullptr},
        {"takeDouble({})", nullptr},
        {"takeBool(0)", "bool:false"},
        {"takeBool('x')", "bool:true"},
        {"takeStrings(['a', 'b'])", "strings:a;b;"},
        {"takeStrings('a')", nullptr},
        {"takeMap(undefined)", "map:"},
        {"takeMap(null)", "map:"},
        {"takeMap({a: '1', b: 'x'})", "map:a=1;b=x;"},
        {"takeMap({a: 1})", nullptr},
        {"takeMap(5)", nullptr},
        {"takeValue(null)", "value:null"},
        {"takeValue(qn.TestValue.create())", "value:7"},
        {"takeValue(5)", nullptr},
        {"takeCallback(null)", "callback:empty"},
        {"takeCallback(undefined)", "callback:empty"},
        {"takeCallback(function () {})", "callback:set"},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so the list compared below holds this row's call and nothing else.
        TestFacade::calls.clear();
        const std::string code = std::string("qn.TestFacade.") + row.call;
        if (row.native) {
            gbtest::js(code);
            EXPECT_EQ(std::vector<std::string>{row.native}, TestFacade::calls) << code;
        } else {
            // Takes the function name up to the bracket: "takeInt('x')" gives takeInt, and the
            // expected error starts with js_jsbTest_TestFacade_takeInt.
            const std::string name = std::string(row.call).substr(0, std::string(row.call).find('('));
            EXPECT_EQ("js_jsbTest_TestFacade_" + name + " : Error processing arguments", gbtest::jsThrows(code))
                << code;
            // A failed conversion must stop before the native function runs.
            EXPECT_TRUE(TestFacade::calls.empty()) << code;
        }
    }
}

TEST_F(Binding, ConversionsThatRaiseTheirOwnText) {
    // The converter's own message wins over the general "Error processing arguments". That general
    // text still appears when the argument is no array at all, as with takeStrings('a') in the
    // case above.
    EXPECT_EQ("not supported type in array", gbtest::jsThrows("qn.TestFacade.takeStrings(['a', 1])"));
    EXPECT_EQ("Invalid Native Object", gbtest::jsThrows("qn.TestFacade.takeValue({})"));
    // A value bound to a native of another class is no TestValue either.
    EXPECT_EQ("Invalid Native Object", gbtest::jsThrows("qn.TestFacade.takeValue(new qn.TestBuilt())"));
    EXPECT_TRUE(TestFacade::calls.empty());
}

TEST_F(Binding, ResultConversions) {
    // Every result is compared as text, so null has to be tested with === inside the script.
    // elapsed() returns a string, not a number, as its typeof shows. 4000000000 is above
    // 2147483647, so a result squeezed through a signed 32-bit integer would come out wrong.
    const std::pair<const char*, const char*> rows[] = {
        {"typeof qn.TestFacade.elapsed() + ':' + qn.TestFacade.elapsed()", "string:1500"},
        {"qn.TestFacade.big()", "4000000000"},
        {"qn.TestFacade.ratio()", "0.5"},
        {"qn.TestFacade.maybeText(false) === null", "true"},
        {"qn.TestFacade.maybeText(true)", "text"},
        {"JSON.stringify(qn.TestFacade.names())", "[\"a\",\"b\"]"},
        {"JSON.stringify(qn.TestFacade.numbers())", "[1,2,3]"},
        {"JSON.stringify(qn.TestFacade.pairs())", "{\"k\":\"v\",\"x\":\"y\"}"},
        {"JSON.stringify(qn.TestFacade.size())", "{\"width\":640,\"height\":1136}"},
        {"qn.TestFacade.takeInt(1)", "undefined"},
        {"qn.TestFacade.add(2, 'abc')", "5"},
        {"qn.TestValue.create().getName()", "value"},
        {"qn.TestValue.create().describe('id ')", "id 7"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.second, gbtest::js(row.first)) << row.first;
}

TEST_F(Binding, CountErrors) {
    // The instance functions name the given and the expected count, while the static ones, create
    // included, give the short text. open(true) has an accepted count but a failing conversion,
    // and as an overloaded function it still reports the count; openWith reports the arguments
    // instead.
    const std::pair<const char*, const char*> rows[] = {
        {"qn.TestFacade.setAlignment(1)", "js_jsbTest_TestFacade_setAlignment : wrong number of arguments"},
        {"qn.TestFacade.setAlignment(1, 2, 3)", "js_jsbTest_TestFacade_setAlignment : wrong number of arguments"},
        {"qn.TestValue.create().getId(1)", "js_jsbTest_TestValue_getId : wrong number of arguments: 1, was expecting 0"},
        {"qn.TestValue.create().setId()", "js_jsbTest_TestValue_setId : wrong number of arguments: 0, was expecting 1"},
        {"qn.TestValue.create(1)", "js_jsbTest_TestValue_create : wrong number of arguments"},
        // Overloads with the counts 1 and 5: another count, or a branch whose conversion fails.
        {"qn.TestFacade.open('p', 1)", "js_jsbTest_TestFacade_open : wrong number of arguments"},
        {"qn.TestFacade.open('p', 'x', 1, 1, 1)", "js_jsbTest_TestFacade_open : wrong number of arguments"},
        {"qn.TestFacade.open(true)", "js_jsbTest_TestFacade_open : wrong number of arguments"},
        // Default arguments: from one to two.
        {"qn.TestFacade.openWith()", "js_jsbTest_TestFacade_openWith : wrong number of arguments"},
        {"qn.TestFacade.openWith('p', 'x')", "js_jsbTest_TestFacade_openWith : Error processing arguments"},
        {"new qn.TestFacade()",
         "Constructor for the requested class is not available, please refer to the API reference."},
    };
    for (const auto& row : rows) EXPECT_EQ(row.second, gbtest::jsThrows(row.first)) << row.first;
    // Checked before the valid calls below, so it covers all the failing rows at once.
    EXPECT_TRUE(TestFacade::calls.empty());

    // The accepted counts of both functions. openWith('p') leaves out its second argument and is
    // recorded with the default, as openWith:p:0.
    gbtest::js("qn.TestFacade.open('p'); qn.TestFacade.open('q', 1, 2, 3, 4);"
               "qn.TestFacade.openWith('p'); qn.TestFacade.openWith('p', 4)");
    EXPECT_EQ((std::vector<std::string>{"open:p", "open:q:1234", "openWith:p:0", "openWith:p:4"}), TestFacade::calls);
}

TEST_F(Binding, FailedConversionLogsTheSiteAndCallsNothing) {
    gbtest::LogCapture log;
    EXPECT_EQ("js_jsbTest_TestFacade_setAlignment : Error processing arguments",
              gbtest::jsThrows("qn.TestFacade.setAlignment('a', 2)"));
    EXPECT_TRUE(TestFacade::calls.empty());
    // The message is matched in two pieces around the line number, so the check does not depend on
    // where the binding sits in its source.
    EXPECT_TRUE(log.contains("jsb: ERROR: File jsb_jsbTest_auto: Line: "));
    EXPECT_TRUE(log.contains(", Function: js_jsbTest_TestFacade_setAlignment"));
    EXPECT_TRUE(log.contains("js_jsbTest_TestFacade_setAlignment : Error processing arguments"));

    // Numeric text converts, so '3' arrives as 3 where 'a' failed. The single recorded call also
    // shows that the failed attempt left nothing behind.
    gbtest::js("qn.TestFacade.setAlignment('3', 2)");
    EXPECT_EQ(std::vector<std::string>{"align:3,2"}, TestFacade::calls);
}

TEST_F(Binding, InstanceCallWithoutNativeObject) {
    gbtest::LogCapture log;
    // Receivers without a usable native: the prototype itself, the constructor, a plain object, a
    // number, and an instance of the base class where the derived one is needed.
    const char* calls[] = {
        "qn.TestValue.prototype.getId()",
        "qn.TestValue.prototype.getId.call(qn.TestValue)",
        "qn.TestValue.prototype.getId.call({})",
        "qn.TestValue.prototype.getId.call(5)",
        // A TestValue is no TestValueSub.
        "qn.TestValueSub.prototype.subOnly.call(qn.TestValue.create())",
    };
    for (const char* code : calls) {
        // The expected prefix names the function that was called; just the last snippet uses
        // subOnly.
        const std::string fn = std::string(code).find("subOnly") != std::string::npos
                                   ? "js_jsbTest_TestValueSub_subOnly"
                                   : "js_jsbTest_TestValue_getId";
        EXPECT_EQ(fn + " : Invalid Native Object", gbtest::jsThrows(code)) << code;
    }
    EXPECT_TRUE(log.contains("js_jsbTest_TestValue_getId : Invalid Native Object"));
}

TEST_F(Binding, SameNativeGivesSameObjectAndRunTimeTypePicksTheClass) {
    // === compares identity, so the second call has to find the object already bound to this
    // native and not wrap it again.
    EXPECT_EQ("true", gbtest::js("qn.TestFacade.same() === qn.TestFacade.same()"));
    // The native comes back through a base-class declaration, yet the script object gets the
    // derived class, so subOnly can be called. `d` stays global for the next snippet.
    EXPECT_EQ("true,true,sub,7", gbtest::js("var d = qn.TestFacade.declaredBase();"
                                            "[d instanceof qn.TestValueSub, d instanceof qn.TestValue, d.subOnly(),"
                                            " d.getId()].join()"));
    EXPECT_EQ("true,true", gbtest::js("var vs = qn.TestFacade.values();"
                                      "[vs[0] === qn.TestFacade.same(), vs[1] === d].join()"));
    // __nativeObj is true on the prototype although no native is bound to it: getId called on the
    // prototype fails in the case above. The flag therefore does not prove that a call will work.
    EXPECT_EQ("TestValue,true,false,TestValueSub",
              gbtest::js("var p = qn.TestValue.prototype;"
                         "[p._className, p.__nativeObj, p.__is_ref, qn.TestValueSub.prototype._className].join()"));
    // A native class without a script class gives null; an array of natives stops before it.
    EXPECT_EQ("null", gbtest::js("qn.TestFacade.stranger()"));
    // The length of 1 shows that the array ends at the native without a script class and gets no
    // null entry for it.
    EXPECT_EQ("1,true", gbtest::js("var m = qn.TestFacade.mixed(); [m.length, m[0] === qn.TestFacade.same()].join()"));
    // A state change through one reference is seen through the other.
    EXPECT_EQ("9", gbtest::js("qn.TestFacade.same().setId(9); qn.TestFacade.same().getId()"));
}

TEST_F(Binding, DestroyedNativeLeavesAnObjectWithoutNative) {
    // Both objects are held by globals, so they outlive their natives and can be called again
    // afterwards.
    gbtest::js("var kept = qn.TestFacade.same(); var made = qn.TestValue.create();");
    // Taken while both objects are bound; it is the base for the count after both natives are
    // gone.
    const std::size_t bound = host->bindingCount();
    TestFacade::dropSame();
    EXPECT_EQ("js_jsbTest_TestValue_getId : Invalid Native Object", gbtest::jsThrows("kept.getId()"));
    // create() gives an object that lives to the end of the frame.
    EXPECT_EQ("7", gbtest::js("made.getId()"));
    // Stands in for the end of a frame: draining the pool releases the native that create() made.
    engine::AutoreleasePool::getInstance()->drain();
    EXPECT_EQ("js_jsbTest_TestValue_getId : Invalid Native Object", gbtest::jsThrows("made.getId()"));
    // One binding fewer for `kept` and one for `made`; the script objects remain but count no
    // longer.
    EXPECT_EQ(bound - 2, host->bindingCount());
    // A new native at a reused address is not taken for the old one.
    EXPECT_EQ("js_jsbTest_TestValue_getId : Invalid Native Object",
              gbtest::jsThrows("globalThis.fresh = qn.TestValue.create(); made.getId()"));
    // A collection with dead and live objects side by side must leave the binding of `fresh`
    // working.
    host->garbageCollect();
    EXPECT_EQ("7", gbtest::js("fresh.getId()"));
}

TEST_F(Binding, ConstructorAndCtor) {
    // No _ctor is defined yet, so the count of 3 comes from the native side alone.
    EXPECT_EQ("3,true", gbtest::js("var b = new qn.TestBuilt(); [b.getCount(), b instanceof qn.TestBuilt].join()"));
    // _ctor receives the arguments of `new` with the new object as `this`: 5 ends up in c.got,
    // while the native count is still 3.
    EXPECT_EQ("5,3", gbtest::js("qn.TestBuilt.prototype._ctor = function (a) { this.got = a; };"
                                "var c = new qn.TestBuilt(5); [c.got, c.getCount()].join()"));
    // The native object goes at the end of the frame, like one from create.
    engine::AutoreleasePool::getInstance()->drain();
    EXPECT_EQ("js_jsbTest_TestBuilt_getCount : Invalid Native Object", gbtest::jsThrows("c.getCount()"));

    // A throwing _ctor does not fail `new`; it is reported once.
    const std::size_t before = host->uncaughtExceptionCount();
    // The object is usable even though _ctor threw: getCount still gives 3, and the exception
    // shows up in the host's counter instead of at the caller.
    EXPECT_EQ("3", gbtest::js("qn.TestBuilt.prototype._ctor = function () { throw new Error('ctor'); };"
                              "new qn.TestBuilt(1).getCount()"));
    EXPECT_EQ(before + 1, host->uncaughtExceptionCount());
}
