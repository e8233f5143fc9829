// The ranking board reply, as the board server sends it, through the ranking client's reader on a
// worker-sized stack: tiers, the period mark, the player's row and the list. The input's length
// picks the board. Avatars named by a reply go to a transport that answers every request with a
// failure, so no input reaches the network; their answers are let go after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/rank/NetWork.h"
#include "Classes/rank/RankScene.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/network/HttpClient.h"
#include "tests/fuzz/on_worker_stack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool offline = [] {
        engine::network::HttpClient::getInstance()->setTransport([](const engine::network::TransportRequest&) {
            engine::network::TransportResult none;
            none.error = "offline";
            return none;
        });
        return true;
    }();
    (void)offline;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int type = rankboard::kFirst + static_cast<int>(size % rankboard::kCount);
    fuzzsupport::onWorkerStack([&] { NetWork::getInstance()->parseRankData(text, type); });
    engine::Director::getInstance()->getScheduler()->update(0);
    return 0;
}
