// The timed tap game's packaged tables and the pattern files, each under the name the game reads
// it by and through the code that reads it at boot: its three tables and its recolouring patterns
// (then the game's own configuration step, whose accepted board must fit the saved game's cells,
// and the deal's reads of what it accepted), and a guide's pattern file (then the first pattern
// for the guides' board sizes). The first byte picks the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "tests/fuzz/asset_folder.h"
#include "tests/fuzz/reader_counts.h"

namespace {

const char* const kFiles[] = {"config/fillup_basic.csv", "config/fillup_property.csv", "config/fillup_score.csv",
                              "config/reset.txt", "config/xialuo/chess.txt"};
constexpr int kReaders = sizeof kFiles / sizeof kFiles[0];
constexpr int kGuidePattern = 4;

// The timed game without its scene: only its configuration step runs.
struct ConfigOnly : FillUpManage {};

void timedGame() {
    auto* game = new ConfigOnly;
    if (game->readConfig()) {
        // What the board, the deal and the saved game rely on once the tables are accepted.
        const long long cells = static_cast<long long>(game->columns()) * game->rows();
        if (game->columns() < 1 || game->rows() < 1 || cells > FillUpManage::kMaxCells) std::abort();
        for (int pattern = 1; pattern <= 4; ++pattern)
            for (int c = 0; c < game->columns(); ++c)
                for (int r = 0; r < game->rows(); ++r) game->getResetId(c, r, pattern);
        for (int stage = 0; stage < FillUpManage::kStages; ++stage) game->drawOf(stage);
        for (int size = 0; size <= FillUpManage::kScoreSizeMax; ++size) game->pointsFor(size);
    }
    game->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::AssetFolder assets("assets/plim", {kFiles[0], kFiles[1], kFiles[2], kFiles[3], kFiles[4]});
    if (size == 0) return 0;
    const int reader = data[0] % kReaders;
    fuzzsupport::count(reader, kReaders);
    assets.write(kFiles[reader], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    GameData::getInstance()->configInit();
    if (reader == kGuidePattern) {
        for (int cells : {64, 81, 100, 200})
            if (boardkit::readPattern(kFiles[reader], cells).size() != static_cast<std::size_t>(cells)) std::abort();
    } else {
        timedGame();
    }
    assets.restore(kFiles[reader]);
    return 0;
}
