// The record's file: field offsets, the bytes no field names, sizes that are no record, a fresh
// process reading it back, and a save that cannot complete.
#include <filesystem>
#include <fstream>

#include "platform/android/saves.h"
#include "script/QDUserDefault.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/harness.h"

namespace {

using minitest::Mini;

// The file once the saves on their way have landed.
std::string fileBytes(const std::string& path) {
    android::saves::settle();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int32_t intAt(const std::string& bytes, std::size_t off) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[off + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

class Record : public Mini {
protected:
    std::string savePath() const { return device.writable.path() + "/savadata.dat"; }
};

TEST_F(Record, EachFieldLandsAtItsOffset) {
    struct Case {
        const char* field;
        std::size_t offset;
        int width;   // 4 an int, 1 a byte
        void (*set)(GameData&);
        std::int32_t value;
    };
    const Case cases[] = {
        {"tetris hasSave", 0, 1, [](GameData& d) { d.tetrisData.hasSave = 1; }, 1},
        {"tetris savedChess[2][5]", 4 + (13 * 2 + 5) * 4, 4, [](GameData& d) { d.tetrisData.savedChess[2][5] = 4; }, 4},
        {"tetris savedNextKinds[2]", 608, 4, [](GameData& d) { d.tetrisData.savedNextKinds[2] = 6; }, 6},
        {"tetris hongbaoTime", 616, 4, [](GameData& d) { d.tetrisData.hongbaoTime = 77; }, 77},
        {"onezero savedChess[63]", 620 + 4 + 63 * 4, 4, [](GameData& d) { d.onezeroData.savedChess[63] = 9; }, 9},
        {"onezero savedSlotRotations[2]", 620 + 292, 4, [](GameData& d) { d.onezeroData.savedSlotRotations[2] = 3; }, 3},
        {"onezero guideDone", 916, 1, [](GameData& d) { d.onezeroData.guideDone = 1; }, 1},
        {"start board[99]", 924 + 4 + 99 * 4, 4, [](GameData& d) { d.startData.board[99] = 105; }, 105},
        {"start bestScore", 924 + 420, 4, [](GameData& d) { d.startData.bestScore = 1234; }, 1234},
        {"start guideDone", 1348, 1, [](GameData& d) { d.startData.guideDone = 1; }, 1},
        {"start hongbaoCountdown", 1352, 4, [](GameData& d) { d.startData.hongbaoCountdown = 33; }, 33},
        {"angle board[8][7]", 1356 + 4 + (8 * 9 + 7) * 4, 4, [](GameData& d) { d.angleData.board[8][7] = 5; }, 5},
        {"angle bestScore", 1356 + 352, 4, [](GameData& d) { d.angleData.bestScore = 999; }, 999},
        {"angle guideDone", 1712, 1, [](GameData& d) { d.angleData.guideDone = 1; }, 1},
        {"angle clearLimit", 1356 + 364, 4, [](GameData& d) { d.angleData.clearLimit = 61; }, 61},
        {"fill-up mark", 1728, 1, [](GameData& d) { d.fillupData.hasSave = 1; }, 1},
        {"fill-up cells[174]", 1732 + 174 * 4, 4, [](GameData& d) { d.fillupData.cells[174] = 3; }, 3},
        {"fill-up bestScore", 2444, 4, [](GameData& d) { d.fillupData.bestScore = 4321; }, 4321},
        {"fill-up boost mark 3", 2472, 1, [](GameData& d) { d.fillupData.boostMarks[2] = 1; }, 1},
        {"fillUpGuideDone", 2473, 1, [](GameData& d) { d.fillupData.guideDone = 1; }, 1},
        {"tetris model savedChess[9][19]", 2476 + 4 + (20 * 9 + 19) * 4, 4,
         [](GameData& d) { d.tetrisModelData.savedChess[9][19] = 2; }, 2},
        {"tetris model bestScore", 2476 + 840, 4, [](GameData& d) { d.tetrisModelData.bestScore = 8800; }, 8800},
        {"tetris model guideDone", 3324, 1, [](GameData& d) { d.tetrisModelData.guideDone = 1; }, 1},
        {"newbieOffer", 3332, 1, [](GameData& d) { d.newbieOffer = false; }, 0},
        {"diamondCount", 3336, 4, [](GameData& d) { d.diamondCount = 70000; }, 70000},
        {"propCounts[3]", 3352, 4, [](GameData& d) { d.propCounts[3] = 12; }, 12},
        {"hongbaoIndex", 3360, 4, [](GameData& d) { d.hongbaoIndex = 5; }, 5},
        {"hongbaoOpened", 3364, 4, [](GameData& d) { d.hongbaoOpened = 8; }, 8},
        {"angleHongbaoCount", 3368, 4, [](GameData& d) { d.angleHongbaoCount = 2; }, 2},
        {"soundOn", 3372, 1, [](GameData& d) { d.soundOn = false; }, 0},
        {"showAgreement", 3373, 1, [](GameData& d) { d.showAgreement = false; }, 0},
        {"signDay", 3376, 4, [](GameData& d) { d.signDay = 20450; }, 20450},
        {"signCount", 3380, 4, [](GameData& d) { d.signCount = 6; }, 6},
        {"dailyLevelUps", 3384, 4, [](GameData& d) { d.dailyLevelUps = 3; }, 3},
        {"dailyLevelGifts", 3388, 4, [](GameData& d) { d.dailyLevelGifts = 2; }, 2},
        {"wheelNewDay", 3396, 1, [](GameData& d) { d.wheelNewDay = true; }, 1},
        {"wheelDay", 3400, 4, [](GameData& d) { d.wheelDay = 20453; }, 20453},
        {"wheelSpinCount", 3404, 4, [](GameData& d) { d.wheelSpinCount = 19; }, 19},
        {"lobbyVideoCount", 3408, 4, [](GameData& d) { d.lobbyVideoCount = 9; }, 9},
        {"offerThreshold", 3412, 4, [](GameData& d) { d.offerThreshold = 70; }, 70},
        {"offerPopCount", 3416, 4, [](GameData& d) { d.offerPopCount = 49; }, 49},
        {"rankRewardTopDt[2]", 3432, 4, [](GameData& d) { d.rankRewardTopDt[2] = 202601; }, 202601},
        {"plainShopFlag", 3437, 1, [](GameData& d) { d.plainShopFlag = 1; }, 1},
        {"fillUpPropChosen[1]", 3449, 1, [](GameData& d) { d.fillUpPropChosen[1] = 1; }, 1},
        {"rankPromptDone", 3451, 1, [](GameData& d) { d.rankPromptDone = true; }, 1},
    };
    GameData* data = GameData::getInstance();
    data->dataReset();
    const auto base = data->toBlock();
    for (const Case& c : cases) {
        data->dataReset();
        c.set(*data);
        const auto block = data->toBlock();
        const std::string bytes(block.begin(), block.end());
        const std::int32_t got = c.width == 4 ? intAt(bytes, c.offset) : static_cast<unsigned char>(bytes[c.offset]);
        EXPECT_EQ(got, c.value) << c.field;
        // Nothing else moved.
        for (std::size_t i = 0; i < block.size(); ++i)
            if (i < c.offset || i >= c.offset + c.width) {
                ASSERT_EQ(block[i], base[i]) << c.field << " also changed byte " << i;
            }
    }
}

TEST_F(Record, UnnamedBytesAndHighBytesOfFlagsSurviveALoadAndSave) {
    std::string bytes(GameData::kBlockSize, '\0');
    for (std::size_t off : {2474u, 2475u, 3333u, 3356u, 3392u, 3397u, 3420u, 3436u, 3440u, 3452u, 3455u})
        bytes[off] = static_cast<char>(0xA0 + off % 16);
    bytes[1] = 0x7F;            // above the low byte of _tetrisdata's hasSave
    bytes[3336] = 25;           // 25 diamonds
    device.writable.write("savadata.dat", bytes);
    GameData* data = GameData::getInstance();
    data->dataLoad();
    EXPECT_EQ(data->diamondCount, 25);
    data->diamondCount = 40;
    data->tetrisData.hasSave = 1;
    data->dataSave();
    const std::string saved = fileBytes(savePath());
    ASSERT_EQ(saved.size(), GameData::kBlockSize);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (i == 0 || (i >= 3336 && i < 3340)) continue;
        EXPECT_EQ(saved[i], bytes[i]) << "byte " << i;
    }
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(intAt(saved, 3336), 40);
    EXPECT_EQ(QDUserDefault::getInstance()->getIntegerForKey("coins", -1), 40);
}

TEST_F(Record, AnyOtherSizeOrNoFileGivesANewRecord) {
    const struct {
        const char* what;
        std::size_t size;   // SIZE_MAX: no file
    } cases[] = {{"3455 bytes", 3455}, {"3457 bytes", 3457}, {"0 bytes", 0}, {"no file", SIZE_MAX}};
    for (const auto& c : cases) {
        std::filesystem::remove(savePath());
        if (c.size != SIZE_MAX) device.writable.write("savadata.dat", std::string(c.size, '\x11'));
        GameData::resetForTest();
        GameData* data = GameData::getInstance();
        data->dataLoad();
        EXPECT_EQ(data->diamondCount, 0) << c.what;
        EXPECT_EQ(data->offerThreshold, 50) << c.what;
        EXPECT_EQ(data->angleData.clearLimit, 50) << c.what;
        EXPECT_EQ(data->angleData.bestScore, 0) << c.what;
        for (int t : {data->tetrisData.hongbaoTime, data->onezeroData.hongbaoTime, data->angleData.hongbaoTime,
                      data->tetrisModelData.hongbaoTime, data->startData.hongbaoCountdown})
            EXPECT_EQ(t, 180) << c.what;
        EXPECT_TRUE(data->newbieOffer && data->soundOn && data->showAgreement) << c.what;
        EXPECT_EQ(data->toBlock()[2474], 0) << c.what;   // no byte of the bad file carried
    }
}

TEST_F(Record, SavedIndicesAndCountsAreClampedOnLoad) {
    std::string bytes(GameData::kBlockSize, '\0');
    auto put = [&](std::size_t off, std::int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    put(3360, 9);      // hongbaoIndex
    put(3380, -2);     // signCount
    put(3336, -50);    // diamondCount
    put(3344, -1);     // propCounts[1]
    put(3404, -3);     // wheelSpinCount
    device.writable.write("savadata.dat", bytes);
    gbtest::LogCapture log;
    GameData* data = GameData::getInstance();
    data->dataLoad();
    EXPECT_EQ(data->hongbaoIndex, 6);
    EXPECT_EQ(data->signCount, 0);
    EXPECT_EQ(data->diamondCount, 0);
    EXPECT_EQ(data->propCounts[1], 0);
    EXPECT_EQ(data->wheelSpinCount, 0);
    EXPECT_TRUE(log.contains("hongbaoIndex 9"));
}

TEST_F(Record, AFreshProcessReadsTheSavedRecordBack) {
    if (gbtest::Device::isRerun()) {
        GameData* data = GameData::getInstance();
        data->dataLoad();
        EXPECT_EQ(data->diamondCount, 321);
        EXPECT_EQ(data->angleData.bestScore, 5000);
        EXPECT_EQ(data->onezeroData.savedChess[10], 4);
        EXPECT_FALSE(data->soundOn);
        return;
    }
    GameData* data = GameData::getInstance();
    data->dataLoad();
    data->diamondCount = 321;
    data->angleData.bestScore = 5000;
    data->onezeroData.savedChess[10] = 4;
    data->soundOn = false;
    data->dataSave();
    EXPECT_TRUE(device.rerun("Record.AFreshProcessReadsTheSavedRecordBack"));
}

TEST_F(Record, ASaveThatCannotFinishKeepsTheOldFileWhole) {
    GameData* data = GameData::getInstance();
    data->dataLoad();
    data->diamondCount = 15;
    data->dataSave();
    const std::string before = fileBytes(savePath());
    ASSERT_EQ(before.size(), GameData::kBlockSize);
    // The temporary name taken by a folder: the write fails before anything is renamed.
    std::filesystem::create_directory(savePath() + ".tmp");
    gbtest::LogCapture log;
    data->diamondCount = 99;
    data->dataSave();
    EXPECT_EQ(fileBytes(savePath()), before);
    EXPECT_TRUE(log.contains("could not write " + savePath(), "Saves"));
    // The next save, once the way is clear, writes the newest record.
    std::filesystem::remove(savePath() + ".tmp");
    data->diamondCount = 100;
    data->dataSave();
    EXPECT_EQ(intAt(fileBytes(savePath()), 3336), 100);
}

}  // namespace
