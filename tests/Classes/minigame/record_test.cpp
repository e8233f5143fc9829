// The record's file: field offsets, the bytes no field names, sizes that are no record (kept
// beside), hostile values read as fresh ones, the balances that hold at the top, a fresh process
// reading it back, and a save that cannot complete.
#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/android/saves.h"
#include "platform/engine/Settings.h"
#include "script/QDUserDefault.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/harness.h"

namespace {

using minitest::Mini;

// The file once the saves on their way have landed.
std::string fileBytes(const std::string& path) {
    // Saves land some time after dataSave returns, so a read without this wait could still find
    // the previous file.
    android::saves::settle();
    // Binary mode keeps the bytes as they are on every platform. A file that does not open reads
    // as an empty string, so a test that compares two reads checks the size first.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first: 70 11 01 00 in hex is 0x70 + 0x11 * 256 + 65536 = 70000. The
// cast to unsigned char matters, since a signed 0xFF would widen to 0xFFFFFFFF and fill the upper
// bytes. Nothing checks the length, so off + 3 must lie inside the string.
std::int32_t intAt(const std::string& bytes, std::size_t off) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[off + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// The inverse of intAt. The value is shifted as unsigned, so a negative one comes out as its two's
// complement bytes: -7 becomes F9 FF FF FF. The string must already reach off + 3, because nothing
// here makes it longer.
void putInt(std::string& bytes, std::size_t off, std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Adds the record's two file names to the mini-game fixture. The tests write the file through
// device.writable under the plain name and read it back through these full paths, so both
// spellings have to stay the same.
class Record : public Mini {
protected:
    std::string savePath() const { return device.writable.path() + "/savadata.dat"; }
    // Where a file of the wrong size is found again after the new record has been saved over it.
    std::string refusedPath() const { return device.writable.path() + "/savadata.dat.bad"; }
};

// Pins the layout of the saved block one field at a time: reset, set one field, then look at the
// value's own bytes and at the rest of the block. A field that moves, grows or shares bytes with a
// neighbour fails here under its own name.
TEST_F(Record, EachFieldLandsAtItsOffset) {
    struct Case {
        const char* field;
        std::size_t offset;
        int width;   // 4 an int, 1 a byte
        // A plain function pointer is enough because the lambdas capture nothing; the record comes
        // in as the argument.
        void (*set)(GameData&);
        std::int32_t value;
    };
    // Offsets inside a nested block are written as block start + place in the block + index * 4.
    // For savedChess[2][5], with 13 to a row, that is 4 + (13 * 2 + 5) * 4 = 128. Flags that are
    // true on a new record, such as soundOn, are set to false so that the case really changes a
    // byte.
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
        {"diamondCount", 3336, 4, [](GameData& d) { d.creditDiamonds(70000); }, 70000},
        {"propCounts[3]", 3352, 4, [](GameData& d) { d.creditProps(3, 12); }, 12},
        {"hongbaoIndex", 3360, 4, [](GameData& d) { d.hongbaoIndex = 5; }, 5},
        {"hongbaoOpened", 3364, 4, [](GameData& d) { d.hongbaoOpened = 8; }, 8},
        {"angleHongbaoCount", 3368, 4, [](GameData& d) { d.angleHongbaoCount = 2; }, 2},
        {"soundOn", 3372, 1, [](GameData& d) { d.soundOn = false; }, 0},
        {"showAgreement", 3373, 1, [](GameData& d) { d.showAgreement = false; }, 0},
        {"signDay", 3376, 4, [](GameData& d) { d.setUpSignInForTest(20450, 0); }, 20450},
        {"signCount", 3380, 4, [](GameData& d) { d.setUpSignInForTest(0, 6); }, 6},
        {"dailyLevelUps", 3384, 4, [](GameData& d) { d.setUpDailyCountsForTest(3, 0); }, 3},
        {"dailyLevelGifts", 3388, 4, [](GameData& d) { d.setUpDailyCountsForTest(0, 2); }, 2},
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
    // The block of a freshly reset record, against which each case's untouched bytes are compared.
    const auto base = data->toBlock();
    for (const Case& c : cases) {
        // Clears what the case before it set; otherwise that field would count as a stray change
        // in this one.
        data->dataReset();
        c.set(*data);
        // The block is taken straight from memory, so this test depends on neither the file nor
        // the timing of a save.
        const auto block = data->toBlock();
        const std::string bytes(block.begin(), block.end());
        // A flag is read as its single byte because the next one may belong to another field:
        // soundOn is at 3372 and showAgreement at 3373.
        const std::int32_t got = c.width == 4 ? intAt(bytes, c.offset) : static_cast<unsigned char>(bytes[c.offset]);
        EXPECT_EQ(got, c.value) << c.field;
        // Nothing else moved.
        for (std::size_t i = 0; i < block.size(); ++i)
            if (i < c.offset || i >= c.offset + c.width) {
                // The assertion ends the whole test at the first stray byte, so one shifted field
                // does not report thousands of differences.
                ASSERT_EQ(block[i], base[i]) << c.field << " also changed byte " << i;
            }
    }
}

// Bytes that belong to no field have to come back from a load and save as they were, so toBlock
// cannot simply start from zeros. The file is filled by hand, two fields are changed, and the rest
// is compared byte by byte.
TEST_F(Record, UnnamedBytesAndHighBytesOfFlagsSurviveALoadAndSave) {
    std::string bytes(GameData::kBlockSize, '\0');
    // The marks are never zero, so a byte that gets cleared on the way is noticed: 2474 % 16 is
    // 10, which gives 0xAA.
    for (std::size_t off : {2474u, 2475u, 3333u, 3356u, 3392u, 3397u, 3420u, 3436u, 3440u, 3452u, 3455u})
        bytes[off] = static_cast<char>(0xA0 + off % 16);
    bytes[1] = 0x7F;            // above the low byte of _tetrisdata's hasSave
    bytes[3336] = 25;           // 25 diamonds
    device.writable.write("savadata.dat", bytes);
    GameData* data = GameData::getInstance();
    data->dataLoad();
    EXPECT_EQ(data->diamonds(), 25);
    recordsetup::setDiamonds(data, 40);
    data->tetrisData.hasSave = 1;
    data->dataSave();
    const std::string saved = fileBytes(savePath());
    ASSERT_EQ(saved.size(), GameData::kBlockSize);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // Skips only what the test changed itself: the low byte of hasSave and the four bytes of
        // the diamonds. Byte 1 is still compared, so setting the flag must not touch the bytes
        // above it. The zero countdowns are compared too: a stored 0 is in range and is not
        // replaced by 180.
        if (i == 0 || (i >= 3336 && i < 3340)) continue;
        EXPECT_EQ(saved[i], bytes[i]) << "byte " << i;
    }
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(intAt(saved, 3336), 40);
    // Saving also puts the diamonds under the "coins" key. The default of -1 tells a missing key
    // from a balance of 0.
    EXPECT_EQ(QDUserDefault::getInstance()->getIntegerForKey("coins", -1), 40);
}

TEST_F(Record, AnyOtherSizeOrNoFileGivesANewRecord) {
    const struct {
        const char* what;
        std::size_t size;   // SIZE_MAX: no file
    } cases[] = {{"3455 bytes", 3455}, {"3457 bytes", 3457}, {"0 bytes", 0}, {"no file", SIZE_MAX}};
    for (const auto& c : cases) {
        // Removes the file the previous case left, without which the "no file" case would load
        // that one.
        std::filesystem::remove(savePath());
        // Filled with 0x11 rather than zeros, so a value taken over from the file cannot pass for
        // a default of 0.
        if (c.size != SIZE_MAX) device.writable.write("savadata.dat", std::string(c.size, '\x11'));
        // The record is a single shared instance; dropping it keeps the previous case's values
        // from standing in for loaded ones.
        GameData::resetForTest();
        GameData* data = GameData::getInstance();
        data->dataLoad();
        EXPECT_EQ(data->diamonds(), 0) << c.what;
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

// A file of the right size is accepted, but single values in it are brought into range. An index
// that is too high drops to the last valid one (9 becomes 6), while negative counts become 0.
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
    EXPECT_EQ(data->signCount(), 0);
    EXPECT_EQ(data->diamonds(), 0);
    EXPECT_EQ(data->propCount(1), 0);
    EXPECT_EQ(data->wheelSpinCount, 0);
    EXPECT_TRUE(log.contains("hongbaoIndex 9"));
}

TEST_F(Record, AFreshProcessReadsTheSavedRecordBack) {
    // The test body runs in two processes. The second one takes this branch and must return before
    // the code below, which would otherwise overwrite the record and start yet another process.
    if (gbtest::Device::isRerun()) {
        GameData* data = GameData::getInstance();
        data->dataLoad();
        EXPECT_EQ(data->diamonds(), 321);
        EXPECT_EQ(data->angleData.bestScore, 5000);
        EXPECT_EQ(data->onezeroData.savedChess[10], 4);
        EXPECT_FALSE(data->soundOn);
        return;
    }
    GameData* data = GameData::getInstance();
    data->dataLoad();
    recordsetup::setDiamonds(data, 321);
    data->angleData.bestScore = 5000;
    data->onezeroData.savedChess[10] = 4;
    data->soundOn = false;
    data->dataSave();
    // The string repeats this test's suite and name, so renaming the test means changing it here
    // as well.
    EXPECT_TRUE(device.rerun("Record.AFreshProcessReadsTheSavedRecordBack"));
}

TEST_F(Record, ASaveThatCannotFinishKeepsTheOldFileWhole) {
    GameData* data = GameData::getInstance();
    data->dataLoad();
    recordsetup::setDiamonds(data, 15);
    data->dataSave();
    const std::string before = fileBytes(savePath());
    // Makes sure there is a whole record to protect; two empty reads would also compare equal
    // further down.
    ASSERT_EQ(before.size(), GameData::kBlockSize);
    // The temporary name taken by a folder: the write fails before anything is renamed.
    std::filesystem::create_directory(savePath() + ".tmp");
    // Has to exist before the failing save, or its message would be missed.
    gbtest::LogCapture log;
    recordsetup::setDiamonds(data, 99);
    data->dataSave();
    // Reading the file also waits for the failing save to end, so this line must stay ahead of the
    // log check.
    EXPECT_EQ(fileBytes(savePath()), before);
    EXPECT_TRUE(log.contains("could not write " + savePath(), "Saves"));
    // The next save, once the way is clear, writes the newest record.
    std::filesystem::remove(savePath() + ".tmp");
    recordsetup::setDiamonds(data, 100);
    data->dataSave();
    EXPECT_EQ(intAt(fileBytes(savePath()), 3336), 100);
}

TEST_F(Record, ARecordOfAnotherSizeIsKeptBesideBeforeTheFirstSave) {
    // One byte short, one byte long and 1 MiB too long: the last shows that a much larger file is
    // also kept whole and reported with its real size.
    const std::size_t sizes[] = {GameData::kBlockSize - 1, GameData::kBlockSize + 1, GameData::kBlockSize + (1u << 20)};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        putInt(bytes, 3336, 777);   // the player's diamonds, which the reset must not lose for good
        device.writable.write("savadata.dat", bytes);
        // An earlier refused file already holds the name, so the test also covers its replacement
        // by the newer one.
        device.writable.write("savadata.dat.bad", "an older refused record");
        GameData::resetForTest();
        GameData* data = GameData::getInstance();
        gbtest::LogCapture log;
        data->dataLoad();
        EXPECT_EQ(data->diamonds(), 0);
        EXPECT_TRUE(log.contains("has " + std::to_string(size) + " bytes")) << "the log gives the real size";
        data->dataSave();
        // Compared byte for byte, which covers the 777 diamonds: the new record starts at 0, but
        // the old balance can still be found in this file.
        EXPECT_EQ(fileBytes(refusedPath()), bytes);
        EXPECT_EQ(fileBytes(savePath()).size(), GameData::kBlockSize);
    }
}

// Puts one bad value at a time into an otherwise zero record. Countdowns are kept from 0 to 1800
// and go back to 180 outside that range, so 1800 stays and 1801 does not; the other fields here
// fall back to 0.
TEST_F(Record, HostileValuesReadAsFreshOnes) {
    const struct {
        const char* what;
        std::size_t offset;
        std::int32_t value;
        int (*read)(const GameData&);
        int expected;
    } cases[] = {
        {"tap-to-pop countdown below 0", 1352, -1, [](const GameData& d) { return d.startData.hongbaoCountdown; }, 180},
        {"tap-to-pop countdown of 10^6", 1352, 1000000, [](const GameData& d) { return d.startData.hongbaoCountdown; }, 180},
        {"the longest countdown is kept", 1352, 1800, [](const GameData& d) { return d.startData.hongbaoCountdown; }, 1800},
        {"11x13 countdown", 616, -7, [](const GameData& d) { return d.tetrisData.hongbaoTime; }, 180},
        {"8x8 countdown", 920, 1801, [](const GameData& d) { return d.onezeroData.hongbaoTime; }, 180},
        {"hex countdown", 1724, INT_MIN, [](const GameData& d) { return d.angleData.hongbaoTime; }, 180},
        {"10x20 countdown", 3328, INT_MAX, [](const GameData& d) { return d.tetrisModelData.hongbaoTime; }, 180},
        {"a negative balance", 3336, -2147483646, [](const GameData& d) { return d.diamonds(); }, 0},
        {"a negative best score", 1708, -9, [](const GameData& d) { return d.angleData.bestScore; }, 0},
        {"a sign-in day before the epoch", 3376, INT_MIN, [](const GameData& d) { return d.signDay(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes(GameData::kBlockSize, '\0');
        putInt(bytes, c.offset, c.value);
        device.writable.write("savadata.dat", bytes);
        GameData::resetForTest();
        // A new capture for each case, so a message from an earlier one cannot satisfy the check
        // below.
        gbtest::LogCapture log;
        GameData::getInstance()->dataLoad();
        EXPECT_EQ(c.read(*GameData::getInstance()), c.expected);
        // A warning is expected exactly when the value was replaced: 1801 read as 180 logs one,
        // while 1800 read as 1800 must log none.
        EXPECT_EQ(log.contains("out of"), c.value != c.expected);
    }
    // A file of 0xFF bytes makes every countdown -1: every one starts afresh, and the day's
    // roll-over against that sign-in day does not wrap.
    device.writable.write("savadata.dat", std::string(GameData::kBlockSize, '\xff'));
    GameData::resetForTest();
    GameData* data = GameData::getInstance();
    data->dataLoad();
    for (int t : {data->tetrisData.hongbaoTime, data->onezeroData.hongbaoTime, data->angleData.hongbaoTime,
                  data->tetrisModelData.hongbaoTime, data->startData.hongbaoCountdown})
        EXPECT_EQ(t, 180);
    // The latest day an int can hold. Taking a sign-in day of -1 from it would give 2147483648,
    // one more than a 32-bit int can hold.
    data->today = INT_MAX;
    data->rollOverDay();
    EXPECT_EQ(data->signCount(), 0);
}

TEST_F(Record, CreditsHoldAtTheTopAndASpendNeedsTheWholePrice) {
    GameData* data = GameData::getInstance();
    data->dataLoad();
    const struct {
        const char* what;
        int balance;
        int credit;
        int expected;
    } credits[] = {
        {"a packet on a balance near the top", 2147483640, 10, INT_MAX},
        {"a credit at the top", INT_MAX, INT_MAX, INT_MAX},
        {"an ordinary credit", 5, 10, 15},
        {"a negative credit is refused", 5, -10, 5},
    };
    int kind = 0;   // a prop kind of its own for each case, empty on the new record
    for (const auto& c : credits) {
        SCOPED_TRACE(c.what);
        // Empties the balance left by the case before and then credits the starting amount, so the
        // diamonds need no reset between cases.
        recordsetup::setDiamonds(data, c.balance);
        // In the first case the plain sum would be 2147483640 + 10 = 2147483650, which is 3 above
        // INT_MAX; the balance stops at 2147483647 instead.
        data->creditDiamonds(c.credit);
        EXPECT_EQ(data->diamonds(), c.expected);
        data->creditProps(kind, c.balance);
        // The credit before this one only set the starting amount. This is the one under test, and
        // it follows the same rules as the diamonds.
        data->creditProps(kind, c.credit);
        EXPECT_EQ(data->propCount(kind), c.expected);
        ++kind;
    }
    data->dataSave();
    // The 5 comes from the last row of the table, whose negative credit was refused. Reordering
    // the rows changes this number.
    EXPECT_EQ(intAt(fileBytes(savePath()), 3336), 5);
    recordsetup::setDiamonds(data, 2147483640);
    data->creditDiamonds(10);
    data->dataSave();
    EXPECT_EQ(intAt(fileBytes(savePath()), 3336), INT_MAX) << "saved as it is, not wrapped";

    recordsetup::setDiamonds(data, 49);
    // One diamond short: the spend is refused outright and takes nothing, rather than emptying the
    // balance. The next spend asks for exactly what is there and succeeds.
    EXPECT_FALSE(data->trySpendDiamonds(50));
    EXPECT_EQ(data->diamonds(), 49);
    EXPECT_TRUE(data->trySpendDiamonds(49));
    EXPECT_EQ(data->diamonds(), 0);
    EXPECT_FALSE(data->trySpendDiamonds(-1)) << "a negative price would be a credit";
    EXPECT_EQ(data->diamonds(), 0);
    // The cases above left props behind (kind 0 is at INT_MAX), so the record is reset before
    // trying to spend from an empty kind.
    data->dataReset();
    EXPECT_FALSE(data->trySpendProp(0));
    EXPECT_EQ(data->propCount(0), 0);
    // One past the last valid index has to be turned down, not used to reach beyond the counts.
    EXPECT_FALSE(data->trySpendProp(GameData::kPropKinds));
}

// These two values live in the engine's settings, outside the record's file, so loading the record
// does not check them; the getters have to. A level of INT_MAX reads as 0, while a prop count of
// INT_MAX is valid and kept.
TEST_F(Record, SettingsTheGamesCountOnAreBounded) {
    GameData* data = GameData::getInstance();
    engine::Settings* settings = engine::Settings::getInstance();
    const struct {
        const char* key;
        int stored;
        int (*read)(GameData*);
        int expected;
    } cases[] = {
        {"TgLevel_post", INT_MIN, [](GameData* d) { return d->getTgLevelPost(); }, 0},
        {"TgLevel_post", INT_MAX, [](GameData* d) { return d->getTgLevelPost(); }, 0},
        {"TgLevel_post", 12, [](GameData* d) { return d->getTgLevelPost(); }, 12},
        {"limitprop_2", -3, [](GameData* d) { return d->getLimitPropNum(2); }, 0},
        {"limitprop_2", INT_MAX, [](GameData* d) { return d->getLimitPropNum(2); }, INT_MAX},
    };
    for (const auto& c : cases) {
        // Written directly to the settings, past changeLimitPropNum, to put values there that its
        // own limits would stop.
        settings->setIntegerForKey(c.key, c.stored);
        EXPECT_EQ(c.read(data), c.expected) << c.key << " " << c.stored;
    }
    // Starts from the INT_MAX that the last row of the table stored under limitprop_2, so that row
    // has to stay last.
    data->changeLimitPropNum(2, 1);
    EXPECT_EQ(data->getLimitPropNum(2), INT_MAX) << "held at the top";
    settings->setIntegerForKey("limitprop_2", 0);
    data->changeLimitPropNum(2, -1);
    EXPECT_EQ(data->getLimitPropNum(2), 0) << "never below none";
}

}  // namespace
