#!/usr/bin/env python3
"""Writes the bubble shooter's sample levels beyond the first three into assets/bubo/LevelData/,
one of each kind the game plays, and lists their modes in assets/bubo/UI_Layout/levelHeaders.json:

    python3 assets/bubo_levels.py

A level file is CSV: a first line the reader skips, the header (mode, shots, colour count, target,
the three star scores, column and row offset), one row the level builder does not read, then one
cell a line (kind, column, row, attribute). Kind codes: 0-4 plain colours, 5 lava, 50 boss cell,
51 board centre, 52 lightning, 53 animal cage, 54 black hole, 55 black, 56 cloud, 57 three-eye
monster, 58 bomb, 60 a colour carrying a bat, 61 add-three, 62 zombie, 63 gear, 64 a colour that
changes colour. Modes: 0 classic, 1 save the animals, 2 rotating board, 3 boss.

Each sample board is a few rows of one colour that hang from the top, so one shot into them pops
the lot and whatever special cells lie among them react; the play scripts in assets/ win the ones
they reach that way. A level whose lesson points at a board cell is deep enough for that cell. Levels 12 to 34 are left out on purpose: the map then shows the
notice of a level that cannot be played. The files are written every time (they are this script's
own); levelHeaders.json keeps the entries of the levels this script does not write.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.join(HERE, "bubo", "LevelData")
HEADERS = os.path.join(HERE, "bubo", "UI_Layout", "levelHeaders.json")

RED = 2
# A bat's colour and a changing colour are drawn below the level's colour count, so in a
# one-colour level they come out as colour 0: those boards are drawn in it.
FIRST = 0
MODE_NAMES = {0: "classic", 1: "save", 2: "wheel", 3: "hit"}


def rows(count, kind=RED, first=0):
    """Full rows (11 cells) and short rows (10) in turn, from row `first`: the row shape of a level
    whose row offset is even."""
    cells = []
    for r in range(first, first + count):
        width = 10 if r % 2 else 11
        cells += [(kind, c, r, 0) for c in range(width)]
    return cells


def put(cells, kind, column, row, attribute=0):
    """The cell at (column, row) becomes `kind`."""
    out = [c for c in cells if (c[1], c[2]) != (column, row)]
    out.append((kind, column, row, attribute))
    return out


def level(mode, shots, target, cells, colours=1, offsets=(0, 0)):
    return {"mode": mode, "shots": shots, "colours": colours, "target": target,
            "offsets": offsets, "cells": cells}


def samples():
    """The levels by number; their modes follow the map's table of level modes."""
    out = {}
    # 4: the rotating board, with the ghost's lesson: a centre with two rings of colour around it.
    centre = (5, 4)
    board = [(51, centre[0], centre[1], 0)]
    for r in range(centre[1] - 2, centre[1] + 3):
        width = 10 if r % 2 else 11
        for c in range(width):
            if abs(c - centre[0]) + abs(r - centre[1]) <= 3 and (c, r) != centre:
                board.append((RED, c, r, 0))
    out[4] = level(2, 20, 1, board)
    # 5: classic with the cells that clear around them: lightning, bomb, black hole, black, and
    # lava and add-three (the fireball is shown at this level).
    # The lesson points at cell (3, 20): the board is 21 rows deep, scrolled to its bottom.
    board = rows(21)
    for kind, column in ((52, 1), (58, 5), (54, 6), (55, 8), (5, 9)):
        board = put(board, kind, column, 20)
    board = put(board, 61, 4, 19)
    out[5] = level(0, 20, 6, board)
    # 6: the boss: two cage cells, which the boss mode turns into its shields.
    board = rows(4)
    board = put(board, 53, 3, 2)
    board = put(board, 53, 7, 2)
    out[6] = level(3, 20, 2, board)
    # 7: bats: colours that carry a bat.
    board = rows(4, FIRST)
    for column in (2, 5, 8):
        board = put(board, 60, column, 3)
    out[7] = level(0, 20, 6, board)
    # 8: clouds, the three-eye monster, a zombie and a colour that changes colour (the magic
    # booster is shown at this level).
    # The lesson points at cell (0, 16): 17 rows.
    board = rows(17, FIRST)
    for kind, column in ((56, 2), (57, 4), (62, 6), (64, 8)):
        board = put(board, kind, column, 16)
    out[8] = level(0, 20, 6, board)
    # 9: save the animal: one caged animal (a single cage cell) in the colour, and a gear.
    board = rows(4)
    board = put(board, 53, 5, 2)
    board = put(board, 63, 2, 1)
    out[9] = level(1, 20, 1, board)
    # 10: classic, few shots: lost unless the first shot goes home.
    out[10] = level(0, 3, 6, rows(4))
    # 11: classic, one shot into eight rows striped in two colours (the level keeps its file's
    # colours): no shot can clear it, so it is lost, and the revive offer's video brings five more.
    board = []
    for r in range(8):
        board += rows(1, RED if r % 2 else FIRST, r)
    out[11] = level(0, 1, 6, board, colours=2)
    # 35: the first level with potions.
    out[35] = level(0, 20, 6, rows(4))
    return out


def write_level(number, level):
    column_offset, row_offset = level["offsets"]
    lines = ["level",
             "%d,%d,%d,%d,1000,2000,3000,%d,%d" % (level["mode"], level["shots"], level["colours"],
                                                  level["target"], column_offset, row_offset),
             "0,0,0,0"]
    for kind, column, row, attribute in sorted(level["cells"], key=lambda c: (c[2], c[1])):
        lines.append("%d,%d,%d,%d" % (kind, column, row, attribute))
    path = os.path.join(LEVELS, "Level_%03d.csv" % number)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_headers(levels):
    try:
        with open(HEADERS) as f:
            entries = json.load(f).get("levelHeaders", [])
    except (OSError, ValueError):
        entries = []
    by_id = {e["id"]: e for e in entries if isinstance(e, dict) and "id" in e}
    for number, level in levels.items():
        by_id[number] = {"id": number, "levelHeader": {"gameData": MODE_NAMES[level["mode"]]}}
    with open(HEADERS, "w") as f:
        json.dump({"levelHeaders": [by_id[k] for k in sorted(by_id)]}, f, indent=0)
        f.write("\n")


def main():
    os.makedirs(LEVELS, exist_ok=True)
    levels = samples()
    for number, level in levels.items():
        write_level(number, level)
    write_headers(levels)


if __name__ == "__main__":
    main()
