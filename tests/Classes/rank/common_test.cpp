/*
 * Checks the rank code's string helpers as plain functions, with no server or fixture:
 * percent-decoding and encoding, splitting, and reading the text between two tags.
 */
#include <gtest/gtest.h>

#include "Classes/rank/CallHelper.h"
#include "Classes/rank/Common.h"

TEST(RankCommon, DecodingKeepsTheEscapesOfSafeBytes) {
    // A percent sign without two hex digits after it, as in "100%", "x%4" and "%zz", stays as it
    // is.
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"a+b%20c", "a b c"},
        {"%41%2F%7E", "%41%2F~"},          // letter and slash stay escaped, the tilde is decoded
        {"%E4%B8%AD", "\xE4\xB8\xAD"},
        {"%e4%b8%ad", "\xE4\xB8\xAD"},
        {"100%", "100%"},
        {"x%4", "x%4"},
        {"%zz", "%zz"},
    };
    for (const auto& c : cases) EXPECT_EQ(Common::UrlDecode(c.in), c.out) << c.in;
}

// Reserved characters pass through, so a value holding "&" is not kept apart from its neighbours
// by this encoder.
TEST(RankCommon, EncodingTouchesOnlyBlanksAndHighBytes) {
    EXPECT_EQ(Common::UrlEncode("a b"), "a%20b");
    EXPECT_EQ(Common::UrlEncode("k=v&x?y+/#"), "k=v&x?y+/#");
    EXPECT_EQ(Common::UrlEncode("\xC3\xA9"), "%C3%A9");
}

TEST(RankCommon, SplitAppendsTheNonEmptyPieces) {
    std::vector<std::string> tokens{"kept"};
    Common::split("a,,b,", ",", tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "a", "b"}));
    Common::split("", ",", tokens);
    // Each character of the second argument separates by itself, so "c;d" splits at the semicolon.
    // Earlier tokens stay in the vector.
    Common::split("c;d", ",;", tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "a", "b", "c", "d"}));
}

TEST(RankCommon, TagValueIsTheFirstPairAndNeedsBothTags) {
    EXPECT_EQ(CallHelper::_getValue("<a>1</a><a>2</a>", "<a>", "</a>"), "1");
    EXPECT_EQ(CallHelper::_getValue("<a>1", "<a>", "</a>"), "");
    EXPECT_EQ(CallHelper::_getValue("</a><a>x</a>", "<a>", "</a>"), "x");   // the close is looked for after the open
    EXPECT_EQ(CallHelper::_getValue("none", "<a>", "</a>"), "");
}
