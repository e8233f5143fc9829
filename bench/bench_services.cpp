// Cost of reading the channel switches: one document into a set, and one downloaded reply from
// its Base64 cipher text to an accepted set.
#include <benchmark/benchmark.h>

#include <string>

#include "channel/MMChnl.h"
#include "core/AESUtil.h"
#include "platform/android/log.h"

namespace {

// A channel document of n keys, padded with a long value until it is at least minBytes long.
std::string document(int keys, size_t minBytes = 0) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><response>";
    const char* typed[] = {"mm", "tavo", "more", "gift", "audit", "headline", "bonus", "activity", "wxshare",
                           "timestamp", "timesegment", "giftSequence", "adSequence", "giftDelay", "freeBtn",
                           "lottery", "wxpay", "wxred", "ad", "apiGet", "apiResp"};
    for (int i = 0; i < keys; ++i) {
        const std::string key = i < 21 ? typed[i] : "extra" + std::to_string(i);
        doc += "<" + key + "> " + std::to_string(i * 7) + " </" + key + ">";
    }
    std::string tail = "</response>";
    if (doc.size() + tail.size() < minBytes) {
        const size_t pad = minBytes - doc.size() - tail.size() - std::string("<notes></notes>").size();
        doc += "<notes>" + std::string(pad, 'n') + "</notes>";
    }
    return doc + tail;
}

void quiet() { android::setStderrLevel(android::LOG_FATAL + 1); }

void BM_InitParam40Keys(benchmark::State& state) {
    quiet();
    const std::string doc = document(40);
    for (auto _ : state) {
        zelto::MMChnl set;
        benchmark::DoNotOptimize(set.initParam(doc));
    }
}
BENCHMARK(BM_InitParam40Keys)->Unit(benchmark::kMicrosecond);

void BM_DecryptAndParse4KiBReply(benchmark::State& state) {
    quiet();
    std::string reply;
    // The Base64 cipher text of a document of about 3 KiB is the 4 KiB the service sends.
    AESUtil::getInstance()->cbc_encryp(document(40, 3060), reply);
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
    for (auto _ : state) {
        std::string plain;
        AESUtil::getInstance()->cbc_decrypt(reply, plain);
        zelto::MMChnl set;
        if (!set.initParam(plain)) state.SkipWithError("the reply did not parse");
    }
}
BENCHMARK(BM_DecryptAndParse4KiBReply)->Unit(benchmark::kMicrosecond);

}  // namespace
