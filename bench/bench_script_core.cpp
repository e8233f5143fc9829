// The core script module's channel-switch read: qn.JMMChnlManager.getMMChnl().getM_mmchnlValues()
// for a set of 40 keys, from a script loop (a copy of the set, its script object, the map as a
// script object), the copies released at the end of each batch as a frame would.
//
// BM_ChannelValues  us_per_call: one call of the expression (goal < 100 us).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "channel/MMChnlManager.h"
#include "platform/engine/Ref.h"
#include "platform/script/ScriptHost.h"
#include "script/jsb_core.h"

namespace {

constexpr int kBatch = 100;

engine::script::ScriptHost* startHost() {
    static engine::script::ScriptHost* host = [] {
        // The set in effect: 40 keys, already loaded.
        auto set = std::make_shared<zelto::MMChnlLocal>();
        std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><response>";
        for (int i = 0; i < 40; ++i) {
            const std::string key = "key" + std::to_string(i);
            doc += "<" + key + ">value-" + std::to_string(i * 37) + "</" + key + ">";
        }
        doc += "</response>";
        set->initParam(doc);
        set->inited = true;
        zelto::MMChnlManager::getInstance()->local = set;

        engine::script::ScriptHost* s = engine::script::ScriptHost::getInstance();
        s->addRegisterCallback(register_all_jsbCore);
        s->start();
        s->evalString("function channelValues(n) {"
                      "  var keys = 0;"
                      "  for (var i = 0; i < n; ++i) keys += Object.keys(qn.JMMChnlManager.getMMChnl().getM_mmchnlValues()).length;"
                      "  return keys; }");
        return s;
    }();
    return host;
}

void BM_ChannelValues(benchmark::State& state) {
    engine::script::ScriptHost* host = startHost();
    long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool ok = host->evalString("channelValues(" + std::to_string(kBatch) + ")");
        engine::AutoreleasePool::getInstance()->drain();
        if (!ok) {
            state.SkipWithError("the script failed");
            break;
        }
        calls += kBatch;
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    state.counters["us_per_call"] = calls > 0 ? spent.count() / calls : 0;
}
BENCHMARK(BM_ChannelValues);

}  // namespace
