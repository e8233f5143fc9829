// The settings store: typed texts in one map, saved as compact JSON scrambled with the store's
// key into one engine setting, and read back by a fresh process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/QDUserDefault.h"
#include "platform/engine/Settings.h"
#include "script/JQDUserDefault.h"
#include "tests/support/device.h"

namespace {

// Checks the settings store from its typed accessors down to the stored bytes. Values go into
// QDUserDefault as texts, save() writes the whole map as one scrambled string under one engine
// setting, and the tests fetch that string with storedRaw and undo it with this function. XOR with
// the same key twice gives the first text back, so one function serves both directions. The
// fixture starts the device before each test, and a pair of tests, one writing and one reading in
// a rerun, covers a fresh process.
std::string scramble(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(text[i] ^ static_cast<char>(UserEncryptDefault::myXorKey[i % 8] & 0xFF));
    return text;
}

// Reads below the store, so the text is still scrambled. An empty result means nothing was saved
// under the key.
std::string storedRaw(const std::string& key = "defaultEncryptData") {
    return engine::Settings::getInstance()->getStringForKey(key, "");
}

class Store : public ::testing::Test {
protected:
    void SetUp() override { device.start(); }
    gbtest::Device device;
};

TEST_F(Store, TypedAccessorsHoldTexts) {
    QDUserDefault* s = QDUserDefault::getInstance();
    EXPECT_EQ(s->getStringForKey("never", "dflt"), "dflt");
    EXPECT_TRUE(s->getBoolForKey("never", true));
    EXPECT_EQ(s->getIntegerForKey("never", 7), 7);
    EXPECT_DOUBLE_EQ(s->getDoubleForKey("never", 2.5), 2.5);

    s->setBoolForKey("b", false);
    EXPECT_EQ(s->getStringForKey("b", ""), "false");
    s->setIntegerForKey("i", -3);
    EXPECT_EQ(s->getStringForKey("i", ""), "-3");
    // The double is cut to six decimals when it is written, so the read below gives 0.333333 and
    // not 1/3.
    s->setDoubleForKey("d", 1.0 / 3);
    EXPECT_EQ(s->getStringForKey("d", ""), "0.333333");
    EXPECT_DOUBLE_EQ(s->getDoubleForKey("d", 0), 0.333333);

    // Numeric reads take the leading number and drop the rest: "12ab" gives 12, and "-4.5x" gives
    // -4 or -4.5. Text without a number gives 0. In these rows only "0", "false" and the empty
    // text read as false.
    const struct {
        const char* text;
        bool asBool;
        int asInt;
        double asDouble;
    } cases[] = {{"letters", true, 0, 0}, {"0", false, 0, 0}, {"false", false, 0, 0},
                 {"", false, 0, 0},       {"12ab", true, 12, 12}, {"-4.5x", true, -4, -4.5}};
    for (const auto& c : cases) {
        s->setStringForKey("v", c.text);
        // Each default differs from the expected value, so a read that wrongly fell back to it
        // would fail. A key that is present never uses the default here, even when its text is
        // empty.
        EXPECT_EQ(s->getBoolForKey("v", !c.asBool), c.asBool) << c.text;
        EXPECT_EQ(s->getIntegerForKey("v", 99), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(s->getDoubleForKey("v", 99), c.asDouble) << c.text;
    }
}

TEST_F(Store, SavedBytesAreCompactJsonScrambledWithoutZeroBytes) {
    QDUserDefault* s = QDUserDefault::getInstance();
    s->setStringForKey("k", "v \"q\" \\ \n\t end");
    s->save();
    const std::string raw = storedRaw();
    ASSERT_FALSE(raw.empty());
    // Code that takes the text as a C string would stop at a zero byte and lose the rest.
    EXPECT_EQ(raw.find('\0'), std::string::npos);
    EXPECT_EQ(scramble(raw), R"({"k":"v \"q\" \\ \n\t end"})");

    // Every byte a compact JSON text can hold scrambles to a non-zero byte.
    for (int b = 32; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            EXPECT_NE(static_cast<char>(b) ^ static_cast<char>(UserEncryptDefault::myXorKey[k] & 0xFF), 0) << b;
}

// Saving with no entries still writes a valid object, which init then accepts.
TEST_F(Store, EmptyMapSavesAnEmptyObject) {
    QDUserDefault::getInstance()->save();
    EXPECT_EQ(scramble(storedRaw()), "{}");
    EXPECT_TRUE(QDUserDefault::getInstance()->init());
}

TEST_F(Store, TrickyValuesSurviveAFreshProcess) {
    QDUserDefault* s = QDUserDefault::getInstance();
    s->setStringForKey("tricky", "say \"hi\"\\path\r\nline2 \xE4\xB8\xAD");
    s->setDoubleForKey("third", 1.0 / 3);
    s->setStringForKey("unsaved", "x");
    s->save();
    // Set after save(), so it exists only in this process and the rerun must not find it.
    s->setStringForKey("after", "lost");
    EXPECT_TRUE(device.rerun("Store.TrickyValuesReadBack"));
}

TEST_F(Store, TrickyValuesReadBack) {
    // The values exist only when the writing test has started this one, so an ordinary run skips
    // it.
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by TrickyValuesSurviveAFreshProcess";
    QDUserDefault* s = QDUserDefault::getInstance();
    EXPECT_EQ(s->getStringForKey("tricky", ""), "say \"hi\"\\path\r\nline2 \xE4\xB8\xAD");
    EXPECT_DOUBLE_EQ(jzelto::JQDUserDefault::getDoubleForKey("third", 0), 0.333333);
    EXPECT_EQ(s->getStringForKey("after", "absent"), "absent");
}

TEST_F(Store, InitKeepsTheMapOverBadStoredTextAndSkipsNonStrings) {
    QDUserDefault* s = QDUserDefault::getInstance();
    s->setStringForKey("kept", "1");
    // Written through UserEncryptDefault, which stores text in the form init reads, so init gets
    // as far as judging the JSON itself.
    UserEncryptDefault::shareUserEncryptDefault()->setStringForKey("defaultEncryptData", "not json {");
    EXPECT_FALSE(s->init());
    EXPECT_EQ(s->getStringForKey("kept", ""), "1");
    // Valid JSON is not enough: the top level must be an object, or init fails and leaves the map
    // alone.
    UserEncryptDefault::shareUserEncryptDefault()->setStringForKey("defaultEncryptData", "[1,2]");
    EXPECT_FALSE(s->init());
    EXPECT_EQ(s->getStringForKey("kept", ""), "1");

    // A successful init replaces the map instead of merging, so "kept" is gone. The number "n" is
    // skipped, and of the two "a" entries the first wins.
    UserEncryptDefault::shareUserEncryptDefault()->setStringForKey("defaultEncryptData",
                                                                    R"( {"a":"x","n":5,"a":"second"} )");
    EXPECT_TRUE(s->init());
    EXPECT_EQ(s->getStringForKey("a", ""), "x");
    EXPECT_EQ(s->getStringForKey("n", "absent"), "absent");
    EXPECT_EQ(s->getStringForKey("kept", "gone"), "gone");
}

TEST_F(Store, SetFileNameToAnEmptyKeyKeepsEntriesForTheNextSave) {
    QDUserDefault* s = QDUserDefault::getInstance();
    s->setStringForKey("carry", "on");
    // No text is stored under the new key, so the entries in memory stay and go there with the
    // next save. The old key stays empty because nothing was saved before the switch.
    EXPECT_TRUE(s->setFileName("otherKey"));
    EXPECT_EQ(s->getStringForKey("carry", ""), "on");
    s->save();
    EXPECT_EQ(scramble(storedRaw("otherKey")), R"({"carry":"on"})");
    EXPECT_EQ(storedRaw(), "");
}

TEST_F(Store, EncryptDefaultReadsOneKeyAtATime) {
    UserEncryptDefault* e = UserEncryptDefault::shareUserEncryptDefault();
    // The boolean read of an absent key gives false even with a default of true, while the integer
    // read below honours its default.
    EXPECT_FALSE(e->getBoolForKey("none", true));
    EXPECT_EQ(e->getIntegerForKey("none", 5), 5);
    e->setStringForKey("word", "abc");
    // The key is present, so its text is parsed: "abc" holds no number and gives 0, not the
    // default 5.
    EXPECT_EQ(e->getIntegerForKey("word", 5), 0);
    EXPECT_TRUE(e->getBoolForKey("word", true));
    e->setBoolForKey("flag", true);
    EXPECT_TRUE(e->getBoolForKey("flag", false));
    e->setDoubleForKey("d", 0.1);   // read back at float precision
    EXPECT_DOUBLE_EQ(e->getDoubleForKey("d", 0), static_cast<double>(0.1f));
    EXPECT_EQ(e->getStringForKey("word", ""), "abc");
}

TEST_F(Store, XorCryptoRoundTripsTextAndFiles) {
    std::string text = "hello, store";
    const std::string original = text;
    EXPECT_EQ(XORCrypto::instance()->encode(&text[0], UserEncryptDefault::myXorKey, 8), 12);
    EXPECT_NE(text, original);
    // This form is given no length, so it depends on the encoded text holding no zero byte before
    // its end.
    XORCrypto::instance()->decode(&text[0], UserEncryptDefault::myXorKey, 8);
    EXPECT_EQ(text, original);

    const std::string path = device.writable.write("plain.bin", std::string("ab\0c", 4));
    long length = -1;
    char* bytes = XORCrypto::instance()->encode(path.c_str(), &length, UserEncryptDefault::myXorKey, 8);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(length, 4);
    // The third byte of the file is zero, and zero XOR the key byte is the key byte itself. The
    // length travels separately here, so a zero byte inside the data does no harm.
    EXPECT_EQ(bytes[2], static_cast<char>(UserEncryptDefault::myXorKey[2] & 0xFF));
    // The buffer belongs to the caller and is freed with delete[].
    delete[] bytes;
    EXPECT_EQ(XORCrypto::instance()->decode(nullptr, &length, UserEncryptDefault::myXorKey, 8), nullptr);
    EXPECT_EQ(XORCrypto::instance()->decode((path + ".missing").c_str(), &length, UserEncryptDefault::myXorKey, 8),
              nullptr);
    // After the failed calls the length is 0, not the 4 left by the encode.
    EXPECT_EQ(length, 0);
}

TEST_F(Store, ScriptFacadeSharesTheStore) {
    jzelto::JQDUserDefault::setStringForKey("fromScript", "yes");
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("fromScript", ""), "yes");
    jzelto::JQDUserDefault::setStringForKey("nan", "pear");
    // A present text without a number gives 0; only an absent key gives the default 9.
    EXPECT_DOUBLE_EQ(jzelto::JQDUserDefault::getDoubleForKey("nan", 9), 0);
    EXPECT_DOUBLE_EQ(jzelto::JQDUserDefault::getDoubleForKey("absent", 9), 9);
}

}  // namespace
