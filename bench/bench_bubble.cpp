// The bubble shooter's board searches on large boards.
//   BM_AimRetraceWheel700: one aim-line trace and redraw on a rotating board of 700 bubbles, every
//     one a candidate. Goal: under 167 µs (1 % of a frame).
//   BM_DropSearch/N, BM_OpenFaceSearch/N: the drop search and the open-face search on boards of
//     N = 175, 350 and 700 bubbles hanging in columns with empty columns between them (every
//     bubble and every empty cell is visited). Goal: linear, a doubling costs at most 2.2 times.
//   BM_FrameFallingBubbles/mode: one frame of play on a board of about 700 bubbles with a shot in
//     flight and 30 bubbles falling in the physics world, the display pools filled; mode 0 (the
//     classic board, only the open face is polled) and mode 2 (the rotating board, every bubble
//     is polled). Goal: the worst frame (worst_us, main-thread CPU) under 167 µs (1 % of a frame).
//   BM_FrameSixBats: the same frame on the classic board with six bats hovering, each with its
//     body, their armatures animating. Goal: worst_us under 167 µs (1 % of a frame).
//   BM_ShotFrame/board/frame: the frames of a shot on a board of 700 bubbles, board 0 the classic
//     one (66 full rows) and board 1 the comb of BM_OpenFaceSearch: frame 0 the touch-down (aim
//     line drawn, searches run), 1 the release (the shot leaves), 2 the landing without a pop,
//     3 the landing with a pop of 3 (two bubbles and the shot), 4 with a pop of 12, 5 the
//     touch-down after the landing of frame 2 (the board changed, so both searches run anew, as
//     at every aim after a shot). Each iteration times one such frame on a freshly opened board.
//     Goal: under 167 µs (1 % of a frame).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/lineNode.h"
#include "bench/bench_support.h"
#include "platform/android/log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/random.h"
#include "Classes/bubble/board/Algorithm.h"

namespace {

// The checkout, from the build (a compiler cache may shorten __FILE__ to a relative path, which
// would leave the sample pictures and fonts unfound and time a frame that draws nothing).
std::string sourceDir() {
#ifdef GAMEBOX_SOURCE_DIR
    return GAMEBOX_SOURCE_DIR;
#else
    std::string file = __FILE__;
    return file.substr(0, file.rfind("/bench/"));
#endif
}

// The sample assets and a folder of generated level files on the search path, once.
std::string levelFolder() {
    static std::string folder;
    if (!folder.empty()) return folder;
    android::setStderrLevel(android::LOG_FATAL + 1);
    char tmp[] = "/tmp/bench-bubble-XXXXXX";
    if (!mkdtemp(tmp)) return folder;
    folder = tmp;
    std::atexit([] {   // what the run made goes with it
        std::error_code ec;
        std::filesystem::remove_all(levelFolder(), ec);
    });
    engine::Director* d = engine::Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, 720, 1280)));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(folder + "/", true);
    files->addSearchPath(sourceDir() + "/assets/bubo/");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Atlases/GameBubble.plist");
    return folder;
}

void writeLevel(int level, const std::string& header, const std::string& cells) {
    char name[64];
    std::snprintf(name, sizeof name, "/LevelData/Level_%03d.csv", level);
    const std::string path = levelFolder() + name;
    std::system(("mkdir -p " + levelFolder() + "/LevelData").c_str());
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        const std::string text = "level\n" + header + "\n0,0,0,0\n" + cells;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

GameLayer* playLayer(int level) {
    BubbleDataManager::getInstance()->Readm_propslist(level);
    engine::Scene* scene = GameLayer::scene(level, 0, false, false, false);
    if (!scene) return nullptr;
    engine::Director* d = engine::Director::getInstance();
    if (d->getRunningScene() || d->hasPendingScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    auto* layer = dynamic_cast<GameLayer*>(scene->getChildByTag(10));
    if (layer) layer->StartGame();
    return layer;
}

// Columns 0, 2, 4, 6 and 8 of every row, from row 0 down: chains hanging from the anchors with
// empty columns between them that reach up to the anchors.
GameLayer* combBoard(int bubbles) {
    const int level = 100 + bubbles;
    std::string cells;
    for (int i = 0; i < bubbles; ++i)
        cells += std::to_string(i % 4) + "," + std::to_string((i % 5) * 2) + "," + std::to_string(i / 5) + ",0\n";
    writeLevel(level, "0,10,4,11,1000,2000,3000,0,0", cells);
    return playLayer(level);
}

void BM_DropSearch(benchmark::State& state) {
    GameLayer* layer = combBoard(static_cast<int>(state.range(0)));
    if (!layer) {
        state.SkipWithError("no play layer");
        return;
    }
    for (auto _ : state) {
        layer->prepareDropSearch();
        layer->check_drop();
        benchmark::DoNotOptimize(layer->heldUp().data());
    }
    if (layer->board().size() < static_cast<std::size_t>(state.range(0))) state.SkipWithError("bubbles fell");
}
BENCHMARK(BM_DropSearch)->Arg(175)->Arg(350)->Arg(700)->Unit(benchmark::kMicrosecond);

void BM_OpenFaceSearch(benchmark::State& state) {
    GameLayer* layer = combBoard(static_cast<int>(state.range(0)));
    if (!layer) {
        state.SkipWithError("no play layer");
        return;
    }
    for (auto _ : state) {
        layer->forgetKeptOpenFace();   // the search itself, not the kept result
        layer->Check_Side_Vt();
        benchmark::DoNotOptimize(layer->openFace().data());
    }
    state.counters["face"] = static_cast<double>(layer->openFace().size());
    state.counters["empty"] = static_cast<double>(layer->openFaceCells().size());
}
BENCHMARK(BM_OpenFaceSearch)->Arg(175)->Arg(350)->Arg(700)->Unit(benchmark::kMicrosecond);

void BM_AimRetraceWheel700(benchmark::State& state) {
    // 28 columns by 25 rows around the centre, the lowest row in the middle of the screen.
    std::string cells;
    int n = 0;
    for (int r = -24; r <= 0; ++r)
        for (int c = -9; c <= 18; ++c) {
            const bool centre = c == 5 && r == -12;
            cells += std::to_string(centre ? 51 : (c + r + 40) % 4) + "," + std::to_string(c) + "," +
                     std::to_string(r) + ",0\n";
            ++n;
        }
    writeLevel(400, "2,10,4,1,1000,2000,3000,0,8", cells);
    GameLayer* layer = playLayer(400);
    if (!layer || n != 700) {
        state.SkipWithError("no play layer");
        return;
    }
    layer->prepareDropSearch();
    layer->check_drop();
    layer->setAimKind(1);
    layer->setAimDirection(engine::Vec2(0.2f, 1).getNormalized());
    for (auto _ : state) {
        layer->aimLine()->initLine(layer, engine::Vec2());
        benchmark::DoNotOptimize(layer->aimTarget());
    }
    state.counters["candidates"] = static_cast<double>(layer->heldUp().size());
    state.counters["moves"] = lineNode::trace(layer, nullptr).moves;
    if (!layer->aimTarget()) state.SkipWithError("the line met nothing");
}
BENCHMARK(BM_AimRetraceWheel700)->Unit(benchmark::kMicrosecond);

void BM_FrameFallingBubbles(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    std::string cells;
    int n = 0;
    if (mode == 2) {
        // The rotating board of the aim case: 28 columns by 25 rows around the centre.
        for (int r = -24; r <= 0; ++r)
            for (int c = -9; c <= 18; ++c) {
                const bool centre = c == 5 && r == -12;
                cells += std::to_string(centre ? 51 : (c + r + 40) % 4) + "," + std::to_string(c) + "," +
                         std::to_string(r) + ",0\n";
                ++n;
            }
        writeLevel(402, "2,40,4,1,1000,2000,3000,0,8", cells);
    } else {
        // 66 full rows of 11 and 10 from the top.
        for (int r = 0; r < 66; ++r)
            for (int c = 0; c < (r % 2 ? 10 : 11); ++c) {
                cells += std::to_string((c + r) % 4) + "," + std::to_string(c) + "," + std::to_string(r) + ",0\n";
                ++n;
            }
        writeLevel(401, "0,40,4,6,1000,2000,3000,0,0", cells);
    }
    GameLayer* layer = playLayer(mode == 2 ? 402 : 401);
    if (!layer) {
        state.SkipWithError("no play layer");
        return;
    }
    engine::Director* d = engine::Director::getInstance();
    for (int i = 0; i < 60 * 15 && !layer->poolsFilled(); ++i) d->mainLoop(1.0f / 60);
    for (int i = 0; i < 60 * 10; ++i) d->mainLoop(1.0f / 60);   // the opening has run its course
    layer->setPlaying(true);
    layer->setTouch(false);

    // Thirty bubbles high in the air, spread over the pots.
    std::vector<engine::Vec2> starts;
    for (int i = 0; i < 30; ++i) {
        Bubble* b = Bubble::create(Ball_Data(i % 4, 0, 0, 0));
        const engine::Vec2 p(80 + static_cast<float>(i % 10) * 60, 560 + static_cast<float>(i / 10) * 150);
        b->setPosition(p);
        layer->addChild(b, 2);
        layer->physics()->ball_simple_dowm(b);
        layer->physics()->addFalling(b);
        starts.push_back(p);
    }
    // The queue front flying up slowly from below the board.
    if (layer->shotQueue().empty()) {
        state.SkipWithError("no shot");
        return;
    }
    Bubble* shot = layer->shotQueue().front();
    const engine::Vec2 shotStart(360, 330);
    shot->setPosition(shotStart);
    shot->scheduleUpdate();
    shot->shoot(engine::Vec2(0, 0.05f));
    layer->setShotInFlight(true);

    const std::size_t board = layer->board().size();
    bench::FrameTimer timer;
    for (auto _ : state) {
        // Each frame starts from the same state: the shot where it was, the bubbles aloft.
        shot->setPosition(shotStart);
        for (std::size_t i = 0; i < starts.size() && i < layer->physics()->fallingBodies().size(); ++i) {
            b2Body* body = layer->physics()->fallingBodies()[i];
            body->SetTransform(b2Vec2(starts[i].x / 32, starts[i].y / 32), 0);
            body->SetLinearVelocity(b2Vec2(0, -3));
        }
        timer.frame();
    }
    timer.report(state);
    state.counters["board"] = static_cast<double>(board);
    state.counters["won"] = layer->won() ? 1 : 0;
    state.counters["shot_dy"] = shot->getPositionY() - shotStart.y;
    state.counters["falling"] = static_cast<double>(layer->physics()->falling().size());
    if (layer->physics()->falling().size() != 30 || !layer->shotInFlight() || layer->won() ||
        layer->board().size() != board || n < 690)
        state.SkipWithError("the frame did not stay as set up");
}
BENCHMARK(BM_FrameFallingBubbles)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FrameSixBats(benchmark::State& state) {
    std::string cells;
    for (int r = 0; r < 66; ++r)
        for (int c = 0; c < (r % 2 ? 10 : 11); ++c)
            cells += std::to_string((c + r) % 4) + "," + std::to_string(c) + "," + std::to_string(r) + ",0\n";
    writeLevel(403, "0,40,4,6,1000,2000,3000,0,0", cells);
    GameLayer* layer = playLayer(403);
    if (!layer || !layer->bats()) {
        state.SkipWithError("no play layer");
        return;
    }
    engine::Director* d = engine::Director::getInstance();
    for (int i = 0; i < 60 * 15 && !layer->poolsFilled(); ++i) d->mainLoop(1.0f / 60);
    for (int i = 0; i < 60 * 10; ++i) d->mainLoop(1.0f / 60);
    layer->setPlaying(true);
    layer->setTouch(false);

    // Three bats on each half, at spots drawn from a script (y, x per summon).
    for (const std::vector<int>& spot : std::vector<std::vector<int>>{
             {0, 90}, {0, 190}, {100, 90}, {0, 500}, {0, 600}, {100, 500}}) {
        platform::testing::scriptRandom(spot);
        layer->bats()->init_bat(engine::Vec2(0, 0));
    }
    platform::testing::clearRandomScript();
    for (int i = 0; i < 40; ++i) d->mainLoop(1.0f / 60);   // every bat has arrived and has its body

    // As in BM_FrameFallingBubbles: thirty bubbles aloft and the queue front flying slowly.
    std::vector<engine::Vec2> starts;
    for (int i = 0; i < 30; ++i) {
        Bubble* b = Bubble::create(Ball_Data(i % 4, 0, 0, 0));
        const engine::Vec2 p(80 + static_cast<float>(i % 10) * 60, 560 + static_cast<float>(i / 10) * 150);
        b->setPosition(p);
        layer->addChild(b, 2);
        layer->physics()->ball_simple_dowm(b);
        layer->physics()->addFalling(b);
        starts.push_back(p);
    }
    if (layer->shotQueue().empty()) {
        state.SkipWithError("no shot");
        return;
    }
    Bubble* shot = layer->shotQueue().front();
    const engine::Vec2 shotStart(360, 330);
    shot->setPosition(shotStart);
    shot->scheduleUpdate();
    shot->shoot(engine::Vec2(0, 0.05f));
    layer->setShotInFlight(true);

    bench::FrameTimer timer;
    for (auto _ : state) {
        shot->setPosition(shotStart);
        for (std::size_t i = 0; i < starts.size() && i < layer->physics()->fallingBodies().size(); ++i) {
            b2Body* body = layer->physics()->fallingBodies()[i];
            body->SetTransform(b2Vec2(starts[i].x / 32, starts[i].y / 32), 0);
            body->SetLinearVelocity(b2Vec2(0, -3));
        }
        timer.frame();
    }
    timer.report(state);
    state.counters["falling"] = static_cast<double>(layer->physics()->falling().size());
    state.counters["bats"] = static_cast<double>(layer->bats()->hovering().size());
    state.counters["bodies"] = static_cast<double>(layer->physics()->batBodies().size());
    if (layer->bats()->hovering().size() != 6 || layer->physics()->batBodies().size() != 6 || layer->won() ||
        layer->physics()->falling().size() != 30 || !layer->shotInFlight())
        state.SkipWithError("the frame did not stay as set up");
}
BENCHMARK(BM_FrameSixBats)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the frames of a shot

// The board of BM_ShotFrame written once per kind: 0 the classic 66 full rows, 1 the comb.
int shotLevel(int board) {
    static bool written[2] = {false, false};
    const int level = board == 0 ? 20 : 34;   // levels whose colours are kept as written
    if (written[board]) return level;
    std::string cells;
    if (board == 0) {
        for (int r = 0; r < 66; ++r)
            for (int c = 0; c < (r % 2 ? 10 : 11); ++c)
                cells += std::to_string((c + r) % 4) + "," + std::to_string(c) + "," + std::to_string(r) + ",0\n";
    } else {
        for (int i = 0; i < 700; ++i)
            cells += std::to_string(i % 4) + "," + std::to_string((i % 5) * 2) + "," + std::to_string(i / 5) + ",0\n";
    }
    writeLevel(level, board == 0 ? "0,40,4,6,1000,2000,3000,0,0" : "0,40,4,11,1000,2000,3000,0,0", cells);
    written[board] = true;
    return level;
}

using Clock = std::chrono::steady_clock;

double secondsOf(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void touchAt(int phase, const engine::Vec2& design) {
    const engine::Vec2 s = engine::Director::getInstance()->getOpenGLView()->designToScreen(design);
    if (phase == 0) engine::lifecycle::touchDown(s.x, s.y, 0);
    else engine::lifecycle::touchUp(s.x, s.y, 0);
}

// The cells below the lowest bubble of a column where a shot going straight up settles, and the
// bubbles that are recoloured to make a group of `group` with it (violet: the boards hold none).
struct Landing {
    int column, row;
    std::vector<BubbleKey> group;
};

Landing landingOf(int board, int pop) {
    Landing l;
    if (board == 0) {
        l = {5, 66, {}};
        const BubbleKey cells[] = {{5, 65}, {6, 65}, {4, 65}, {7, 65}, {3, 65}, {4, 64}, {5, 64},
                                   {6, 64}, {7, 64}, {3, 64}, {8, 64}};
        for (int i = 0; i < pop - 1; ++i) l.group.push_back(cells[i]);
    } else {
        l = {4, 140, {}};
        for (int i = 0; i < pop - 1; ++i) l.group.push_back(BubbleKey(4, 139 - i));
    }
    return l;
}

void BM_ShotFrame(benchmark::State& state) {
    const int board = static_cast<int>(state.range(0));
    const int frame = static_cast<int>(state.range(1));
    const int pop = frame == 3 ? 3 : frame == 4 ? 12 : 0;   // frame 5 lands as frame 2
    const engine::Vec2 aim(300, 1000);
    engine::Director* d = engine::Director::getInstance();
    double worst = 0;
    std::size_t cells = 0;
    int popped = 0;
    for (auto _ : state) {
        GameLayer* layer = playLayer(shotLevel(board));
        if (!layer || layer->shotQueue().empty()) {
            state.SkipWithError("no play layer");
            return;
        }
        for (int i = 0; i < 60 * 15 && !layer->poolsFilled(); ++i) d->mainLoop(1.0f / 60);
        for (int i = 0; i < 60 * 10; ++i) d->mainLoop(1.0f / 60);   // the opening has run its course
        if (layer->scoreLabels().empty()) {
            state.SkipWithError("the sample fonts were not found");
            return;
        }
        layer->setPlaying(true);
        layer->setTouch(true);
        layer->setShootCoolTime(1);
        cells = layer->board().size();
        double t = 0;
        if (frame == 0) {
            const auto start = Clock::now();
            touchAt(0, aim);
            d->mainLoop(1.0f / 60);
            t = secondsOf(start);
            layer->ignoreNextRelease();   // the release fires nothing
            touchAt(1, aim);
        } else if (frame == 1) {
            touchAt(0, aim);
            d->mainLoop(1.0f / 60);
            const auto start = Clock::now();
            touchAt(1, aim);
            d->mainLoop(1.0f / 60);
            t = secondsOf(start);
            if (!layer->shotInFlight()) state.SkipWithError("no shot left");
        } else {
            const Landing l = landingOf(board, pop);
            const int kind = pop ? BubbleKind::Violet : BubbleKind::Blue;
            for (const BubbleKey& k : l.group) {
                auto it = layer->board().find(k);
                if (it != layer->board().end()) it->second->change_type(kind);
            }
            Bubble* shot = layer->shotQueue().front();
            if (shot->type() != kind) shot->change_type(kind);
            const engine::Vec2 cell(static_cast<float>(l.column), static_cast<float>(l.row));
            shot->setPosition(Algorithm::Enter_pos_Back_pos(cell) + layer->boardNode()->getPosition() +
                              engine::Vec2(0, 28));
            shot->scheduleUpdate();
            shot->shoot(engine::Vec2(0, 1));
            layer->setShotInFlight(true);
            layer->setAimKind(kind);
            const std::size_t before = layer->board().size();
            // Frames until the shot has settled and the after-shot sequence has run; the worst.
            for (int i = 0; i < 30 && (layer->shotInFlight() || i < 2); ++i) {
                const auto start = Clock::now();
                d->mainLoop(1.0f / 60);
                t = std::max(t, secondsOf(start));
            }
            popped = static_cast<int>(before + 1 - layer->board().size());
            if (layer->shotInFlight()) state.SkipWithError("the shot did not land");
            if (frame == 5) {
                // The next aim: the launcher is ready again and the finger comes down.
                for (int i = 0; i < 60; ++i) d->mainLoop(1.0f / 60);
                layer->setTouch(true);
                layer->setShootCoolTime(1);
                const auto start = Clock::now();
                touchAt(0, aim);
                d->mainLoop(1.0f / 60);
                t = secondsOf(start);
                layer->ignoreNextRelease();
                touchAt(1, aim);
                if (layer->openFace().empty()) state.SkipWithError("no open face after the landing");
            }
        }
        worst = std::max(worst, t);
        state.SetIterationTime(t);
    }
    state.counters["board"] = static_cast<double>(cells);
    state.counters["worst_us"] = worst * 1e6;
    if (frame >= 2) state.counters["popped"] = popped;
}
BENCHMARK(BM_ShotFrame)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
