// The red-packet intervals the board games share: the countdown restarts with the entry at the
// saved index (0..6; indexes outside are held to the table).
#pragma once

namespace fall {

inline int hongbaoIntervalAt(int index) {
    static const int kIntervals[7] = {180, 300, 480, 900, 1200, 1800, 1800};
    if (index < 0) index = 0;
    if (index > 6) index = 6;
    return kIntervals[index];
}

}  // namespace fall
