// The second 8x8 puzzle's deal table, "config/onezero/1010_config.csv": score bands, each with a
// weight per piece kind, and the weighted draw of a kind for a score. Rows alternate: an even row's
// packed list gives a band's upper limit (its second number), the odd row after it the band's
// weights. Process-wide, read on the main thread once the manager first needs it.
#pragma once
#include <string>
#include <vector>

class OneZeroConfig {
public:
    static constexpr const char* kPath = "config/onezero/1010_config.csv";
    static constexpr int kKinds = 26;      // entries of the manager's kind table
    static constexpr int kMaxBands = 64;   // more rows than any table needs: the file is refused

    static OneZeroConfig* getInstance();

    // Reads the file; a malformed one (a short row, a short limit list, a weights list longer
    // than the kind table or with a negative weight, too many bands) is logged and leaves both
    // tables empty, so every draw gives kind 0.
    void initConfig();
    // The same from the rows' packed second fields, in file order; false when refused.
    bool initData(const std::vector<std::string>& packed);
    // A kind for the score: the first band whose limit is not below it (the last list above every
    // limit), then the first kind whose running weight sum exceeds rand() mod the band's total,
    // so a kind of weight 0 never comes. A band without weight gives kind 0 without a draw.
    int getIndexByScore(int score) const;

    bool empty() const { return bandLimits.empty() && bandWeights.empty(); }
    const std::vector<int>& limits() const { return bandLimits; }
    const std::vector<std::vector<int>>& weights() const { return bandWeights; }
    void clear();

private:
    OneZeroConfig() = default;
    std::vector<int> bandLimits;
    std::vector<std::vector<int>> bandWeights;
};
