// Set-ups of the record's balances for tests, through its own operations: a balance is emptied by
// spending it and filled by a credit, as the games do.
#pragma once
#include "Classes/minigame/GameData.h"

namespace recordsetup {

inline void setDiamonds(GameData* data, int amount) {
    data->trySpendDiamonds(data->diamonds());
    data->creditDiamonds(amount);
}

inline void setProps(GameData* data, int index, int amount) {
    while (data->trySpendProp(index)) {
    }
    data->creditProps(index, amount);
}

}  // namespace recordsetup
