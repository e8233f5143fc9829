// The pictures of docs/pictures/ made again by the runner from assets/pictures.play: the same set
// as committed, each equal to the committed one within a small tolerance per pixel, so a change
// to what a screen shows fails until the pictures are made again; a handful of probes show the
// screens' parts (the start button, the level map's first level, the board's bubbles and the
// shot in flight, the win page). The sample bitmap fonts draw digits, not blocks.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/render/Render.h"
#include "tests/support/engine_steps.h"

#include "tests/support/harness.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

bool readPng(const std::string& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

struct Probe {
    int x, y;
    int r, g, b;
    const char* what;
};

struct Shot {
    const char* file;
    std::vector<Probe> probes;
};

// Builds of some layers only may have no runner.
bool haveRunner() { return std::filesystem::exists(gbtest::binaryDir() + "/bin/gamebox"); }

void expectProbes(const Picture& p, const Shot& shot, const char* which) {
    ASSERT_EQ(p.width, 384) << which;
    ASSERT_EQ(p.height, 682) << which;
    for (const Probe& q : shot.probes) {
        const unsigned char* c = p.at(q.x, q.y);
        EXPECT_TRUE(std::abs(c[0] - q.r) <= 3 && std::abs(c[1] - q.g) <= 3 && std::abs(c[2] - q.b) <= 3)
            << which << " " << shot.file << " " << q.what << " at " << q.x << "," << q.y << ": " << int(c[0]) << ","
            << int(c[1]) << "," << int(c[2]) << " instead of " << q.r << "," << q.g << "," << q.b;
    }
}

// FreeType versions differ a little in their anti-aliasing: a channel may move this much, and
// this share of the pixels may move more (the edges of glyphs).
constexpr int kChannelTolerance = 40;
// The clock of the README's command (the lives' countdown and the ranking's time left show it).
constexpr const char* kPicturesDate = "2026-03-02T09:00:00";
constexpr double kOutlierShare = 0.002;

// Pixels (of 1000) that differ by more than the tolerance; -1 when the sizes differ.
double differingShare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    std::size_t off = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > kChannelTolerance) {
                ++off;
                break;
            }
    return static_cast<double>(off) / static_cast<double>(a.width * a.height);
}

// Pictures drawn on another machine may lack the fonts the committed ones were made with.
bool haveFonts() {
    return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") &&
           std::filesystem::exists("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
}

TEST(Pictures, TheCommittedPicturesAreWhatTheScriptMakes) {
    if (!haveRunner()) GTEST_SKIP() << "no runner in this build";
    if (!haveFonts()) GTEST_SKIP() << "no DejaVu Sans or no CJK font (scripts/setup-deps.sh installs them)";
    gbtest::TempDir shots;
    const std::string source = gbtest::sourceDir();
    const gbtest::ProgramRun run = gbtest::runProgram(
        gbtest::binaryDir() + "/bin/gamebox",
        {"--assets", source + "/assets", "--script", source + "/assets/pictures.play", "--date", kPicturesDate, "--shots",
         shots.path()});
    ASSERT_EQ(run.status, 0) << run.output;

    std::set<std::string> made, committed;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[shot] ", 0) == 0) made.insert(line.substr(7, line.find(' ', 7) - 7));
    for (const auto& e : std::filesystem::directory_iterator(source + "/docs/pictures"))
        if (e.path().extension() == ".png") committed.insert(e.path().filename().string());
    EXPECT_EQ(made, committed) << "make them again: build/bin/gamebox --script assets/pictures.play --date "
                               << kPicturesDate << " --shots docs/pictures";

    // Every picture is in the README's table.
    std::ifstream readme(source + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    for (const std::string& file : committed) {
        SCOPED_TRACE(file);
        EXPECT_NE(text.str().find("(docs/pictures/" + file + ")"), std::string::npos);
        Picture fresh, old;
        if (!made.count(file)) continue;
        ASSERT_TRUE(readPng(shots.file(file), &fresh));
        ASSERT_TRUE(readPng(source + "/docs/pictures/" + file, &old));
        const double share = differingShare(fresh, old);
        EXPECT_GE(share, 0) << "sizes differ";
        EXPECT_LE(share, kOutlierShare) << "the screen changed: make the pictures again (README, Pictures)";
    }
}

// Each sample bitmap font draws its digits as glyphs: "0" and "1" differ and neither fills its
// cell (a solid page once drew every score as a flat block).
TEST(Pictures, SampleBitmapFontsDrawDigits) {
    const std::string source = gbtest::sourceDir();
    gbtest::ensureView(100, 100);
    std::vector<std::string> fonts;
    for (const char* folder : {"/assets/bubo", "/assets/plim"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(source + folder))
            if (e.path().extension() == ".fnt") fonts.push_back(e.path().string());
    ASSERT_FALSE(fonts.empty());
    for (const std::string& fnt : fonts) {
        SCOPED_TRACE(fnt);
        engine::FileUtils::getInstance()->setAssetRoot(std::filesystem::path(fnt).parent_path().string());
        const std::string name = std::filesystem::path(fnt).filename().string();
        std::vector<std::vector<unsigned char>> frames;
        for (const char* digit : {"0", "1"}) {
            engine::Label* l = engine::Label::createWithBMFont(name, digit);
            ASSERT_NE(l, nullptr);
            l->setPosition(50, 50);
            engine::render::Frame f;
            ASSERT_TRUE(engine::render::drawTree(l, 1, &f, nullptr));
            std::size_t inked = 0;
            for (std::size_t i = 0; i + 3 < f.rgba.size(); i += 4) inked += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2] > 0;
            const engine::Size cell = l->getContentSize();
            EXPECT_GT(inked, 0u) << digit;
            EXPECT_LT(static_cast<double>(inked), 0.6 * cell.width * cell.height) << digit;
            frames.push_back(f.rgba);
        }
        EXPECT_NE(frames[0], frames[1]);
    }
    engine::AutoreleasePool::getInstance()->drain();
}

TEST(Pictures, TheDocumentPicturesComeOutAgain) {
    if (!haveRunner()) GTEST_SKIP() << "no runner in this build";
    gbtest::TempDir shots;
    const std::string source = gbtest::sourceDir();
    const gbtest::ProgramRun run = gbtest::runProgram(
        gbtest::binaryDir() + "/bin/gamebox",
        {"--assets", source + "/assets", "--script", source + "/assets/pictures.play", "--shots", shots.path()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;

    const std::vector<Shot> table = {
        {"start.png",
         {{10, 450, 208, 216, 119, "background"},
          {192, 520, 119, 127, 216, "start button"},
          {63, 276, 216, 139, 119, "ball"},
          {190, 150, 196, 119, 216, "logo"}}},
        {"map.png",
         {{60, 473, 128, 216, 119, "level 1 button"},
          {200, 600, 175, 217, 119, "map page"},
          {33, 106, 255, 255, 255, "plus sign of the life button"}}},
        {"level.png",
         {{52, 92, 80, 18, 17, "red bubble of the board under the guide's shade"},
          {217, 285, 80, 18, 17, "the shot in flight"},
          {200, 350, 53, 76, 42, "empty board"},
          {100, 650, 119, 216, 157, "bottom bar"}}},
        {"win.png",
         {{190, 400, 200, 60, 60, "win page"},
          {190, 130, 182, 119, 216, "title"},
          {60, 650, 136, 89, 161, "bottom bar under the shade"}}},
    };
    for (const Shot& shot : table) {
        SCOPED_TRACE(shot.file);
        EXPECT_NE(run.output.find(std::string("[shot] ") + shot.file + " 384x682"), std::string::npos) << run.output;
        Picture fresh, committed;
        ASSERT_TRUE(readPng(shots.file(shot.file), &fresh));
        expectProbes(fresh, shot, "fresh");
        ASSERT_TRUE(readPng(source + "/docs/pictures/" + shot.file, &committed));
        expectProbes(committed, shot, "committed");
    }
}

TEST(Pictures, RunnerShots) {
    if (!haveRunner()) GTEST_SKIP() << "no runner in this build";
    gbtest::TempDir dir;
    const std::string assets = gbtest::sourceDir() + "/assets";
    const std::string runner = gbtest::binaryDir() + "/bin/gamebox";
    const std::string script = dir.write("play.txt", "wait 0.1\nshot deep/one.png\nwait 0.1\n");
    // Relative names go under --shots (folders made); --shot-scale sizes every picture.
    gbtest::ProgramRun run = gbtest::runProgram(runner, {"--assets", assets, "--script", script, "--shots", dir.path(),
                                                         "--shot-scale", "0.5", "--shot-at-end", "end.png"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::size_t one = run.output.find("[shot] deep/one.png 192x341");
    const std::size_t end = run.output.find("[shot] end.png 192x341");
    EXPECT_NE(one, std::string::npos) << run.output;
    EXPECT_NE(end, std::string::npos) << run.output;
    EXPECT_LT(one, end);
    Picture p;
    EXPECT_TRUE(readPng(dir.file("deep/one.png"), &p));
    EXPECT_EQ(p.width, 192);
    EXPECT_TRUE(readPng(dir.file("end.png"), &p));

    // A picture too large is refused with a message; the script goes on.
    run = gbtest::runProgram(runner, {"--assets", assets, "--script", script, "--shots", dir.path(), "--shot-scale", "20"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[error] line 2: shot deep/one.png: a 7680x13632 picture is larger than 8192"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[end]"), std::string::npos) << run.output;

    // Bad requests stop before the start.
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string jpeg = dir.write("jpeg.txt", "shot one.jpg\n");
    for (const Bad& b : {Bad{{"--script", jpeg}, "line 1: shot needs a .png file name"},
                         Bad{{"--shot-scale", "0"}, "--shot-scale needs a number above 0"},
                         Bad{{"--shot-scale", "big"}, "--shot-scale needs a number above 0"}}) {
        std::vector<std::string> args = {"--assets", assets};
        args.insert(args.end(), b.args.begin(), b.args.end());
        run = gbtest::runProgram(runner, args);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(b.says), std::string::npos) << run.output;
    }
}

}  // namespace
