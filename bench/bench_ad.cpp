// The ad manager's hot paths, over a platform whose loads succeed at once and which shows
// nothing (no Java side):
//   BM_GetReadyItem   the pick for a 5-agent position over a pool of 200 items of 15 sources in
//                     mixed statuses, some used (goal: under 20 us)
//   BM_OpenAd         openAd of a banner-type position end to end: checks, close of the one shown,
//                     pick, pairing, open, fresh load and reloads; one placement per source, so
//                     each open's fresh load replaces what it used (goal: under 50 us)
//   BM_CreateFromXml  parsing a configuration of 20 sources (4 placements each, with extra
//                     parameters) and 30 positions (goal: under 1 ms)
// Run with GAMEBOX_LOG=S: the manager's debug lines are part of the work but not of the output.
#include <benchmark/benchmark.h>

#include <string>

#include "ad/ADManagerImpl.h"

namespace {

using namespace zelto::ad;

class InstantPlatform : public ADManagerImpl {
public:
    ScreenSize getScreenSize() override { return {640, 1136}; }
    void loadAdSourceOnPlatform(ADSource*) override {}
    void loadAdOnPlatform(ADSourceItem* item) override { item->setStatus(ADSourceItem::STATUS_LOAD_SUCCESS); }
    void openAdOnPlatform(ADSourceItem*, int, int, int, int, int) override {}
    void closeAdOnPlatform(ADSourceItem*) override {}
    void closeAllBanner() override {}
    std::string getSupportAgents() override { return std::string(); }
};

const bool s_registered = ADManagerImpl::registerPlatform([]() -> ADManagerImpl* { return new InstantPlatform; });

std::string sourceName(int i) { return "agent" + std::to_string(i) + (i % 4 == 3 ? "666" : ""); }

std::string configText(int sources, int positions, const char* types[], int typeCount) {
    std::string xml = "<root><adsources>";
    for (int s = 0; s < sources; ++s) {
        xml += "<adsource agent=\"" + sourceName(s) + "\" appid=\"app" + std::to_string(s) + "\" appkey=\"key" +
               std::to_string(s) + "\">";
        for (int p = 0; p < 4; ++p) {
            xml += "<placement type=\"" + std::string(types[(s + p) % typeCount]) + "\" code=\"code" +
                   std::to_string(s * 10 + p) + "\" ad_sid=\"sid" + std::to_string(s * 10 + p) + "\" priority=\"" +
                   std::to_string(p % 3) + "\"><extraparam w=\"320\" h=\"50\"/></placement>";
        }
        xml += "</adsource>";
    }
    xml += "</adsources><adpositions>";
    for (int p = 0; p < positions; ++p) {
        std::string agents, percents;
        for (int a = 0; a < 5; ++a) {
            agents += (a ? "," : "") + sourceName((p + a) % sources);
            percents += (a ? "," : "") + std::to_string(10 + a * 5);
        }
        xml += "<adposition name=\"pos" + std::to_string(p) + "\" type=\"" + types[p % typeCount] + "\" agent=\"" +
               agents + "\" agentpecent=\"" + percents + "\" rate=\"100\" showmodel=\"" + std::to_string(p % 2) +
               "\"><extraparam startLevel=\"3\" intervalLevel=\"2\"/></adposition>";
    }
    return xml + "</adpositions><VideoLimitNum>10</VideoLimitNum><update>600</update></root>";
}

void BM_GetReadyItem(benchmark::State& state) {
    (void)s_registered;
    ADManagerImpl* mgr = ADManagerImpl::getInstance();
    const char* types[] = {"video", "plaque", "banner"};
    auto config = ADConfig::createFromXml(configText(15, 3, types, 3));
    mgr->loadAdConfig(config);
    ADSourceItemList& pool = mgr->getItemList();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.items.clear();
    }
    const int statuses[] = {1, 3, 4, 9, 3};
    for (int i = 0; i < 200; ++i) {
        const auto& source = config->adSources[static_cast<size_t>(i % 15)];
        auto item = std::make_shared<ADSourceItem>(source, source->placements[static_cast<size_t>(i / 15) % 4]);
        item->status = statuses[i % 5];
        item->isUsed = i % 7 == 0;
        pool.addEle(item);
    }
    ADPosition* position = config->adPositions.getAdPosition("pos0").get();   // video, 5 agents
    for (auto _ : state) benchmark::DoNotOptimize(mgr->getReadyItem(position));
}
BENCHMARK(BM_GetReadyItem);

void BM_OpenAd(benchmark::State& state) {
    ADManagerImpl* mgr = ADManagerImpl::getInstance();
    const std::string xml =
        "<root><adsources><adsource agent=\"a\" appid=\"1\" appkey=\"k\"><placement type=\"banner\" code=\"b1\"/>"
        "</adsource><adsource agent=\"b666\" appid=\"2\" "
        "appkey=\"k\"><placement type=\"banner\" code=\"b3\"/></adsource></adsources><adpositions>"
        "<adposition name=\"bar\" type=\"banner\" agent=\"a,b666\" agentpecent=\"60,40\" rate=\"100\"/>"
        "</adpositions></root>";
    mgr->loadAdConfig(ADConfig::createFromXml(xml));
    int opened = 0;
    const OpenCallback callback = [&opened](ADSourceItem*, int) { ++opened; };
    for (auto _ : state) mgr->openAd("bar", 0, callback);
    state.counters["pool"] = static_cast<double>(mgr->getItemList().size());
}
BENCHMARK(BM_OpenAd);

void BM_CreateFromXml(benchmark::State& state) {
    const char* types[] = {"video", "plaque", "banner", "msg", "splash"};
    const std::string xml = configText(20, 30, types, 5);
    for (auto _ : state) benchmark::DoNotOptimize(ADConfig::createFromXml(xml));
    state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_CreateFromXml);

}  // namespace
