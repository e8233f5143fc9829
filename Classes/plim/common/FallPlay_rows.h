// The row steps of the falling-block games (declared in FallPlay.h): the column tops, the level-up
// outline's cells, removing a block, the praise for two or more rows and the clearing of full rows
// with the fall of the blocks above. The board is the game's board_ (a FallBoard); its block
// sprites carry tag column * Rows + row.
#pragma once
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/common/FallBoard.h"
#include "Classes/plim/common/FallPlay.h"
#include "platform/engine/Actions.h"

namespace fall {

template <class Game, int Columns, int Rows, int CellPx, class Search>
std::map<int, int> FallPlay<Game, Columns, Rows, CellPx, Search>::getTopHeight() {
    // A column reported with a negative top keeps its earlier entry in columnTops, though the
    // returned map still carries the negative value.
    std::map<int, int> tops = game().board_.topHeights();
    for (const auto& t : tops)
        if (t.second >= 0) columnTops[t.first] = t.second;
    return tops;
}

// Works like getTopHeight but leaves columnTops alone: columns with a negative top are dropped, so
// the result can hold fewer than Columns cells.
template <class Game, int Columns, int Rows, int CellPx, class Search>
std::vector<typename FallPlay<Game, Columns, Rows, CellPx, Search>::Cell> FallPlay<Game, Columns, Rows, CellPx, Search>::getLevelUpBox()
    const {
    std::vector<Cell> out;
    for (const auto& t : game().board_.topHeights())
        if (t.second >= 0) out.emplace_back(t.first, t.second);
    return out;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::removeBox(const Cell& cell) {
    // Board and sprite go together, because later lookups find the sprite by its cell: with 20
    // rows, column 3, row 4 is tag 64.
    game().board_.set(cell.first, cell.second, 0);
    game().chessNode->removeChildByTag(cell.first * Rows + cell.second);
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::playPraise(int lines) {
    const bool z = GameData::getInstance()->languageMode == kLanguageChinese;
    if (lines == 2) {
        game().spriteShow("zan.png");
        ktMusic::playEffect(z ? "video/zan_Z.mp3" : "video/zan.mp3", false);
    } else if (lines >= 3) {
        game().spriteShow("great.png");
        ktMusic::playEffect(z ? "video/great_Z.mp3" : "video/great.mp3", false);
    }
}

// Queues one timed sequence and returns at once with the number of occupied cells found; the board
// still holds them at that point.
template <class Game, int Columns, int Rows, int CellPx, class Search>
int FallPlay<Game, Columns, Rows, CellPx, Search>::clearRows(const std::vector<int>& rows, float beforeFall, float fallSeconds) {
    Game& g = game();
    ktMusic::playEffect("video/eliminate.mp3", false);
    // Kept on the game because the fall step reads it later; another call before that fall would
    // replace it.
    g.rowDrops = FallBoard<Columns, Rows>::rowDrops(rows);
    const int lines = static_cast<int>(rows.size());
    std::vector<engine::FiniteTimeAction*> steps;
    int cells = 0;
    for (int r : rows) {
        // A row outside the board is skipped here but still counts in lines.
        if (r < 0 || r >= Rows) continue;
        for (int c = 0; c < Columns; ++c) {
            if (!g.board_.chess[c][r]) continue;
            ++cells;
            // The delay is per occupied cell, so the blocks vanish one by one: two full rows of
            // ten take 20 steps.
            steps.push_back(engine::DelayTime::create(kClearStep));
            steps.push_back(engine::CallFunc::create([this, c, r, lines] {
                // The colour must be read before removeBox writes 0 to the cell; stored colours
                // start at 1, hence the minus one.
                game().addParticle(c, r, game().board_.chessColor[c][r] - 1, lines);
                removeBox({c, r});
            }));
        }
    }
    steps.push_back(engine::DelayTime::create(beforeFall));
    steps.push_back(engine::CallFunc::create([this, fallSeconds] {
        Game& gm = game();
        for (const auto& m : gm.board_.dropRows(gm.rowDrops)) {
            engine::Node* block = gm.chessNode->getChildByTag(m.column * Rows + m.from);
            if (!block) continue;
            // The tag changes before the bounce ends, so lookups by cell match the already dropped
            // board while the sprite is still moving.
            block->setTag(m.column * Rows + m.to);
            block->runAction(engine::EaseBounceOut::create(engine::MoveTo::create(fallSeconds, gm.chessPos(m.column, m.to))));
        }
    }));
    g.runAction(engine::Sequence::create(steps));
    return cells;
}

}  // namespace fall
