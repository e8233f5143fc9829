// The services' JSON replies (red packets, real-name check, ranking) through their own readers on
// a worker-sized stack. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/JsonUtil.h"
#include "channel/Cash.h"
#include "services/Certification.h"
#include "services/Rank.h"
#include "tests/fuzz/on_worker_stack.h"
#include "tests/fuzz/reader_counts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int reader = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzsupport::count(reader, 3);
    fuzzsupport::onWorkerStack([&] {
        switch (reader) {
            case 0: {
                bool ok = false;
                auto tree = zelto::JsonUtil::string2Json(text, &ok);
                if (ok) Cash::getInstance()->parse(std::move(tree));
                break;
            }
            case 1:
                zelto::Certification::parseData(text);
                break;
            default: {
                std::vector<zelto::rank::UserRankInfo> rows;
                zelto::rank::Rank::parseFriendsReply(text, rows);
                break;
            }
        }
    });
    return 0;
}
