// Integer adds for balances, counts and scores that hold at the int range's ends instead of
// wrapping: a value from a saved record or a long session may sit near the top.
#pragma once
#include <limits>

inline int saturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
