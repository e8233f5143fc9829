// The level builder over small level files with a scripted random queue (colour draws, shuffle,
// shots, target, parity, offsets, broken files) and the level-mode table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "Classes/bubble/board/Algorithm.h"
#include "platform/android/log.h"
#include "platform/random.h"
#include "tests/Classes/bubble/bubble_fixture.h"

namespace {

using bubbletest::Bubble;

std::string fixture(const std::string& name) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/fixtures/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Level : public Bubble {
protected:
    // Installs a fixture as the file of `level` and loads it into the player data.
    Normal_Data build(const std::string& name, int level) {
        char path[64];
        std::snprintf(path, sizeof path, "LevelData/Level_%03d.csv", level);
        device.assets.write(path, fixture("LevelData/" + name));
        BubbleDataManager::getInstance()->Readm_propslist(level);
        return Algorithm::GetGameData(level);
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Bubble::TearDown();
    }
};

std::vector<int> types(const Normal_Data& d) {
    std::vector<int> out;
    for (const auto& c : d.cells) out.push_back(c.type);
    return out;
}

std::map<int, int> histogram(const std::vector<int>& v) {
    std::map<int, int> h;
    for (int t : v) ++h[t];
    return h;
}

TEST_F(Level, ColoursKeepTheirPlacesOnlyOnTheFixedLevels) {
    // The file's plain colours are 0 0 1 1 2 (then lava and a bat bubble).
    for (int level : {2, 11, 20, 34}) {
        platform::testing::scriptRandom({1});   // the bat bubble draws 1 % 3
        const Normal_Data d = build("plain.csv", level);
        EXPECT_EQ(types(d), (std::vector<int>{0, 0, 1, 1, 2, 5, 1})) << level;
        EXPECT_EQ(d.cells.back().attribute, 2);
        EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0) << level;
    }
    for (int level : {3, 35}) {
        // Bat draw 2, then the shuffle of six colours: i = 1..5 swaps with rand() % (i + 1).
        platform::testing::scriptRandom({2, 0, 0, 0, 0, 0});
        const Normal_Data d = build("plain.csv", level);
        // Colours 0 0 1 1 2 2, each step swapping element i with the first: 2 0 0 1 1 2.
        const std::vector<int> got = types(d);
        EXPECT_EQ(got, (std::vector<int>{2, 0, 0, 1, 1, 5, 2})) << level;
        EXPECT_EQ(histogram(got), (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}, {5, 1}})) << level;
        EXPECT_EQ(d.cells.back().attribute, 2);   // the bat stays with its cell
        EXPECT_EQ(d.cells[5].column, 5);           // lava keeps its place
    }
}

TEST_F(Level, ShotsTargetParityAndOffsets) {
    platform::testing::scriptRandom({0});
    Normal_Data d = build("plain.csv", 27);
    EXPECT_EQ(d.shots, 9);
    EXPECT_EQ(d.target, 6);
    EXPECT_EQ(BubbleDataManager::getInstance()->getbubbleposPY(), 1);
    EXPECT_EQ(BubbleDataManager::getInstance()->getColourCount(), 3);
    platform::testing::scriptRandom({0});
    EXPECT_EQ(build("plain.csv", 26).shots, 14);

    // Mode 2, shots 13, columnOffset 2, rowOffset 3.
    d = build("offset.csv", 40);
    EXPECT_EQ(d.shots, 13);
    EXPECT_EQ(d.target, 1);
    EXPECT_EQ(d.mode, 2);
    EXPECT_EQ(BubbleDataManager::getInstance()->getLevelMode(), 2);
    EXPECT_EQ(BubbleDataManager::getInstance()->getbubbleposPY(), 0);
    ASSERT_EQ(d.cells.size(), 2u);
    EXPECT_EQ(d.cells[0].column, 2);
    EXPECT_EQ(d.cells[0].row, 2);
    EXPECT_EQ(d.cells[1].type, 53);
    EXPECT_EQ(d.cells[1].column, 4);
    EXPECT_EQ(d.cells[1].row, 4);

    // columnOffset 0: rows stay as written whatever the row offset; parity from rowOffset 2.
    d = build("nooffset.csv", 2);
    ASSERT_EQ(d.cells.size(), 1u);
    EXPECT_EQ(d.cells[0].column, 4);
    EXPECT_EQ(d.cells[0].row, 5);
    EXPECT_EQ(BubbleDataManager::getInstance()->getbubbleposPY(), 1);
}

TEST_F(Level, BrokenFilesAreRefused) {
    for (const char* name : {"short-header.csv", "two-lines.csv", "no-colours.csv", "far-offsets.csv"}) {
        gbtest::LogCapture log;
        const Normal_Data d = build(name, 5);
        bool reported = false;
        for (const auto& line : log.lines())
            reported = reported || (line.priority == android::LOG_ERROR && line.text.find("broken level file") != std::string::npos);
        EXPECT_TRUE(reported) << name;
        EXPECT_EQ(d.colourCount, 0) << name;
        EXPECT_TRUE(d.cells.empty()) << name;
    }
    BubbleDataManager::getInstance()->Readm_propslist(999);   // no such file
    EXPECT_EQ(Algorithm::GetGameData(999).colourCount, 0);
}

TEST_F(Level, CellsFarOffAnyBoardAreSkipped) {
    // Columns and rows near the ends of int would overflow the offset subtraction.
    gbtest::LogCapture log;
    const Normal_Data d = build("far-cells.csv", 5);
    ASSERT_EQ(d.cells.size(), 1u);
    EXPECT_EQ(d.cells[0].type, 2);
    EXPECT_EQ(d.cells[0].column, 3);   // 4 - the column offset 1
    EXPECT_TRUE(log.contains("cell -2147483648, 0 skipped"));
}

TEST_F(Level, LevelModesFromTheHeadersFile) {
    LevelHeaders* h = LevelHeaders::createInstance();
    device.assets.write("UI_Layout/levelHeaders.json", fixture("UI_Layout/levelHeaders.json"));
    h->readJson();
    std::vector<std::pair<int, int>> got;
    for (const auto& l : h->levels) got.emplace_back(l.id, l.mode);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {7, 2}, {9, 3}, {10, 1}}));
    for (const char* text : {"", "[1,2]", "{\"levelHeaders\": 3}", "{\"other\": []}", "{broken"}) {
        h->readJsonText(text);
        EXPECT_EQ(h->levels.size(), 4u) << text;
    }
    // Every visit of the start screen reads the file again: the list is replaced, not appended.
    h->readJson();
    EXPECT_EQ(h->levels.size(), 4u);
    LevelHeaders::deleteInstance();
}

}  // namespace
