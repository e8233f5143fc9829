// The mini-games' lobby on the sample assets (assets/plim/).
//   BM_LobbyFrame: the lobby's work of one frame, MainScene::checkVideoState and
//     MainScene::adSoundUpdate (two ad readiness questions, the visibility of the two video
//     buttons, the music check), with the music playing. Goal: at most 10 µs.
//   BM_LobbyBuild: building the lobby layer as a return from a game does (MainScene::create: the
//     layout "animation/mainpage_qubo.csb" from the node-file cache, the buttons placed and wired,
//     the timers scheduled, the "game_out" request) and letting it go. Goal: at most 5 ms.
//   BM_ShopPageBuild/N: building one of the shop's pages on the running scene and closing it: 0
//     favourable gift, 1 diamond shop with its special slot, 2 limited gift, 3 newbie pack, 4 and 5
//     the variant pages, 6 the level-pass card page, 7 a special gift page, 8 the timed game's
//     start page, 9 the prize wheel. The fee table is handed to the pay module as the platform
//     would (no JVM here), the pay-key setting on. Goal: at most 2 ms each.
//   BM_WheelStep: one step of the wheel's highlight (PayScene::menuchange: two sector pictures
//     swapped, the step's sound asked for) on an open wheel. Goal: at most 10 us.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/lobby/MainScene.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "bench/bench_support.h"
#include "core/FileUtils.h"
#include "core/KitSettings.h"
#include "core/Preferences.h"
#include "pay/FeeInfo.h"
#include "pay/PayManager.h"
#include "pay/PayManagerImpl.h"
#include "platform/android/log.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"

namespace {

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::quiet();
    if (!bench::sampleFiles("lobby")) return;
    engine::FileUtils::getInstance()->addSearchPath(std::string(GAMEBOX_SOURCE_DIR) + "/assets/");
    bench::window();
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->lobbyEntries = 1;   // a return from a game: no sign-in prompt
    data->setUpSignInForTest(data->today, data->signCount());
}

void BM_LobbyFrame(benchmark::State& state) {
    setUp();
    MainScene* lobby = MainScene::create();
    if (!lobby || !lobby->layout()) {
        state.SkipWithError("the lobby's layout was not read");
        return;
    }
    lobby->retain();
    engine::AudioEngine::getInstance()->playBackgroundMusic("video/music.mp3", true);
    PayScene::_adVideo = true;
    for (auto _ : state) {
        lobby->checkVideoState(1.0f / 60);
        lobby->adSoundUpdate(1.0f / 60);
    }
    lobby->release();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);

void BM_LobbyBuild(benchmark::State& state) {
    setUp();
    int n = 0;
    for (auto _ : state) {
        // No DoNotOptimize(lobby) here: GCC 12 with -fsanitize=address,undefined compiles its
        // in-out "+m,r" form on a local pointer so that the loop reads the stale stack slot, not
        // the pointer just returned (a wild pointer under ASan, a freed lobby without it). The
        // calls below keep the build from being optimised away.
        MainScene* lobby = MainScene::create();
        if (!lobby) {
            state.SkipWithError("the lobby was not built");
            break;
        }
        lobby->retain();
        const bool laidOut = lobby->layout() != nullptr;
        lobby->release();
        if (!laidOut) {
            state.SkipWithError("the lobby's layout was not read");
            break;
        }
        if (++n % 16 == 0) engine::AutoreleasePool::getInstance()->drain();   // as frames would
    }
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_LobbyBuild)->Unit(benchmark::kMicrosecond);

// The default pay type's fee table of every pay id the pages gate on, and gift control's card page.
void sellEverything() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<zelto::pay::FeeItemPtr> items;
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 14})
        items.push_back(std::make_shared<zelto::pay::FeeItem>(id, id == 7 ? 10 : 600 + id, "c", "pack"));
    zelto::pay::PayManagerImpl::getInstance()->insertFeeInfo(std::make_shared<zelto::pay::FeeInfo>(
        zelto::pay::PayManager::getDefaultPayType(), items, std::map<std::string, std::string>{}));
    zelto::KitSettings::set(Logic::kPayKeysSetting, "1");
    // Gift control's first run long ago: its delay has passed, the card page shows.
    zelto::Preferences::getInstance()->setValue<std::string>("GiftCtrlStartTimeMills", "0");
    GameData::getInstance()->configInit();
}

void closePages() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    while (engine::Node* page = running->getChildByTag(PayScene::kPopupTag)) page->removeFromParent();
}

void BM_ShopPageBuild(benchmark::State& state) {
    setUp();
    sellEverything();
    bench::runScene(engine::Scene::create());
    PayScene* pages = PayScene::getInstance();
    const std::function<void()> builders[] = {
        [pages] { pages->payPage1(); },    [pages] { pages->payPage2(); },
        [pages] { pages->payPage3(); },    [pages] { pages->payPage4(); },
        [pages] { pages->payPageTwo1(); }, [pages] { pages->payPageTwo3(); },
        [pages] { pages->levelReward(); }, [pages] { pages->specialGiftPage(14); },
        [pages] { pages->fillupProp(); },  [pages] { pages->turnTable(); }};
    const std::function<void()>& build = builders[state.range(0)];
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    build();
    const bool opened = running->getChildByTag(PayScene::kPopupTag) != nullptr;
    closePages();
    if (!opened) {
        state.SkipWithError("the page did not open");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        build();
        closePages();
        if (++n % 16 == 0) engine::AutoreleasePool::getInstance()->drain();
    }
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_ShopPageBuild)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void BM_WheelStep(benchmark::State& state) {
    setUp();
    sellEverything();
    bench::runScene(engine::Scene::create());
    PayScene* pages = PayScene::getInstance();
    pages->turnTable();
    if (!pages->sectorNode(7)) {
        state.SkipWithError("the wheel's layout was not read");
        return;
    }
    for (auto _ : state) pages->menuchange();
    closePages();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMicrosecond);

}  // namespace
