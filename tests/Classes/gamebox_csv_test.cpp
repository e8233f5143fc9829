// The CSV table reader and its field unpacking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/CSVParser.h"
#include "core/KitSettings.h"
#include "tests/support/device.h"
#include "tests/support/harness.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies the rows out by value so a whole table can be compared in one check. The walk has no row
// count and ends at the first null, so it relies on the parser answering null just past the last
// row; a table without rows gives an empty result.
Rows rowsOf(const CSVParser& p) {
    Rows out;
    for (int i = 0; p[i]; ++i) out.push_back(*p[i]);
    return out;
}

TEST(CSVParser, TableSyntax) {
    // Runs of bare line feeds make no rows, but a line holding just a carriage return stays as an
    // empty row. A doubled quote ends its field instead of standing for one quote, so that text
    // gives two fields, a and b". The byte order mark goes when text follows it and stays as a
    // field when it is alone.
    const struct {
        std::string text;
        Rows rows;
    } cases[] = {
        {"a,b\r\n\n\nc", {{"a", "b"}, {"c"}}},
        {"a\n\r\nb", {{"a"}, {}, {"b"}}},
        {"\n\nx\n\n", {{"x"}}},
        {"x,\"1,2\",y", {{"x", "1,2", "y"}}},
        {"\"a\"\"b\"", {{"a", "b\""}}},
        {"a,", {{"a", ""}}},
        {",a", {{"", "a"}}},
        {"a,,b", {{"a", "", "b"}}},
        {" a , b ", {{" a ", " b "}}},
        {"\"q\",", {{"q", ""}}},
        {"\xEF\xBB\xBF", {{"\xEF\xBB\xBF"}}},
        {"\xEF\xBB\xBFh,i", {{"h", "i"}}},
    };
    for (const auto& c : cases) {
        CSVParser p;
        p.parseText(c.text);
        EXPECT_EQ(rowsOf(p), c.rows) << c.text;
    }
}

TEST(CSVParser, UnpairedQuoteTakesTheRestAndIsLogged) {
    gbtest::LogCapture log;
    CSVParser p;
    // Without a closing quote the comma no longer separates: the field runs to the end of the line
    // and loses just its opening quote.
    p.parseText("\"ab,c");
    EXPECT_EQ(rowsOf(p), (Rows{{"ab,c"}}));
    EXPECT_TRUE(log.contains("resoleve the line error: no pair quote, line:\"ab,c, field:ab,c, start index:0"));
    std::string field;
    // Index 0 holds an a, not a quote, so the call reports -1 and logs the reason.
    EXPECT_EQ(p.getFieldWithQuoted("abc", field, 0), -1);
    EXPECT_TRUE(log.contains("start char is not quote when call getFieldWithQuoted"));
}

TEST(CSVParser, RowIndexOutOfRangeIsNull) {
    CSVParser p;
    p.parseText("a\nb");
    EXPECT_EQ(p[-1], nullptr);
    EXPECT_EQ(p[2], nullptr);
    // Has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(p[1], nullptr);
    EXPECT_EQ((*p[1])[0], "b");
}

TEST(CSVParser, ReadsFilesThroughTheKitAndArchivesFirst) {
    gbtest::Device device;
    device.assets.write("config/t.csv", "\xEF\xBB\xBFid,name\n1,\"x,y\"\n");
    device.start();
    CSVParser p("config/t.csv");
    // The mark is gone from id, the quoted comma stays inside its field, and the final line feed
    // adds no third row.
    EXPECT_EQ(rowsOf(p), (Rows{{"id", "name"}, {"1", "x,y"}}));
    // A file that is not there yields a table of zero rows.
    CSVParser missing("config/none.csv");
    EXPECT_EQ(missing.getRowCount(), 0u);
}

TEST(CSVParser, IdCountsAreBoundedAndTheCutLogged) {
    gbtest::LogCapture log;
    EXPECT_EQ(CSVParser::getIdsByString("1_999999999").size(), 10000u);
    EXPECT_TRUE(log.contains("ids of \"1_999999999\" cut at 10000"));
    zelto::KitSettings::set(zelto::KitSettings::kCsvMaxIdCount, "4");
    // With the bound at 4, 1_3 takes three places, 2_3 gets the one left, and 5_1 is dropped.
    EXPECT_EQ(CSVParser::getIdsByString("1_3|2_3|5_1"), (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(CSVParser::getIdsByString("1_2|2_2"), (std::vector<int>{1, 1, 2, 2}));   // exactly the bound
    // The setting outlives the test, so it is cleared here to give later tests the default bound
    // again.
    zelto::KitSettings::clear(zelto::KitSettings::kCsvMaxIdCount);
}

TEST(CSVParser, FieldUnpacking) {
    EXPECT_EQ(CSVParser::getIdsByString("3_2|5_1"), (std::vector<int>{3, 3, 5}));
    // A number without an underscore serves as both id and count.
    EXPECT_EQ(CSVParser::getIdsByString("4"), (std::vector<int>{4, 4, 4, 4}));
    // Empty pieces and a zero count add nothing.
    EXPECT_EQ(CSVParser::getIdsByString("2_1||7_0|"), (std::vector<int>{2}));
    // An empty element in the middle becomes 0, while a trailing separator, as on the next line,
    // adds no element.
    EXPECT_EQ(CSVParser::getIntArrayByString("[1,2,,3]", ','), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(CSVParser::getIntArrayByString("1,2,", ','), (std::vector<int>{1, 2}));
    EXPECT_EQ(CSVParser::getFloatArrayByString("(0.5;x)", ';'), (std::vector<float>{0.5f, 0.0f}));
    // The Ex variant keeps the empty text after a trailing separator; the plain one below drops
    // it.
    EXPECT_EQ(CSVParser::getStringArrayByStringEx("a;b;", ';'), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(CSVParser::getStringArrayByString("a;b;", ';'), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(CSVParser::getIntArrayByString("", ',').empty());
    for (const char* text : {"(1,2),(3,4)", "(1,2)(3,4)", "{(1,2),(3,4)}"})
        EXPECT_EQ(CSVParser::getIntVectorsByString(text), (std::vector<std::vector<int>>{{1, 2}, {3, 4}})) << text;
    EXPECT_EQ(CSVParser::getIntVectorsByString("1,2"), (std::vector<std::vector<int>>{{1, 2}}));
    // Braces are stripped without splitting, so 2 and 3 run together into 23; parentheses are what
    // separate vectors.
    EXPECT_EQ(CSVParser::getIntVectorsByString("{1,2}{3,4}"), (std::vector<std::vector<int>>{{1, 23, 4}}));
    EXPECT_EQ(CSVParser::getStringVectorsByString("(a,b)(c)"),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}}));
    // The replacement contains the searched text, so this holds only if replaced text is not
    // searched again.
    EXPECT_EQ(CSVParser::replaceAllChar("aaa", "a", "ba"), "bababa");
    EXPECT_EQ(CSVParser::replaceAllChar("abc", "", "x"), "abc");
    std::string t = "\r\na\r";
    EXPECT_EQ(CSVParser::TrimString(t), "\na");
    EXPECT_EQ(CSVParser::replaceInvalidChar("{(x)}[y]\n"), "xy");
}

}  // namespace
