// What scripts can push through the bindings: string arrays of any length, texts with NULs,
// bytes that are no UTF-8, several bad arguments at once, and C++ exceptions under a binding.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "script/jsb_binding.h"
#include "tests/script/core_fixture.h"

namespace {

using gbtest::js;
using gbtest::jsThrows;

class ScriptEdges : public coretest::Module {};

// The conversion checks each element in turn and stops at the first one that is no string. A value
// that is no array at all fails before that, with the message that names the function.
TEST_F(ScriptEdges, StringArraysConvertElementByElement) {
    // 4294967295 is the largest length a script array can have, and setting it creates no
    // elements. The first two arrays therefore fail at index 0 and the third at index 1, behind
    // its one string.
    const std::pair<const char*, const char*> rows[] = {
        // A length the script chose: nothing is sized from it, the first hole ends the conversion.
        {"var a = []; a.length = 4294967295; qn.JFileUtils.setSearchPaths(a)", "not supported type in array"},
        {"var a = []; a.length = 4294967295; qn.JFileUtils.setSearchResolutionsOrder(a)", "not supported type in array"},
        {"var a = ['x']; a.length = 4294967295; qn.JZPFileUtils.setZpkPaths(a)", "not supported type in array"},
        {"qn.JFileUtils.setSearchResolutionsOrder(['hd/', 5])", "not supported type in array"},
        {"qn.JFileUtils.setSearchPaths('not an array')",
         "js_jsbCore_JFileUtils_setSearchPaths : Error processing arguments"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.second, jsThrows(row.first)) << row.first;
    js("qn.JFileUtils.setSearchResolutionsOrder(['hd/', 'sd/'])");
    // A proper array still works after the refused ones. The comma at the end stands for the kit's
    // own empty entry.
    EXPECT_EQ("hd/,sd/,", js("qn.JFileUtils.getSearchResolutionsOrder().join()"));
}

TEST_F(ScriptEdges, TextsKeepTheirNuls) {
    const std::string dir = device.writable.path() + "/";
    js("var f = qn.JFileUtils;");
    // The doubled backslash leaves \0 for the script to read, so the NUL is made inside the script
    // and the C++ text is not cut short there.
    EXPECT_EQ("true,true", js("[f.writeDataToFile('a\\0b', '" + dir + "data.bin'), f.writeStringToFile('c\\0\\0d', '" +
                              dir + "text.txt')].join()"));
    // The length is given explicitly, because a string built from the bare literal would end at
    // the first NUL.
    EXPECT_EQ(std::string("a\0b", 3), device.writable.read("data.bin"));
    EXPECT_EQ(std::string("c\0\0d", 4), device.writable.read("text.txt"));
    // The way back keeps the NUL too: the script sees three characters, not one.
    EXPECT_EQ("3", js("f.getFileDataNormal('" + dir + "data.bin').length"));
}

// The choice is made for the whole text, not per character: a single bad sequence turns every byte
// into one character with the same code. In cut.txt the bytes E4 B8 become 228 and 184 behind the
// a.
TEST_F(ScriptEdges, BytesThatAreNoUtf8ReachScriptsOneCharacterPerByte) {
    const std::string dir = device.writable.path() + "/";
    // The last row is valid and is decoded: E4 B8 AD is one character, 20013, and the four bytes
    // after it become the surrogate pair 55357, 56832.
    const struct {
        const char* file;
        std::string bytes;
        const char* codes;   // the script's character codes
    } cases[] = {
        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\xff", 10), "137,80,78,71,13,10,26,10,0,255"},
        {"cut.txt", "a\xE4\xB8", "97,228,184"},                // a character cut short
        {"overlong.txt", "\xC0\xAF", "192,175"},                // an overlong "/"
        {"surrogate.txt", "\xED\xA0\x80", "237,160,128"},        // an encoded surrogate
        {"text.txt", "\xE4\xB8\xAD\xF0\x9F\x98\x80", "20013,55357,56832"},   // UTF-8 stays text
    };
    for (const auto& c : cases) {
        device.writable.write(c.file, c.bytes);
        const std::string path = dir + c.file;
        // Codes are compared and not the text, so the result comes back as plain digits and commas
        // whatever the file holds.
        EXPECT_EQ(c.codes, js("Array.prototype.map.call(qn.JFileUtils.getFileDataNormal('" + path +
                              "'), function (ch) { return ch.charCodeAt(0); }).join()"))
            << c.file;
        // Both ways of reading must follow the same rule, so each case goes through both.
        EXPECT_EQ(c.codes, js("Array.prototype.map.call(qn.JFileUtils.getFileData('" + path +
                              "'), function (ch) { return ch.charCodeAt(0); }).join()"))
            << c.file;
    }
}

// Arguments after a bad one may still be converted, so a later throw must not replace the first
// failure. In the second call {} is refused without raising anything, and 'second' must not
// surface in its place.
TEST_F(ScriptEdges, TheFirstFailingArgumentIsTheOneReported) {
    // boom makes an object that throws its label from either conversion, so it fails both as a
    // number and as a string, and the label tells which argument was reported.
    js("function boom(t) { return { valueOf: function () { throw t; }, toString: function () { throw t; } }; }");
    EXPECT_EQ("first", jsThrows("qn.JRank.submit('l', boom('first'), boom('second'), 5, 9, null, 'w')"));
    // A first failure that raised nothing is reported as such, whatever a later one raised.
    EXPECT_EQ("js_jsbCore_JFileUtils_writeStringToFile : Error processing arguments",
              jsThrows("qn.JFileUtils.writeStringToFile({}, boom('second'))"));
}

// guard runs a binding's body and turns whatever it throws into a script error. An exception that
// got through would unwind engine frames that do not expect it.
TEST_F(ScriptEdges, NoCppExceptionLeavesABinding) {
    JSContext* cx = host->getGlobalContext();
    // The realm has to be entered before the error objects are made, as they belong to the current
    // global.
    JSAutoRealm realm(cx, host->getGlobalObject());
    // The first field is the name that starts every expected message.
    const jsb::Site site{"js_test_Native_call", "jsb_test_auto", 1};
    // The third body throws an int, which has no what() to quote, so the message falls back to a
    // fixed text.
    const struct {
        const char* what;
        std::function<bool()> body;
        const char* message;
    } cases[] = {
        {"bad_alloc", [] () -> bool { throw std::bad_alloc(); }, "js_test_Native_call : std::bad_alloc"},
        {"runtime_error", [] () -> bool { throw std::runtime_error("boom"); }, "js_test_Native_call : boom"},
        {"not an exception", [] () -> bool { throw 7; }, "js_test_Native_call : native error"},
    };
    for (const auto& c : cases) {
        // False together with a pending exception is the engine's convention for a failed native
        // call; false alone would end the script without an error to catch.
        EXPECT_FALSE(jsb::guard(cx, site, c.body)) << c.what;
        ASSERT_TRUE(JS_IsExceptionPending(cx)) << c.what;
        JS::RootedValue thrown(cx);
        ASSERT_TRUE(JS_GetPendingException(cx, &thrown));
        // The exception is cleared before the property is read, since engine calls expect none to
        // be pending, and so that the next row starts without one.
        JS_ClearPendingException(cx);
        // A thrown value that is no object gives null here, so the assertion below fails cleanly
        // and toObject is not called on a wrong type.
        JS::RootedObject error(cx, thrown.isObject() ? &thrown.toObject() : nullptr);
        ASSERT_TRUE(error) << c.what;
        JS::RootedValue message(cx);
        ASSERT_TRUE(JS_GetProperty(cx, error, "message", &message));
        std::string text;
        ASSERT_TRUE(jsb::toString(cx, message, &text));
        EXPECT_EQ(c.message, text) << c.what;
    }
    // A body that does not throw passes its own result through.
    EXPECT_TRUE(jsb::guard(cx, site, [] { return true; }));
}

}  // namespace
