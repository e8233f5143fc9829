// The game box's record as its file holds it: any block reads to balances, counts, days and
// red-packet countdowns in range; what is written from it reads back to the same block; the
// balance operations and the day roll-over on what was read never wrap. The first byte's low bit
// asks for the input as a whole block (cut or padded), since few inputs have a block's length.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Classes/minigame/GameData.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameData* record = GameData::getInstance();
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!bytes.empty() && (bytes[0] & 1)) bytes.resize(GameData::kBlockSize);
    if (!record->fromBlock(bytes)) {
        require(bytes.size() != GameData::kBlockSize);
        return 0;
    }
    require(record->diamonds() >= 0);
    for (int i = 0; i < GameData::kPropKinds; ++i) require(record->propCount(i) >= 0);
    require(record->hongbaoIndex >= 0 && record->hongbaoIndex <= 6);
    require(record->signCount() >= 0 && record->signCount() <= GameData::kSignCycle);
    require(record->signDay() >= 0);
    for (int left : {record->tetrisData.hongbaoTime, record->onezeroData.hongbaoTime, record->startData.hongbaoCountdown,
                     record->angleData.hongbaoTime, record->tetrisModelData.hongbaoTime})
        require(left >= 0 && left <= GameData::kLongestCountdown);

    const auto once = record->toBlock();
    require(record->fromBlock(std::vector<std::uint8_t>(once.begin(), once.end())));
    require(record->toBlock() == once);

    // The credits hold at the top; a spend never takes a balance below zero.
    const int before = record->diamonds();
    record->creditDiamonds(INT_MAX);
    require(record->diamonds() == INT_MAX);
    require(record->trySpendDiamonds(INT_MAX) && record->diamonds() == 0);
    require(!record->trySpendDiamonds(before + 1 > 0 ? before + 1 : 1));
    record->creditProps(3, INT_MAX);
    require(record->propCount(3) == INT_MAX);
    // A day from the far ends of the range against whatever sign-in was read.
    record->today = size % 2 ? INT_MIN : INT_MAX;
    record->rollOverDay();
    record->countLevelUp();
    require(record->levelUpsToday() >= 1);
    return 0;
}
