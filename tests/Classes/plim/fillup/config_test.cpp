// The timed tap game's tables: the score table's repeated and missing sizes, the draw lists, lines
// ending in LF alone, the property rows the game refuses, and the shockwave's patterns.
#include "tests/Classes/plim/fillup/fillup_fixture.h"

namespace filluptest {
namespace {

// Checks how the timed tap game reads its config tables, by writing small ones to the test device
// and asking the game what it made of them. writeTables stores the files and reloads the config,
// so it runs before the game is created; play then deals this board through scripted random
// values. The board is drawn top row first and has two groups, the pairs at bottom left and top
// right.
const std::vector<std::string> kBoard = {"2345122", "5123451", "3451234", "1234512", "4512345",
                                         "2345123", "5123451", "3451234", "1134512"};

using FillUpTables = FillUp;

TEST_F(FillUpTables, ARepeatedSizeTakesTheLaterRowAndAMissingSizeScoresNothing) {
    writeTables(propertyTable(7, 9), stageTable(),
                "size,points\r\n-,-\r\n2,10\r\n4,40\r\n2,30\r\n");
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pointsFor(2), 30);
    EXPECT_EQ(g->pointsFor(3), 0);
    // The bottom left pair is a group of two, so at multiplier 1 it scores the later row's 30, not
    // 10.
    tapCell({0, 0});
    EXPECT_EQ(g->mScore, 30);
    const int before = g->mScore;
    g->addScore({{2, 2}, {3, 2}, {4, 2}}, 1.0f);
    EXPECT_EQ(g->mScore, before);
}

TEST_F(FillUpTables, TheFirstDrawComesFromTheFirstStagesList) {
    struct Case {
        const char* cell;
        int draw;
        int expected;
    } cases[] = {{"3 5 9", 2, 9}, {"3 5 9", 4, 5}, {"", 7, 0}};
    for (const Case& c : cases) {
        gbtest::endEarlierCaseScene();
        // Stages 1 and 2 hold the lists 4 and 6, so a 9 or a 5 must come from stage 0's list. Draw
        // 4 runs past its three entries and lands on index 4 % 3 = 1, the 5.
        writeTables(propertyTable(7, 9), stageTable(5, 5, 5, c.cell), scoreTable());
        FillUpManage* g = play(kBoard, c.draw);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->currentDraw(), c.expected) << "\"" << c.cell << "\"";
    }
}

// 0.25 closes its row right before a line feed, and 30 ends the score file with no line ending at
// all.
TEST_F(FillUpTables, LinesEndingInALineFeedAloneKeepTheirLastCell) {
    writeTables("columns,rows,seconds,-,-,colours,group\n-\n7,9,45,0,0,5,2\n",
                "stage\n-\n0,5,2,5.0,5,3 5 9,0,1.5,1,0.25\n1,5,3,5.0,5,4,0,1.5,1,0\n2,5,4,5.0,5,6,0,1.5,1,0\n",
                "size,points\n-\n2,20\n3,30");
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->fullTime(), 45);
    EXPECT_FLOAT_EQ(g->stageRow(0).stageExtra, 0.25f);
    EXPECT_EQ(g->pointsFor(2), 20);
    EXPECT_EQ(g->pointsFor(3), 30);
}

// Ten colours are too many because a saved cell holds 10 for a wand, so box and prop would share a
// value.
TEST_F(FillUpTables, PropertyRowsThatCannotBePlayedAreRefusedAtLoad) {
    struct Case {
        const char* what;
        std::string property;
        std::string basic;
    } cases[] = {
        {"14 x 13 cells overflow the saved 175", propertyTable(14, 13), stageTable()},
        // sides whose int product wraps to 0 or to a small positive count
        {"65536 x 65536 cells", propertyTable(65536, 65536), stageTable()},
        {"65537 x 65535 cells", propertyTable(65537, 65535), stageTable()},
        {"2147483647 x 2 cells", propertyTable(2147483647, 2), stageTable()},
        {"no columns", propertyTable(0, 9), stageTable()},
        {"one colour", propertyTable(7, 9, 60, 1), stageTable()},
        {"colours reaching the props' values", propertyTable(7, 9, 60, 10), stageTable()},
        {"no seconds", propertyTable(7, 9, 0), stageTable()},
        {"a stage filled by no clear", propertyTable(7, 9), stageTable(5, 0, 5)},
    };
    for (const Case& c : cases) {
        gbtest::endEarlierCaseScene();
        writeTables(c.property, c.basic, scoreTable());
        // The capture must exist before create runs, as the refusal is logged during that call.
        gbtest::LogCapture log;
        EXPECT_EQ(FillUpManage::create(), nullptr) << c.what;
        EXPECT_TRUE(log.contains("the game does not start")) << c.what;
    }
    // The host starts no game for it.
    enter(false);
    ASSERT_NE(host(), nullptr);
    EXPECT_EQ(host()->manage(), nullptr);
}

// K ends a pattern and line breaks are dropped, so pattern 1 is 12345123450. A cell reads index
// row x 7 + column: column 2 of row 1 reads index 9, a 5; column 3 reads index 10, the 0 that
// becomes 1; column 4 is past the end.
TEST_F(FillUpTables, PatternsRunRowByRowAndAShortPatternFillsWithColourOne) {
    writeTables(propertyTable(7, 9), stageTable(), scoreTable(), "1234512\n3450K\nK\n");
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    struct Case {
        int column, row, pattern, expected;
    } cases[] = {
        {0, 0, 1, 1}, {4, 0, 1, 5}, {6, 0, 1, 2},   // the bottom row first
        {0, 1, 1, 3}, {2, 1, 1, 5},                  // the next row continues the digits
        {3, 1, 1, 1},                                // a 0 is no colour
        {4, 1, 1, 1}, {6, 8, 1, 1},                  // past the pattern's end
        {0, 0, 2, 1}, {0, 0, 9, 1},                  // an empty and an unknown pattern
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->getResetId(c.column, c.row, c.pattern), c.expected) << c.column << "," << c.row << " #" << c.pattern;
}

}  // namespace
}  // namespace filluptest
