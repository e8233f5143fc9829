// The game box's other packaged tables, each under the name the game reads it by: the prize
// wheel's sectors through the record's boot step (then the wheel's stop for every draw it makes),
// and the second 8x8 puzzle's deal table (then a draw for a range of scores, which must name a
// piece kind). The first byte picks the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/OneZeroConfig.h"
#include "tests/fuzz/asset_folder.h"
#include "tests/fuzz/reader_counts.h"

namespace {
const char* const kFiles[] = {"config/turnrond.csv", OneZeroConfig::kPath};
constexpr int kReaders = sizeof kFiles / sizeof kFiles[0];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::AssetFolder assets("assets/plim", {kFiles[0], kFiles[1]});
    if (size == 0) return 0;
    const int reader = data[0] % kReaders;
    fuzzsupport::count(reader, kReaders);
    assets.write(kFiles[reader], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (reader == 0) {
        GameData::getInstance()->configInit();
        for (int r = 0; r < 100; ++r) PayScene::wheelStopOf(r);   // the spin draws rand() % 100
    } else {
        OneZeroConfig* deal = OneZeroConfig::getInstance();
        deal->initConfig();
        for (int score = -1; score < 4000; score += 97)
            if (const int kind = deal->getIndexByScore(score); kind < 0 || kind >= OneZeroConfig::kKinds) std::abort();
    }
    assets.restore(kFiles[reader]);
    return 0;
}
