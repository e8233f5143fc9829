// Level records of the bubble shooter: one board cell, one level, and the table of level modes
// read from "UI_Layout/levelHeaders.json".
#pragma once
#include <string>
#include <utility>
#include <vector>

// The kind codes of board cells: level files, level cells (Ball_Data::type) and bubble nodes
// (Bubble::m_type) store the same ints.
namespace BubbleKind {
enum : int {
    Blue = 0,
    Green = 1,
    Red = 2,
    Yellow = 3,
    Violet = 4,
    LastColour = Violet,   // 0..LastColour are the plain colours
    Lava = 5,
    Rainbow = 6,    // booster shot
    Fireball = 7,   // booster shot
    Magic = 8,      // booster shot
    Anchor = 49,    // invisible: the ceiling anchors of row -1 that hold the board up
    Boss = 50,      // invisible: a shield cell of a boss level
    Centre = 51,    // invisible: the pivot of the rotating board
    Lightning = 52,
    Cage = 53,      // invisible: connected cage cells form a trapped animal
    BlackHole = 54,
    Black = 55,
    Cloud = 56,     // level-file code: a random plain colour under a cloud
    ThreeEye = 57,  // the three-eye monster
    Bomb = 58,
    Bat = 60,       // level-file code: a random plain colour carrying a bat
    AddThree = 61,
    Zombie = 62,
    Gear = 63,
    Changing = 64,  // level-file code: a random plain colour that changes colour
    Empty = 100,    // a default-constructed level cell
};
}  // namespace BubbleKind

// A level's mode, from the level headers (Normal_Data::mode, BubbleDataManager::levelMode).
namespace LevelMode {
enum : int {
    Classic = 0,   // clear the target count
    Save = 1,      // free the trapped animals
    Wheel = 2,     // the rotating board
    Hit = 3,       // the boss with shields
};
}  // namespace LevelMode

// What a bubble carries besides its colour (Ball_Data::attribute, Bubble::attribute()): the level
// file's bat and changing kinds become a plain colour with one of these.
namespace BubbleAttribute {
enum : int {
    None = 0,
    Cloud = 1,      // a random colour under a cloud
    Bat = 2,        // the level file's bat
    Changing = 4,   // the level file's changing bubble (the sea horse)
};
}  // namespace BubbleAttribute

struct Ball_Data {
    int type = BubbleKind::Empty;
    int attribute = BubbleAttribute::None;
    int column = 0;
    int row = 0;

    Ball_Data() = default;
    Ball_Data(int type_, int attribute_, int column_, int row_)
        : type(type_), attribute(attribute_), column(column_), row(row_) {}
    void swap(Ball_Data& o) {
        std::swap(type, o.type);
        std::swap(attribute, o.attribute);
        std::swap(column, o.column);
        std::swap(row, o.row);
    }
};

struct Normal_Data {
    std::vector<Ball_Data> cells;
    int mode = 0;
    int shots = 10;
    int colourCount = 0;   // 0 also marks a level file that could not be read
    int target = 6;
    int starScore1 = 1000;
    int starScore2 = 2000;
    int starScore3 = 3000;
    int columnOffset = 0;
    int rowOffset = 0;

    Normal_Data() = default;
    Normal_Data(int mode_, int shots_, int colourCount_, int target_, int star1, int star2, int star3, int columnOffset_,
                int rowOffset_, std::vector<Ball_Data> cells_)
        : cells(std::move(cells_)), mode(mode_), shots(shots_), colourCount(colourCount_), target(target_),
          starScore1(star1), starScore2(star2), starScore3(star3), columnOffset(columnOffset_), rowOffset(rowOffset_) {}
    void swap(Normal_Data& o) {
        cells.swap(o.cells);
        std::swap(mode, o.mode);
        std::swap(shots, o.shots);
        std::swap(colourCount, o.colourCount);
        std::swap(target, o.target);
        std::swap(starScore1, o.starScore1);
        std::swap(starScore2, o.starScore2);
        std::swap(starScore3, o.starScore3);
        std::swap(columnOffset, o.columnOffset);
        std::swap(rowOffset, o.rowOffset);
    }
};

struct LevelData {
    int id = 0;
    int mode = 0;
};

class LevelHeaders {
public:
    static LevelHeaders* createInstance();
    static LevelHeaders* getInstance();
    static void deleteInstance();

    // Appends the entries of "UI_Layout/levelHeaders.json"; a missing or malformed file adds nothing.
    void readJson();
    // The same from a text, for the file's contents.
    void readJsonText(const std::string& text);

    std::vector<LevelData> levels;
};
