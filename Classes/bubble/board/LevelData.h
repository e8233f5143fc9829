// Level records of the bubble shooter: one board cell, one level, and the table of level modes
// read from "UI_Layout/levelHeaders.json".
#pragma once
#include <string>
#include <utility>
#include <vector>

struct Ball_Data {
    int type = 100;   // empty
    int attribute = 0;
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
