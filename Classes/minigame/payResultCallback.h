// The mini-game box's pay-result handler, registered by the first kt::preLoad.
#pragma once
#include <map>

namespace zelto {
namespace pay {
class PayParams;
}
}  // namespace zelto

// Diamonds granted by each diamond pay id (the shop's 60 / 120 / 220 / 400 packs).
const std::map<int, int>& payGoodsDiamonds();
void payResultCallback(const zelto::pay::PayParams& params);
// Registers the handler once per process.
void registerPayResultCallback();
