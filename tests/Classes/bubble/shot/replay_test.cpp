// A recorded series of shots through the touch handlers on a few boards (classic, comb, rotating,
// boss): after each shot the board, the score and the bubbles that fell must be what they were
// when the series was recorded (fixtures/replay.txt). The board searches are tuned for speed;
// this holds them to the same results. GBTEST_RECORD_REPLAY=1 writes the file anew.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "Classes/bubble/play/GameBox2d.h"
#include "platform/clock.h"
#include "platform/engine/Event.h"
#include "tests/Classes/bubble/shot/shot_fixture.h"

namespace {

using shottest::Shot;

std::string fixturePath() { return gbtest::sourceDir() + "/tests/Classes/bubble/shot/fixtures/replay.txt"; }

std::string cellsLine(int kind, int column, int row) {
    return std::to_string(kind) + "," + std::to_string(column) + "," + std::to_string(row) + ",0\n";
}

// 15 full rows of 11 and 10 from the top, four colours.
std::string classicBoard() {
    std::string csv = "level\n0,40,4,6,1000,2000,3000,0,0\n0,0,0,0\n";
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < (r % 2 ? 10 : 11); ++c) csv += cellsLine((c + r) % 4, c, r);
    return csv;
}

// Chains in columns 0, 2, 4, 6 and 8 with empty columns between them up to the anchors.
std::string combBoard() {
    std::string csv = "level\n0,40,4,11,1000,2000,3000,0,0\n0,0,0,0\n";
    for (int i = 0; i < 120; ++i) csv += cellsLine(i % 4, (i % 5) * 2, i / 5);
    return csv;
}

// 16 columns by 11 rows around the centre.
std::string rotatingBoard() {
    std::string csv = "level\n2,40,4,1,1000,2000,3000,0,8\n0,0,0,0\n";
    for (int r = -10; r <= 0; ++r)
        for (int c = -3; c <= 12; ++c) csv += cellsLine(c == 5 && r == -5 ? 51 : (c + r + 40) % 4, c, r);
    return csv;
}

// FNV-1a over the board's cells in key order: column, row, kind, life, attribute.
std::uint64_t boardHash(const GameLayer* layer) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](int v) {
        for (int i = 0; i < 4; ++i) {
            h ^= static_cast<std::uint8_t>(v >> (8 * i));
            h *= 1099511628211ull;
        }
    };
    for (const auto& entry : layer->board()) {
        mix(entry.first.first);
        mix(entry.first.second);
        mix(entry.second->type());
        mix(entry.second->life());
        mix(entry.second->attribute());
    }
    return h;
}

class Replay : public Shot {
protected:
    void TearDown() override {
        Shot::TearDown();
        platform::testing::useRealClock();
    }

    // Fires the shots at the screen points one by one, each a touch down and up with frames
    // between, and waits out its flight and what follows. One line per shot.
    std::vector<std::string> play(GameLayer* layer, const std::vector<engine::Vec2>& aims) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < aims.size(); ++i) {
            layer->setShootCoolTime(1);
            // Straight to the layer's handlers: what the board shows above the play layer
            // (rewards, hints) is not what is replayed.
            engine::Touch touch;
            touch.setTouchInfo(0, aims[i], aims[i], true);
            layer->onTouchBegan(&touch, nullptr);
            gbtest::frames(2);
            layer->onTouchEnded(&touch, nullptr);
            std::size_t fell = 0;
            for (int f = 0; f < 60 * 4; ++f) {
                gbtest::frames(1);
                if (layer->physics()) fell = std::max(fell, layer->physics()->falling().size());
            }
            std::ostringstream line;
            line << "shot " << i << " cells " << layer->board().size() << " board " << std::hex
                 << boardHash(layer) << std::dec << " score " << layer->score() << " fell " << fell;
            lines.push_back(line.str());
        }
        return lines;
    }

    // The recorded lines of one board.
    static std::vector<std::string> recorded(const std::string& board) {
        std::ifstream in(fixturePath());
        std::vector<std::string> out;
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (line.rfind("board ", 0) == 0) inside = line == "board " + board;
            else if (inside && !line.empty()) out.push_back(line);
        }
        return out;
    }

    // Compares with the recording, or (when asked) replaces the board's part of it.
    static void check(const std::string& board, const std::vector<std::string>& lines) {
        if (std::getenv("GBTEST_RECORD_REPLAY")) {
            std::map<std::string, std::vector<std::string>> all;
            for (const char* b : {"classic", "comb", "rotating", "boss"}) all[b] = recorded(b);
            all[board] = lines;
            std::ofstream out(fixturePath());
            out << "# Written by replay_test with GBTEST_RECORD_REPLAY=1: the state after each shot.\n";
            for (const auto& [name, shots] : all) {
                out << "board " << name << "\n";
                for (const std::string& l : shots) out << l << "\n";
            }
            return;
        }
        const std::vector<std::string> want = recorded(board);
        ASSERT_FALSE(want.empty()) << "nothing recorded for " << board;
        EXPECT_EQ(lines, want);
    }

    // Aims fanned across the upper screen, the same on every board.
    static std::vector<engine::Vec2> fan(int shots) {
        std::vector<engine::Vec2> aims;
        for (int i = 0; i < shots; ++i)
            aims.emplace_back(90.f + static_cast<float>((i * 137) % 540), 760.f + static_cast<float>((i * 53) % 300));
        return aims;
    }

    GameLayer* start(const std::string& csv) {
        // The play layer seeds the random source from the wall clock: a fixed one replays.
        platform::testing::useManualClock(1767225600);
        platform::random::seed(7);
        // Boosters that come into the queue are paid for, so no shop dialog stops the series.
        BubbleDataManager* data = BubbleDataManager::getInstance();
        data->setRainBowBallNum(99);
        data->setFireBallNum(99);
        data->setMagicBallNum(99);
        data->setGold(1000000);
        installLevel(2, csv);
        GameLayer* layer = open(2);
        if (!layer) return nullptr;
        layer->StartGame();
        gbtest::seconds(3);
        layer->setTouch(true);
        return layer;
    }
};

TEST_F(Replay, ShotsOnTheClassicAndCombBoardsEndAsRecorded) {
    const std::pair<const char*, std::string> boards[] = {{"classic", classicBoard()}, {"comb", combBoard()}};
    for (const auto& [name, csv] : boards) {
        SCOPED_TRACE(name);
        GameLayer* layer = start(csv);
        ASSERT_NE(layer, nullptr);
        check(name, play(layer, fan(12)));
    }
}

TEST_F(Replay, ShotsOnTheRotatingBoardEndAsRecorded) {
    GameLayer* layer = start(rotatingBoard());
    ASSERT_NE(layer, nullptr);
    check("rotating", play(layer, fan(10)));
}

TEST_F(Replay, ShotsAtTheBossEndAsRecorded) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/end/fixtures/LevelData/hit.csv", std::ios::binary);
    std::stringstream csv;
    csv << in.rdbuf();
    GameLayer* layer = start(csv.str());
    ASSERT_NE(layer, nullptr);
    check("boss", play(layer, fan(10)));
}

}  // namespace
