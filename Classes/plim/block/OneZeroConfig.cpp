/*
 * Turns the deal table into two parallel lists, band limits and band weights, and draws piece
 * kinds from them. initConfig() collects the second field of each row and hands the lot to
 * initData(), which checks everything in local lists before storing it. getIndexByScore() reads
 * the stored lists, so a draw made before loading, or after a refusal, gives kind 0.
 */
#include "Classes/plim/block/OneZeroConfig.h"

#include <cstdint>

#include "Classes/CSVParser.h"
#include "platform/engine/Log.h"
#include "platform/random.h"

OneZeroConfig* OneZeroConfig::getInstance() {
    static OneZeroConfig instance;
    return &instance;
}

void OneZeroConfig::clear() {
    bandLimits.clear();
    bandWeights.clear();
}

void OneZeroConfig::initConfig() {
    CSVParser table(kPath);
    std::vector<std::string> packed;
    for (int row = 0; const std::vector<std::string>* fields = table[row]; ++row) {
        if (fields->size() < 2) {
            engine::log("OneZeroConfig: %s row %d has %zu field(s); the table is not used", kPath, row, fields->size());
            clear();
            return;
        }
        packed.push_back((*fields)[1]);
    }
    if (packed.empty()) engine::log("OneZeroConfig: %s holds no rows", kPath);
    initData(packed);
}

bool OneZeroConfig::initData(const std::vector<std::string>& packed) {
    clear();
    // Two rows make a band, so 128 rows are the most accepted.
    if (packed.size() > 2u * kMaxBands) {
        engine::log("OneZeroConfig: %zu rows, more than %d bands; the table is not used", packed.size(), kMaxBands);
        return false;
    }
    std::vector<int> limits;
    std::vector<std::vector<int>> weights;
    for (std::size_t row = 0; row < packed.size(); ++row) {
        std::vector<int> numbers = CSVParser::getIntArrayByString(packed[row], ',');
        if (row % 2 == 0) {
            if (numbers.size() < 2) {
                engine::log("OneZeroConfig: limit row %zu has %zu number(s); the table is not used", row, numbers.size());
                return false;
            }
            limits.push_back(numbers[1]);
            continue;
        }
        if (numbers.size() > static_cast<std::size_t>(kKinds)) {
            engine::log("OneZeroConfig: weights row %zu has %zu weights for %d kinds; the table is not used", row,
                        numbers.size(), kKinds);
            return false;
        }
        for (int w : numbers) {
            if (w < 0) {
                engine::log("OneZeroConfig: weights row %zu has a negative weight; the table is not used", row);
                return false;
            }
        }
        weights.push_back(std::move(numbers));
    }
    // Stored only once every row has passed; with the clear() above, a refusal halfway leaves both
    // lists empty.
    bandLimits = std::move(limits);
    bandWeights = std::move(weights);
    return true;
}

int OneZeroConfig::getIndexByScore(int score) const {
    // With limits 1000 and 5000, a score of 1000 stays in band 0, 1001 falls in band 1, and 9000
    // runs past the end and is brought back to band 1.
    if (bandWeights.empty()) return 0;
    std::size_t band = 0;
    while (band < bandLimits.size() && bandLimits[band] < score) ++band;
    if (band >= bandWeights.size()) band = bandWeights.size() - 1;
    const std::vector<int>& w = bandWeights[band];
    std::int64_t total = 0;
    for (int x : w) total += x;
    if (total <= 0) return 0;
    // Weights 2, 0, 3 total 5: a remainder of 1 gives kind 0, while 2 passes over kind 1 and gives
    // kind 2.
    const std::int64_t r = platform::random::next() % total;
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        sum += w[k];
        if (sum > r) return static_cast<int>(k);
    }
    return 0;
}
