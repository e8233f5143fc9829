// The script binding machinery against hand-written SpiderMonkey code, side by side in one run
// (batch by batch in the same loop, so that a busy machine slows both alike).
//
// BM_StaticCall     a script loop calling a bound static function (int, string) -> int, against
//                   the same loop calling a bare JSNative that converts by hand. ns_per_call:
//                   ours; vs_bare = our time / the bare native's (goal <= 2).
// BM_Callback       native code calling a kept script callback through the wrapper, against
//                   JS::Call on a rooted function. ns_per_call: ours; vs_call (goal <= 1.5).
// An iteration of these two is a batch of 1000 calls each way; the reported time is our batch's.
// BM_BindBound      binding a result that is already bound; new_per_call counts the C++
//                   allocations made per call (goal 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/script/ScriptHost.h"
#include "script/jsb_binding.h"

namespace {
std::atomic<long> g_news{0};
}  // namespace

// Counts C++ allocations (new and delete pair with malloc and free here).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace bench {

class BenchValue : public engine::Ref {};

struct BenchFacade {
    static int add(int a, const std::string& b) { return a + static_cast<int>(b.size()); }
    static std::function<void(int)> kept;
    static void keep(const std::function<void(int)>& cb) { kept = cb; }
};
std::function<void(int)> BenchFacade::kept;

}  // namespace bench

JSB_DEFINE_CLASS_VARIABLES(BenchFacade);
JSB_DEFINE_CLASS_VARIABLES(BenchValue);

namespace {
using bench::BenchFacade;

JSB_STATIC(jsbBench, BenchFacade, add, &BenchFacade::add)
JSB_STATIC(jsbBench, BenchFacade, keep, &BenchFacade::keep)
const JSFunctionSpec kStatic[] = {
    JSB_FN("add", js_jsbBench_BenchFacade_add, 2),
    JSB_FN("keep", js_jsbBench_BenchFacade_keep, 1),
    JS_FS_END,
};

// The yardstick: the same call written by hand.
bool bareAdd(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (argc != 2) {
        JS_ReportErrorUTF8(cx, "bareAdd : wrong number of arguments");
        return false;
    }
    int32_t a = 0;
    if (!JS::ToInt32(cx, args[0], &a)) return false;
    JS::RootedString s(cx, JS::ToString(cx, args[1]));
    if (!s) return false;
    JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
    if (!chars) return false;
    std::string b(chars.get());
    args.rval().setInt32(BenchFacade::add(a, b));
    return true;
}
const JSFunctionSpec kBare[] = {JS_FN("add", bareAdd, 2, 0), JS_FS_END};

void registerBench(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject ns(cx, jsb::namespaceObject(cx, global));
    jsb::registerClass<BenchFacade>(cx, ns, {"BenchFacade", &jsb_jzelto_BenchFacade_class,
                                             &jsb_jzelto_BenchFacade_prototype, nullptr, kStatic, nullptr, nullptr});
    jsb::registerClass<bench::BenchValue>(cx, ns, {"BenchValue", &jsb_jzelto_BenchValue_class,
                                                   &jsb_jzelto_BenchValue_prototype, nullptr, nullptr, nullptr,
                                                   nullptr});
    JS::RootedObject bare(cx, JS_NewPlainObject(cx));
    JS_DefineFunctions(cx, bare, kBare);
    JS_DefineProperty(cx, ns, "Bare", bare, JSPROP_ENUMERATE);
}

engine::script::ScriptHost* host() {
    static engine::script::ScriptHost* h = [] {
        auto* s = engine::script::ScriptHost::getInstance();
        s->addRegisterCallback(registerBench);
        s->start();
        s->evalString(
            "var sum = 0;"
            "function loopBound(n) { var s = 0; for (var i = 0; i < n; ++i) s += qn.BenchFacade.add(i, 'abc'); return s; }"
            "function loopBare(n) { var s = 0; for (var i = 0; i < n; ++i) s += qn.Bare.add(i, 'abc'); return s; }"
            "function onCall(n) { sum += n; }"
            "qn.BenchFacade.keep(onCall);",
            "bench.js");
        return s;
    }();
    return h;
}

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 1000;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// An iteration is one batch of calls; the counter gives our time per call.
void perCall(benchmark::State& state, double ours) {
    const double calls = static_cast<double>(state.iterations()) * kBatch;
    state.counters["ns_per_call"] = calls > 0 ? ours * 1e9 / calls : 0;
    state.SetItemsProcessed(static_cast<int64_t>(calls));
}

bool runLoop(JSContext* cx, JS::HandleObject global, const char* name) {
    JS::RootedValueArray<1> argv(cx);
    argv[0].setInt32(kBatch);
    JS::RootedValue rval(cx);
    return JS_CallFunctionName(cx, global, name, argv, &rval);
}

void BM_StaticCall(benchmark::State& state) {
    engine::script::ScriptHost* h = host();
    JSContext* cx = h->getGlobalContext();
    JS::RootedObject global(cx, h->getGlobalObject());
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        bool ok = runLoop(cx, global, "loopBound");
        auto t1 = Clock::now();
        ok = runLoop(cx, global, "loopBare") && ok;
        auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("script loop failed");
            break;
        }
        ours += seconds(t0, t1);
        bare += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["vs_bare"] = bare > 0 ? ours / bare : 0;
    perCall(state, ours);
}
BENCHMARK(BM_StaticCall)->UseManualTime();

void BM_Callback(benchmark::State& state) {
    engine::script::ScriptHost* h = host();
    JSContext* cx = h->getGlobalContext();
    JS::RootedObject global(cx, h->getGlobalObject());
    JS::RootedValue fn(cx);
    JS_GetProperty(cx, global, "onCall", &fn);
    JS::RootedValue thisv(cx, JS::ObjectValue(*global));
    JS::RootedValueArray<1> argv(cx);
    JS::RootedValue rval(cx);
    std::function<void(int)> cb = BenchFacade::kept;
    double ours = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) cb(i);
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            argv[0].setInt32(i);
            if (!JS::Call(cx, thisv, fn, argv, &rval)) h->reportPendingException();
        }
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        direct += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["vs_call"] = direct > 0 ? ours / direct : 0;
    perCall(state, ours);
}
BENCHMARK(BM_Callback)->UseManualTime();

void BM_BindBound(benchmark::State& state) {
    engine::script::ScriptHost* h = host();
    JSContext* cx = h->getGlobalContext();
    auto* value = new bench::BenchValue;
    JS::RootedValue out(cx);
    jsb::Convert<bench::BenchValue*>::toJS(cx, value, &out);   // bound once
    long calls = 0;
    const long before = g_news.load();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(jsb::Convert<bench::BenchValue*>::toJS(cx, value, &out));
        calls += kBatch;
    }
    state.counters["new_per_call"] = calls ? static_cast<double>(g_news.load() - before) / calls : 0;
    state.SetItemsProcessed(calls);
    value->release();
}
BENCHMARK(BM_BindBound);

}  // namespace
