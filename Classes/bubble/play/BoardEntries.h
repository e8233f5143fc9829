// The board map's entries in key order as an array, kept from one change of the board to the
// next: several steps of a shot read every entry of the board, and reading an array costs a
// fraction of walking the tree each time. What the array points at are the map's own entries, so
// a value written into the map is read through it as well.
#pragma once
#include <vector>

#include "Classes/bubble/play/GameLayer.h"

// The entries of `board` in its order. Valid until an entry is added to or erased from any board
// map (NodePool.h counts them); brought up to date by the next call after that.
const std::vector<const BubbleMap::value_type*>& boardEntries(const BubbleMap& board);
