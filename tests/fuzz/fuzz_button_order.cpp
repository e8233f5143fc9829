// The lobby's button order, as the game server sends it: the reply goes through the splash's
// reader into the record, then the order is checked as the lobby places its five game buttons by
// it (at most one place per button key "1".."5").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "tests/fuzz/on_worker_stack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    GameData* record = GameData::getInstance();
    record->buttonOrder = {1, 2, 3, 4, 5};
    // The reply arrives on a worker; its reader runs on the main thread, whose stack is no larger.
    fuzzsupport::onWorkerStack([&] { kt::applyButtonOrder(body, 200); });
    if (record->buttonOrder.size() > 5) std::abort();
    return 0;
}
