// The service XML replies (channel switches, cross-promotion, ad configuration, exchange, update)
// through their own readers on a worker-sized stack. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ad/ADConfig.h"
#include "services/Exchange.h"
#include "channel/MMChnl.h"
#include "services/Update.h"
#include "services/XYXConfig.h"
#include "tests/fuzz/on_worker_stack.h"
#include "tests/fuzz/reader_counts.h"

// Hands the bytes after the first to one of five readers and drops whatever it returns, so a run
// checks that parsing copes with the text, not what it yields. The channel, the configuration and
// the field map are built anew inside their cases, so they carry nothing from one input to the
// next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no reader to pick, and size - 1 would wrap.
    if (size == 0) return 0;
    // Byte 7 gives 7 % 5 = 2, the ad configuration.
    const int reader = data[0] % 5;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzsupport::count(reader, 5);
    fuzzsupport::onWorkerStack([&] {
        switch (reader) {
            case 0: {
                zelto::MMChnlLocal channel;
                channel.initParam(text);
                break;
            }
            case 1: {
                zelto::XYXConfig config;
                config.loadData(text);
                break;
            }
            case 2:
                zelto::ad::ADConfig::createFromXml(text);
                break;
            case 3:
                zelto::exchange::parseReply(text);
                break;
            default: {
                std::unordered_map<std::string, std::string> fields;
                zelto::Update::readReply(text, fields);
                break;
            }
        }
    });
    return 0;
}
