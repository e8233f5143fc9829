// The game and pay servers' replies through the readers of the game-server calls: the score
// submission's result code, the share record, the exchange record and the free-get record, all
// read by tag search. The first byte picks the reader. A field read must be a piece of the reply.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/rank/CallHelper.h"
#include "Classes/rank/RankScene.h"
#include "tests/fuzz/reader_counts.h"

namespace {

// A tag's text is cut from the reply: anything longer means it was not.
void piece(const std::string& field, const std::string& reply) {
    if (!field.empty() && reply.find(field) == std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int reader = data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzsupport::count(reader, 4);
    switch (reader) {
        case 0: {
            const std::string code = CallHelper::_getValue(text, "<resultCode>", "</resultCode>");
            piece(code, text);
            RankScene::scoreAccepted(code);
            break;
        }
        case 1: {
            const WXShareData d = CallHelper::readShare(text);
            for (const std::string* f : {&d.resultCode, &d.resultMsg, &d.url, &d.title, &d.content}) piece(*f, text);
            break;
        }
        case 2: {
            const ExchangeData d = CallHelper::readExchange(text);
            for (const std::string* f : {&d.resultCode, &d.resultMsg, &d.content, &d.state}) piece(*f, text);
            break;
        }
        default: {
            const FreeGetData d = CallHelper::readFreeGet(text);
            piece(d.segment, text);
            piece(d.msg, text);
            if (d.state != "-1") piece(d.state, text);
            break;
        }
    }
    return 0;
}
