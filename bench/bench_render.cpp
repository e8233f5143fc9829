// An off-screen picture of the bubble shooter's full board at 720 x 1280: about 700 cells of
// the board layer (the lower rows on screen), a background, the heads-up bars with their labels
// and buttons, the shooter, the aim line and a shot in flight. Goal: at most 8 ms a picture on
// one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/render/Render.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

constexpr int kColumns = 11;
constexpr int kRows = 64;   // 11 and 10 cells in turn: 672 cells

// Writes a PNG of colour(x, y) (0xAABBGGRR, straight alpha) into the folder.
void writePicture(const std::string& dir, const std::string& name, int w, int h,
                  const std::function<std::uint32_t(int, int)>& colour) {
    render::Frame f;
    f.width = w, f.height = h;
    f.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                f.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>(colour(x, y) >> (8 * c));
    std::string why;
    if (!render::writePng(f, dir + "/" + name, &why)) std::abort();
}

std::uint32_t rgb(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | b << 16 | g << 8 | r; }

void writeArt(const std::string& dir) {
    auto framed = [](std::uint32_t fill, int w, int h) {
        return [=](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1 ? fill / 2 | 0xFF000000u : fill; };
    };
    writePicture(dir, "bg.png", 720, 1280, framed(rgb(60, 90, 150), 720, 1280));
    writePicture(dir, "top.png", 720, 120, framed(rgb(120, 70, 40), 720, 120));
    writePicture(dir, "bottom.png", 720, 200, framed(rgb(90, 60, 40), 720, 200));
    writePicture(dir, "button.png", 110, 110, framed(rgb(230, 180, 60), 110, 110));
    writePicture(dir, "shooter.png", 160, 160, framed(rgb(200, 200, 200), 160, 160));
    const std::uint32_t colours[5] = {rgb(226, 52, 48), rgb(246, 206, 40), rgb(44, 120, 232), rgb(60, 178, 74),
                                      rgb(150, 70, 200)};
    for (int i = 0; i < 5; ++i)
        writePicture(dir, "bubble" + std::to_string(i) + ".png", 68, 68, [&, i](int x, int y) {
            const float dx = x + 0.5f - 34, dy = y + 0.5f - 34, d = std::sqrt(dx * dx + dy * dy);
            return d > 33.5f ? 0u : d > 30 ? (colours[i] >> 1 & 0x7F7F7F) | 0xFF000000u : colours[i];
        });
}

Scene* boardScene(const std::string& dir) {
    FileUtils::getInstance()->setAssetRoot(dir);
    auto* d = Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 720, 1280)));
    auto* scene = Scene::create();
    auto* bg = Sprite::create("bg.png");
    bg->setPosition(360, 640);
    scene->addChild(bg, -1);

    // The board layer: the cells' hexagonal grid, its lowest rows on screen.
    const float cell = 720.0f / kColumns;
    auto* board = Node::create();
    board->setPosition(0, 1280 - 120 - cell * (kRows - 1) * 0.866f - cell);
    scene->addChild(board);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns - row % 2; ++col) {
            auto* b = Sprite::create("bubble" + std::to_string((row * 7 + col * 3) % 5) + ".png");
            b->setScale(cell / 66);
            b->setPosition(cell / 2 + col * cell + (row % 2) * cell / 2, cell / 2 + (kRows - 1 - row) * cell * 0.866f);
            board->addChild(b, 1);
        }

    // Heads-up: top bar with score and level, bottom bar with the shooter and two buttons.
    auto* top = Sprite::create("top.png");
    top->setPosition(360, 1220);
    scene->addChild(top, 5);
    for (auto [text, x] : {std::pair<const char*, float>{"Score 12340", 160}, {"Level 17", 560}}) {
        auto* l = Label::createWithSystemFont(text, "Arial", 36);
        l->setPosition(x, 1220);
        scene->addChild(l, 6);
    }
    auto* bottom = ui::Layout::create();
    bottom->setContentSize(Size(720, 200));
    bottom->setBackGroundImage("bottom.png");
    bottom->setClippingEnabled(true);
    scene->addChild(bottom, 5);
    auto* shooter = Sprite::create("shooter.png");
    shooter->setPosition(360, 120);
    bottom->addChild(shooter);
    for (float x : {80.0f, 640.0f}) {
        auto* button = ui::Button::create("button.png");
        button->setPosition(Vec2(x, 100));
        button->setTitleText("Pause");
        bottom->addChild(button);
    }
    // The aim line and the shot in flight.
    auto* aim = DrawNode::create();
    for (int i = 0; i < 12; ++i)
        aim->drawDot(Vec2(360 + i * 14.0f, 200 + i * 40.0f), 5, Color4F(1, 1, 1, 0.8f));
    scene->addChild(aim, 4);
    auto* shot = Sprite::create("bubble2.png");
    shot->setScale(cell / 66);
    shot->setPosition(470, 520);
    scene->addChild(shot, 4);
    return scene;
}

// The art and the scene, made once for all runs; the folder goes at exit.
struct Board {
    std::string dir;
    Scene* scene = nullptr;
    Board() {
        char tmpl[] = "/tmp/bench-render-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        writeArt(dir);
        scene = boardScene(dir);
        scene->retain();
    }
    ~Board() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_BoardPicture(benchmark::State& state) {
    static Board board;
    render::Frame frame;
    std::string why;
    if (!render::drawTree(board.scene, 1, &frame, &why)) state.SkipWithError(why.c_str());   // decodes the art once
    for (auto _ : state) {
        render::drawTree(board.scene, 1, &frame, &why);
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["cells"] = kColumns * kRows - kRows / 2;
}
BENCHMARK(BM_BoardPicture)->Unit(benchmark::kMillisecond);

}  // namespace
