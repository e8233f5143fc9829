// The two CSV readers over small tables: line and field splitting, quotes, the names line, the
// dropped last column, CRLF and byte-order-mark files, and out-of-range lookups.
#include <gtest/gtest.h>

#include "Classes/bubble/data/CSVTable.h"
#include "tests/Classes/bubble/bubble_fixture.h"

namespace {

using bubbletest::Bubble;
using Fields = std::vector<std::string>;

class Csv : public Bubble {};

TEST_F(Csv, FieldSplittingFollowsTheQuoteRules) {
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"a,b,", {"a", "b", ""}},
        {",a", {"", "a"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"ab\"cd,e", {"abcd", "e"}},
        {"a\"\"b,c", {"a\"\"b", "c"}},   // a doubled quote outside quotes stays two
        {"\"open,end", {"open,end"}},    // the line ends inside the quotes
    };
    for (const auto& c : cases) {
        Fields out;
        CCSVParse::getInstance()->split(out, c.line);
        EXPECT_EQ(out, c.fields) << c.line;
    }
}

TEST_F(Csv, TablesPairFieldsWithTheNamesLine) {
    device.assets.write("t.csv", "title\nid,name\n1,a\n\n2,b\n");
    const CSVTable full = CCSVParse::getInstance()->parserCsvFile("t.csv");
    EXPECT_EQ(full, (CSVTable{{{"id", "1"}, {"name", "a"}}, {{"id", "2"}, {"name", "b"}}}));
    const CSVTable cut = CsvParser::getInstance()->parserCsvFile("t.csv");
    EXPECT_EQ(cut, (CSVTable{{{"id", "1"}}, {{"id", "2"}}}));

    // CRLF lines and a byte-order mark: no "\r" in the last field, no mark in the first name.
    device.assets.write("crlf.csv", "\xEF\xBB\xBFtitle\r\nid,file\r\n0,x.mp3\r\n1,y.mp3\r\n");
    EXPECT_EQ(CCSVParse::getInstance()->parserCsvFile("crlf.csv"),
              (CSVTable{{{"id", "0"}, {"file", "x.mp3"}}, {{"id", "1"}, {"file", "y.mp3"}}}));
    ASSERT_TRUE(CCSVParse::getInstance()->openFile("crlf.csv"));
    EXPECT_STREQ(CCSVParse::getInstance()->getData(0, 0), "title");
    EXPECT_EQ(CsvParser::getInstance()->parserCsvFile("crlf.csv"), (CSVTable{{{"id", "0"}}, {{"id", "1"}}}));

    // A short line reads its missing fields as empty, never past its end.
    device.assets.write("short.csv", "t\nid,name,kind\n1\n");
    EXPECT_EQ(CCSVParse::getInstance()->parserCsvFile("short.csv"), (CSVTable{{{"id", "1"}, {"name", ""}, {"kind", ""}}}));
}

TEST_F(Csv, ATablesSizeFollowsItsFilesSize) {
    // One wide line among many short ones: rows are not padded to the widest.
    const int wide = 3000, rows = 3000;
    std::string file = "t\nid,name\n0" + std::string(wide, ',') + "\n";
    for (int i = 0; i < rows; ++i) file += "1\n";
    device.assets.write("wide.csv", file);
    for (int dropLast = 0; dropLast < 2; ++dropLast) {
        const CSVTable table = dropLast ? CsvParser::getInstance()->parserCsvFile("wide.csv")
                                        : CCSVParse::getInstance()->parserCsvFile("wide.csv");
        ASSERT_EQ(table.size(), static_cast<size_t>(rows + 1));
        size_t cells = 0;
        for (const CSVRow& row : table) cells += row.size();
        EXPECT_LE(cells, static_cast<size_t>(wide + 1 + rows)) << dropLast;
        EXPECT_EQ(table[1], (CSVRow{{"id", "1"}})) << dropLast;
        // The first row still carries every name (the level files read their header there).
        EXPECT_EQ(table[0][1], (std::pair<std::string, std::string>{"name", ""})) << dropLast;
    }
}

TEST_F(Csv, MissingFilesAndIndexesGiveEmptyAnswers) {
    CCSVParse* r = CCSVParse::getInstance();
    EXPECT_FALSE(r->openFile("nothing.csv"));
    EXPECT_EQ(r->findColsData(0, "a"), -1);
    EXPECT_TRUE(r->parserCsvFile("nothing.csv").empty());
    device.assets.write("one.csv", "only a title\n");
    EXPECT_TRUE(r->parserCsvFile("one.csv").empty());
    device.assets.write("one-column.csv", "t\nid\n1\n");
    EXPECT_TRUE(CsvParser::getInstance()->parserCsvFile("one-column.csv").at(0).empty());

    device.assets.write("t.csv", "title\nid,name\n1,a\n2\n");
    ASSERT_TRUE(r->openFile("t.csv"));
    EXPECT_STREQ(r->getData(0, 99), "");
    EXPECT_STREQ(r->getData(99, 0), "");
    EXPECT_EQ(r->width(), 2);
    EXPECT_EQ(r->findColsData(0, "2"), 3);
    EXPECT_EQ(r->findColsData(1, ""), 0);   // the one-field title line compares as empty
    EXPECT_EQ(r->findColsData(1, "zz"), -1);
}

}  // namespace
