// Base64, number-text conversions, the request cipher and the kit settings behind its key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/AESUtil.h"
#include "core/Base64.h"
#include "core/KitSettings.h"
#include "core/Lexical.h"
#include "tests/support/harness.h"

namespace {

using zelto::base64_decode;
using zelto::base64_encode;

// The seven pairs run through both directions and cover the three tail lengths: "f" leaves one
// byte over and ends in "==", "fo" leaves two and ends in "=", "foo" leaves none. Empty input
// gives empty output either way.
TEST(Base64, Rfc4648VectorsBothWays) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto& v : vectors) {
        EXPECT_EQ(base64_encode(v.first), v.second) << v.first;
        EXPECT_EQ(base64_decode(v.second), v.first) << v.second;
    }
    // The explicit length 5 keeps the leading zero byte, at which a plain literal would end. The
    // bytes from 0x80 up catch a conversion that lets a signed char spill into neighbouring bits.
    const std::string binary("\x00\xff\xfe\x80\x7f", 5);
    EXPECT_EQ(base64_decode(base64_encode(binary)), binary);
}

// Malformed text is decoded as far as its bits go, with no error reported. A tail of two
// characters carries one byte and a tail of three carries two, so "Zm9vYg" still gives four bytes.
TEST(Base64, DecodingIsLenientAsThePeersExpect) {
    EXPECT_EQ(base64_decode("Zm9vYg"), "foob");          // final group without its padding
    EXPECT_EQ(base64_decode("Zm8"), "fo");
    EXPECT_EQ(base64_decode("Zg==Zm9v"), "f");           // stops at the group ending in "="
    EXPECT_EQ(base64_decode("Zm9=Zm9v"), "fo");
    // Outside the alphabet reads as all-ones bits: "*" in first place gives 0xFC | ...
    EXPECT_EQ(base64_decode("*A=="), std::string(1, static_cast<char>(0xFC)));
    // A lone character holds six bits, and the missing second one also counts as all ones: 25 << 2
    // is 100, the two bits below add 3, and 103 is "g".
    EXPECT_EQ(base64_decode("Z"), std::string(1, static_cast<char>((25 << 2) | 3)));
}

// Floats come out with seven decimals and doubles with sixteen, trailing zeros kept. Text built
// from these values depends on that fixed width.
TEST(Lexical, NumbersAndBooleansToText) {
    using zelto::lexical::lexical_convert;
    std::string s;
    lexical_convert(0.1f, s);
    EXPECT_EQ(s, "0.1000000");
    lexical_convert(1.5f, s);
    EXPECT_EQ(s, "1.5000000");
    lexical_convert(2.5, s);
    EXPECT_EQ(s, "2.5000000000000000");
    lexical_convert(-42, s);
    EXPECT_EQ(s, "-42");
    lexical_convert(1234567LL, s);
    EXPECT_EQ(s, "1234567");
    // The largest 64-bit unsigned value; a detour through a signed type would print -1.
    lexical_convert(18446744073709551615ULL, s);
    EXPECT_EQ(s, "18446744073709551615");
    lexical_convert(true, s);
    EXPECT_EQ(s, "true");
    lexical_convert(false, s);
    EXPECT_EQ(s, "false");
}

// The target's type decides what unreadable text does: an int is set to 0, while long long and
// unsigned keep the value they had. A null pointer is a separate case and gives false or 0.
TEST(Lexical, TextToNumbersAndBooleans) {
    using zelto::lexical::lexical_convert;
    bool b = false;
    EXPECT_TRUE(lexical_convert("TRUE", b));
    EXPECT_TRUE(b);
    // b is still true here, so the false that follows shows "1" being written as false and not
    // just ignored.
    lexical_convert(std::string("1"), b);
    EXPECT_FALSE(b);
    lexical_convert(static_cast<const char*>(nullptr), b);
    EXPECT_FALSE(b);

    int i = 7;
    lexical_convert("12ab", i);
    EXPECT_EQ(i, 12);
    lexical_convert("ab", i);
    EXPECT_EQ(i, 0);
    lexical_convert(" -3", i);
    EXPECT_EQ(i, -3);

    long long ll = 99;
    lexical_convert("ab", ll);
    EXPECT_EQ(ll, 99);   // no number: kept
    lexical_convert(std::string("1700000000123"), ll);
    EXPECT_EQ(ll, 1700000000123LL);
    unsigned u = 5;
    lexical_convert("x", u);
    EXPECT_EQ(u, 5u);
    lexical_convert(static_cast<const char*>(nullptr), ll);
    EXPECT_EQ(ll, 0);

    double d = 0;
    // Digits past the seventh decimal are cut, not rounded: rounding would give 3.1415927.
    lexical_convert("3.14159265358979", d);
    EXPECT_DOUBLE_EQ(d, 3.1415926);
    EXPECT_DOUBLE_EQ(zelto::lexical::atof("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(zelto::lexical::atof(nullptr), 0.0);
    float f = 0;
    lexical_convert("2.25", f);
    EXPECT_FLOAT_EQ(f, 2.25f);
}

// Pins the exact output, since a round trip alone would still pass if both directions changed
// together. The 17 bytes pad to 32, which make 44 Base64 characters.
TEST(AESUtil, KnownCipherTextWithTheBuiltInKey) {
    std::string out;
    ASSERT_TRUE(AESUtil::getInstance()->cbc_encryp("channel=101&pid=7", out));
    EXPECT_EQ(out, "4IHpQ9aaSi8//EVjB7RLP1pOTjkYRSEE6JNaAV4VKxY=");
    std::string plain;
    ASSERT_TRUE(AESUtil::getInstance()->cbc_decrypt(out, plain));
    EXPECT_EQ(plain, "channel=101&pid=7");
}

TEST(AESUtil, RoundTripsAndBlockSizes) {
    AESUtil* aes = AESUtil::getInstance();
    // The sizes follow from padding, then Base64: 100 bytes pad to 112, which need 38 groups of
    // four, so 152. Sixteen bytes gain a whole extra block and reach 32, hence 44; empty text
    // still fills one block, hence 24.
    struct Case {
        std::string plain;
        size_t base64Size;
    } cases[] = {{"", 24}, {"0123456789abcdef", 44}, {"x", 24}, {std::string(100, 'z'), 152},
                 {std::string("\0\x01\xff", 3), 24}};
    for (auto& c : cases) {
        std::string cipher, back;
        ASSERT_TRUE(aes->cbc_encryp(c.plain, cipher));
        EXPECT_EQ(cipher.size(), c.base64Size) << c.plain.size();
        ASSERT_TRUE(aes->cbc_decrypt(cipher, back));
        EXPECT_EQ(back, c.plain);
    }
    std::string empty;
    aes->cbc_encryp("", empty);
    EXPECT_EQ(empty, "sKA8+Yj7lCNGCJPmn7Uphg==");
}

TEST(AESUtil, BrokenCipherTextFailsInsteadOfGivingGarbage) {
    AESUtil* aes = AESUtil::getInstance();
    std::string good;
    aes->cbc_encryp("a secret reply", good);
    // None of these decodes to one or more whole 16-byte blocks. "!!!!" still decodes, leniently,
    // to three bytes, and ten characters of the good text give seven.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"partial block", base64_encode(std::string(20, 'q'))},
        {"not Base64", "!!!!"},
        {"truncated", good.substr(0, 10)},
    };
    for (auto& c : cases) {
        // Preset so that the check below can tell an emptied output from an untouched one.
        std::string out = "previous";
        EXPECT_FALSE(aes->cbc_decrypt(c.text, out)) << c.name;
        EXPECT_EQ(out, "") << c.name;
    }
    // A wrong key leaves a last block whose padding does not check.
    aes->setKey("another-key-0000");
    std::string out = "previous";
    EXPECT_FALSE(aes->cbc_decrypt(good, out));
    EXPECT_EQ(out, "");
}

TEST(AESUtil, NeitherPlainNorCipherTextIsLogged) {
    gbtest::LogCapture log;
    std::string c, out;
    AESUtil::getInstance()->cbc_encryp("password=hunter2", c);
    AESUtil::getInstance()->cbc_decrypt(c, out);
    // Without this, a call that did nothing would also leave the log free of the text.
    ASSERT_EQ(out, "password=hunter2");
    for (auto& l : log.lines()) {
        EXPECT_EQ(l.text.find("hunter2"), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find(c), std::string::npos) << l.text;   // decryptable by anyone with the key
    }
}

// The fixed cipher text pins the zero fill: other filler bytes would make a different key and so a
// different result.
TEST(AESUtil, ShortKeyIsCompletedWithZeroBytes) {
    AESUtil* aes = AESUtil::getInstance();
    aes->setKey("abc");
    std::string out;
    aes->cbc_encryp("x", out);
    EXPECT_EQ(out, "R1/fsYGVpGyBfUVUC9czGQ==");
}

TEST(AESUtil, KeyComesFromTheKitSetting) {
    // Read when the cipher is first made; this process has not made it yet.
    setenv("ZELTO_AES_KEY", "0123456789abcdef", 1);
    AESUtil* aes = AESUtil::getInstance();
    aes->setIV("fedcba9876543210");
    std::string out;
    aes->cbc_encryp("hello", out);
    EXPECT_EQ(out, "e+3OsGVfOJQQaXifNkYgkQ==");
    unsetenv("ZELTO_AES_KEY");
}

// Walks down the order of precedence: a value from set() hides the environment, clear() uncovers
// the environment again, and an unknown name gives an empty string.
TEST(KitSettings, SetterBeatsEnvironmentBeatsDefault) {
    using zelto::KitSettings;
    EXPECT_EQ(KitSettings::get(KitSettings::kSignConstant), "20160601");
    setenv("ZELTO_SIGN_CONSTANT", "11112222", 1);
    EXPECT_EQ(KitSettings::get(KitSettings::kSignConstant), "11112222");
    KitSettings::set(KitSettings::kSignConstant, "33334444");
    EXPECT_EQ(KitSettings::get(KitSettings::kSignConstant), "33334444");
    KitSettings::clear(KitSettings::kSignConstant);
    EXPECT_EQ(KitSettings::get(KitSettings::kSignConstant), "11112222");
    unsetenv("ZELTO_SIGN_CONSTANT");
    EXPECT_EQ(KitSettings::get("no.such.setting"), "");
}

// The last argument picks the direction, 1 to pad and 0 to strip, and the fourth receives the
// resulting length. Padding 13 bytes adds three bytes of value 3; stripping reads that value to
// get back to 13.
TEST(AESUtil, Pkcs7HelperPadsAndStrips) {
    unsigned char src[32] = "0123456789abc";   // 13 bytes
    unsigned char dst[48];
    int n = 0;
    AESUtil::pkcs7_encode(src, dst, 13, n, 1);
    ASSERT_EQ(n, 16);
    EXPECT_EQ(dst[13], 3);
    EXPECT_EQ(dst[15], 3);
    unsigned char back[48];
    int m = 0;
    AESUtil::pkcs7_encode(dst, back, n, m, 0);
    EXPECT_EQ(m, 13);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 13), "0123456789abc");
    // A full block still gets padding, sixteen bytes of value 16, so that stripping has a count to
    // read. The output buffer therefore needs room for a block more than the input.
    AESUtil::pkcs7_encode(src, dst, 16, n, 1);
    EXPECT_EQ(n, 32);
    EXPECT_EQ(dst[31], 16);
}

}  // namespace
