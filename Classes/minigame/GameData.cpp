/*
 * Converts the GameData singleton to and from a fixed 3456-byte save image and moves that image to
 * and from disk. eachField pairs each saved field with its offset; a Writer walks it when saving
 * and a Reader when loading, so both directions share one layout. Loading copies the raw bytes
 * into carried_, fills the fields from them and then brings doubtful values into range, while a
 * file of the wrong length ends in dataReset. Saving lays the fields over a copy of carried_.
 * dataLoad has to come before the first dataSave, or the constructor's defaults replace the
 * player's stored record.
 */
#include "Classes/minigame/GameData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <type_traits>

#include "script/QDUserDefault.h"
#include "core/FileUtils.h"
#include "platform/android/saves.h"
#include "platform/engine/Log.h"

namespace {

using Block = std::array<std::uint8_t, GameData::kBlockSize>;

// How a field sits in the file: an int, a byte, or an int of which only the low byte is stored.
struct LowByte {
    std::int32_t& v;
};
// The read-only twin: toBlock is const, so the fields it visits are const and cannot bind to
// LowByte's reference.
struct ConstLowByte {
    const std::int32_t& v;
};
template <class T>
auto lowByte(T& v) {
    // if constexpr drops the branch not taken, which lets the two returns have different types
    // under one auto. The wrapper type then selects the one-byte overload; a bare int32_t would
    // match the four-byte one.
    if constexpr (std::is_const_v<T>) return ConstLowByte{v};
    else return LowByte{v};
}

// Shifts fix the byte order whatever the host's: 620 is 0x26C and is stored as 6C 02 00 00. The
// offset is not checked, so off + 3 must stay below kBlockSize.
void putInt(Block& b, std::size_t off, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(u >> (8 * i));
}
std::int32_t getInt(const Block& b, std::size_t off) {
    std::uint32_t u = 0;
    // Widened before the shift: a byte would promote to signed int, and one of 0x80 or more
    // shifted by 24 would run into the sign bit.
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b[off + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Writes each field of the table into the block.
struct Writer {
    Block& b;
    void operator()(std::size_t off, const std::int32_t& v) const { putInt(b, off, v); }
    void operator()(std::size_t off, const std::uint8_t& v) const { b[off] = v; }
    void operator()(std::size_t off, const bool& v) const { b[off] = v ? 1 : 0; }
    // Keeps the low 8 bits, so 256 is stored as 0. The three bytes after it are not written and
    // keep what the block already held.
    void operator()(std::size_t off, ConstLowByte f) const { b[off] = static_cast<std::uint8_t>(f.v); }
    template <std::size_t N>
    void operator()(std::size_t off, const std::int32_t (&v)[N]) const {
        for (std::size_t i = 0; i < N; ++i) putInt(b, off + 4 * i, v[i]);
    }
    template <std::size_t N>
    void operator()(std::size_t off, const std::uint8_t (&v)[N]) const {
        for (std::size_t i = 0; i < N; ++i) b[off + i] = v[i];
    }
    // Rows lie one after another, 4 * B bytes each, and each row goes to the one-dimensional
    // overload. In an [11][13] board at offset 4, row 2 starts at 4 + 4 * 13 * 2 = 108.
    template <std::size_t A, std::size_t B>
    void operator()(std::size_t off, const std::int32_t (&v)[A][B]) const {
        for (std::size_t i = 0; i < A; ++i) (*this)(off + 4 * B * i, v[i]);
    }
};

// Reads each field of the table out of the block.
struct Reader {
    const Block& b;
    void operator()(std::size_t off, std::int32_t& v) const { v = getInt(b, off); }
    void operator()(std::size_t off, std::uint8_t& v) const { v = b[off]; }
    // Any non-zero byte reads as true, so a stored 2 goes back to the file as 1.
    void operator()(std::size_t off, bool& v) const { v = b[off] != 0; }
    // The wrapper is passed by value but holds a reference, so this sets the record's own field,
    // always to 0..255.
    void operator()(std::size_t off, LowByte f) const { f.v = b[off]; }
    template <std::size_t N>
    void operator()(std::size_t off, std::int32_t (&v)[N]) const {
        for (std::size_t i = 0; i < N; ++i) v[i] = getInt(b, off + 4 * i);
    }
    template <std::size_t N>
    void operator()(std::size_t off, std::uint8_t (&v)[N]) const {
        for (std::size_t i = 0; i < N; ++i) v[i] = b[off + i];
    }
    template <std::size_t A, std::size_t B>
    void operator()(std::size_t off, std::int32_t (&v)[A][B]) const {
        for (std::size_t i = 0; i < A; ++i) (*this)(off + 4 * B * i, v[i]);
    }
};

// File offsets of the records.
constexpr std::size_t kAtTetris = 0, kAtOnezero = 620, kAtStart = 924, kAtAngle = 1356, kAtFillup = 1728,
                      kAtTetrisModel = 2476;

constexpr int kMaxInt = std::numeric_limits<int>::max();

// Holds a read index or count to lo..hi (a negative balance or count reads as a fresh 0).
void clampInt(int& v, int lo, int hi, const char* name) {
    if (v >= lo && v <= hi) return;
    const int was = v;
    v = std::min(std::max(v, lo), hi);
    engine::log("GameData: %s %d out of %d..%d, read as %d", name, was, lo, hi, v);
}

// A read value outside lo..hi is replaced by `fresh`, what a new record holds.
void freshIfOutside(int& v, int lo, int hi, int fresh, const char* name) {
    if (v >= lo && v <= hi) return;
    // Logged before the assignment, so the message shows the value that was read.
    engine::log("GameData: %s %d out of %d..%d, read as %d", name, v, lo, hi, fresh);
    v = fresh;
}

GameData* g_instance = nullptr;

}  // namespace

// Creates the record on first use but does not load it: until dataLoad runs, the fields hold their
// in-class defaults and isLoaded() is false.
GameData* GameData::getInstance() {
    if (!g_instance) g_instance = new GameData();
    return g_instance;
}

// Pointers taken from getInstance earlier dangle after this; callers must fetch the instance
// again.
void GameData::resetForTest() {
    delete g_instance;
    g_instance = nullptr;
}

// Self is const GameData when called from toBlock and GameData from fromBlock, so one list serves
// both. A field's C++ type decides how many bytes are moved, so changing a type here changes the
// file layout even when its offset stays the same.
template <class Self, class Visit>
void GameData::eachField(Self& d, Visit&& f) {
    auto& t = d.tetrisData;
    f(kAtTetris + 0, lowByte(t.hasSave));
    f(kAtTetris + 4, t.savedChess);
    // An array's size fixes the next offset: 4 + 11 * 13 * 4 = 576. Resizing a board would make it
    // overlap the fields after it.
    f(kAtTetris + 576, t.savedLevel);
    f(kAtTetris + 580, t.savedScore);
    f(kAtTetris + 584, t.savedTarget);
    f(kAtTetris + 588, t.savedShape);
    f(kAtTetris + 592, t.savedX);
    f(kAtTetris + 596, t.savedY);
    f(kAtTetris + 600, t.savedNextKinds);
    f(kAtTetris + 612, lowByte(t.guideDone));
    f(kAtTetris + 616, t.hongbaoTime);

    auto& o = d.onezeroData;
    f(kAtOnezero + 0, o.hasSave);
    f(kAtOnezero + 4, o.savedChess);
    f(kAtOnezero + 260, o.savedLevel);
    f(kAtOnezero + 264, o.savedScore);
    f(kAtOnezero + 268, o.savedTarget);
    f(kAtOnezero + 272, o.savedSlotShapes);
    f(kAtOnezero + 284, o.savedSlotRotations);
    f(kAtOnezero + 296, o.guideDone);
    f(kAtOnezero + 300, o.hongbaoTime);

    auto& s = d.startData;
    f(kAtStart + 0, s.hasGame);
    f(kAtStart + 4, s.board);
    f(kAtStart + 404, s.level);
    f(kAtStart + 408, s.score);
    f(kAtStart + 412, s.target);
    f(kAtStart + 416, s.roundStartScore);
    f(kAtStart + 420, s.bestScore);
    f(kAtStart + 424, s.guideDone);
    f(kAtStart + 428, s.hongbaoCountdown);

    auto& a = d.angleData;
    f(kAtAngle + 0, lowByte(a.hasSave));
    f(kAtAngle + 4, a.board);
    f(kAtAngle + 328, a.savedLevel);
    f(kAtAngle + 332, a.savedScore);
    f(kAtAngle + 336, a.savedTarget);
    f(kAtAngle + 340, a.savedSlotKinds);
    f(kAtAngle + 352, a.bestScore);
    f(kAtAngle + 356, lowByte(a.guideDone));
    f(kAtAngle + 360, a.clearCounter);
    f(kAtAngle + 364, a.clearLimit);
    f(kAtAngle + 368, a.hongbaoTime);

    auto& u = d.fillupData;
    f(kAtFillup + 0, u.hasSave);
    f(kAtFillup + 4, u.cells);
    // From here the offsets of this record are absolute: 1728 + 4 + 175 * 4 = 2432.
    f(2432, u.score);
    f(2436, u.timeNumber);
    f(2440, u.stageDraw);
    f(2444, u.bestScore);
    f(2448, u.barStage);
    f(2452, u.barCount);
    f(2456, u.scoreMultiplier);
    f(2460, u.multiplierSeconds);
    f(2464, u.idleSeconds);
    // Single bytes are packed without gaps here: 2468, 2469, 2470 to 2472, then 2473.
    f(2468, u.barFull);
    f(2469, u.unused);
    f(2470, u.boostMarks);
    f(2473, u.guideDone);

    auto& m = d.tetrisModelData;
    f(kAtTetrisModel + 0, lowByte(m.hasSave));
    f(kAtTetrisModel + 4, m.savedChess);
    f(kAtTetrisModel + 804, m.savedLevel);
    f(kAtTetrisModel + 808, m.savedScore);
    f(kAtTetrisModel + 812, m.savedTarget);
    f(kAtTetrisModel + 816, m.savedShape);
    f(kAtTetrisModel + 820, m.savedX);
    f(kAtTetrisModel + 824, m.savedY);
    f(kAtTetrisModel + 828, m.savedNextKinds);
    f(kAtTetrisModel + 840, m.bestScore);
    f(kAtTetrisModel + 844, m.savedLines);
    f(kAtTetrisModel + 848, lowByte(m.guideDone));
    f(kAtTetrisModel + 852, m.hongbaoTime);

    // the box's own fields
    f(3332, d.newbieOffer);
    f(3336, d.diamondCount);
    // Four ints fill 3340 to 3355. Bytes 3356 to 3359 belong to no field and come from carried_.
    f(3340, d.propCounts_);
    f(3360, d.hongbaoIndex);
    f(3364, d.hongbaoOpened);
    f(3368, d.angleHongbaoCount);
    f(3372, d.soundOn);
    f(3373, d.showAgreement);
    f(3376, d.signDay_);
    f(3380, d.signCount_);
    f(3384, d.dailyLevelUps_);
    f(3388, d.dailyLevelGifts_);
    f(3396, d.wheelNewDay);
    f(3400, d.wheelDay);
    f(3404, d.wheelSpinCount);
    f(3408, d.lobbyVideoCount);
    f(3412, d.offerThreshold);
    f(3416, d.offerPopCount);
    f(3424, d.rankRewardTopDt);
    f(3437, d.plainShopFlag);
    f(3448, d.fillUpPropChosen);
    f(3451, d.rankPromptDone);
}

std::array<std::uint8_t, GameData::kBlockSize> GameData::toBlock() const {
    // Starting from zeros instead would wipe the unnamed bytes on every save.
    Block b = carried_;
    eachField(*this, Writer{b});
    return b;
}

bool GameData::fromBlock(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != kBlockSize) return false;
    // Must come before the Reader, which reads from carried_. It keeps the bytes as they were
    // read; clamping below changes only the fields, and the next toBlock writes the corrected
    // values over them.
    std::copy(bytes.begin(), bytes.end(), carried_.begin());
    eachField(*this, Reader{carried_});
    clampLoaded();
    return true;
}

// Covers balances, counters, best scores and countdowns. Saved boards, levels and current scores
// stay as read.
void GameData::clampLoaded() {
    clampInt(hongbaoIndex, 0, 6, "hongbaoIndex");
    // The upper bound matters because rollOverDay tests for a complete cycle with ==. A stored 12
    // becomes 7 and so starts over on a later day.
    clampInt(signCount_, 0, kSignCycle, "signCount");
    // The sign-in's day arithmetic (today - signDay) must not wrap: a day before the epoch is no
    // day the box wrote.
    clampInt(signDay_, 0, kMaxInt, "signDay");
    clampInt(diamondCount, 0, kMaxInt, "diamondCount");
    for (int& p : propCounts_) clampInt(p, 0, kMaxInt, "propCounts");
    clampInt(hongbaoOpened, 0, kMaxInt, "hongbaoOpened");
    clampInt(angleHongbaoCount, 0, kMaxInt, "angleHongbaoCount");
    clampInt(dailyLevelUps_, 0, kMaxInt, "dailyLevelUps");
    clampInt(dailyLevelGifts_, 0, kMaxInt, "dailyLevelGifts");
    clampInt(wheelSpinCount, 0, kMaxInt, "wheelSpinCount");
    clampInt(lobbyVideoCount, 0, kMaxInt, "lobbyVideoCount");
    clampInt(offerPopCount, 0, kMaxInt, "offerPopCount");
    // Best scores feed the best-score labels and comparisons; a negative one is none.
    clampInt(startData.bestScore, 0, kMaxInt, "startData.bestScore");
    clampInt(angleData.bestScore, 0, kMaxInt, "angleData.bestScore");
    clampInt(fillupData.bestScore, 0, kMaxInt, "fillupData.bestScore");
    clampInt(tetrisModelData.bestScore, 0, kMaxInt, "tetrisModelData.bestScore");
    // A countdown outside the interval table never reaches zero (below) or reads as days (above).
    freshIfOutside(tetrisData.hongbaoTime, 0, kLongestCountdown, kFreshCountdown, "tetrisData.hongbaoTime");
    // Replaced, not clamped: a stored 5000 becomes 180, where clampInt would give 1800.
    freshIfOutside(onezeroData.hongbaoTime, 0, kLongestCountdown, kFreshCountdown, "onezeroData.hongbaoTime");
    freshIfOutside(startData.hongbaoCountdown, 0, kLongestCountdown, kFreshCountdown, "startData.hongbaoCountdown");
    freshIfOutside(angleData.hongbaoTime, 0, kLongestCountdown, kFreshCountdown, "angleData.hongbaoTime");
    freshIfOutside(tetrisModelData.hongbaoTime, 0, kLongestCountdown, kFreshCountdown,
                   "tetrisModelData.hongbaoTime");
}

void GameData::dataLoad() {
    // Says that a load was run, not that a file was found: it stays true when the record is reset
    // below.
    loaded_ = true;
    // A save handed to the writer and not on disk yet is the record's latest: read after it.
    android::saves::settle();
    zelto::FileUtils* files = zelto::FileUtils::getInstance();
    const std::string dir = files->getWritablePath();
    const std::string path = dir + kFileName;
    std::string bytes;
    {
        // The inner scope closes the file before it may be renamed below.
        std::ifstream in(path, std::ios::binary);
        // One byte more than a record is enough to tell it is none.
        char buffer[kBlockSize + 1];
        in.read(buffer, sizeof buffer);
        // A good file also ends the read early, at 3456 of 3457 bytes, and leaves the stream
        // failed, so the count decides and not the stream state. A missing file gives 0.
        bytes.assign(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (bytes.size() != kBlockSize) {
        // No file, or an empty one, holds nothing to keep, so a first start resets without a log
        // line.
        if (!bytes.empty()) {
            std::error_code error;
            // Asked only for the log, since the read stops at 3457 bytes however long the file is.
            // The error_code form does not throw; on failure the bytes read are reported instead.
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            engine::log("GameData: %s has %ju bytes, not %zu: a new record", kFileName,
                        error ? static_cast<std::uintmax_t>(bytes.size()) : size, kBlockSize);
            // Kept beside before the next save overwrites it: the balance and best scores in it are
            // the player's, whatever went wrong with its length.
            if (files->renameFile(dir, kFileName, kRefusedFileName))
                engine::log("GameData: the refused record is kept as %s", kRefusedFileName);
        }
        // The fresh record exists only in memory until the next dataSave.
        dataReset();
        return;
    }
    // The length was checked above, so the result cannot be false.
    fromBlock(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Resets saved state only: the boot tables, gameType, today and loaded_ keep their values.
void GameData::dataReset() {
    carried_.fill(0);
    tetrisData = _tetrisdata();
    onezeroData = _onezerodata();
    startData = _startdata();
    angleData = _angledate();
    fillupData = _fillupdata();
    tetrisModelData = _tetrismodeldata();
    // Has to follow the struct assignments above, which set the countdowns to 0.
    tetrisData.hongbaoTime = kFreshCountdown;
    onezeroData.hongbaoTime = kFreshCountdown;
    startData.hongbaoCountdown = kFreshCountdown;
    angleData.clearLimit = 50;
    angleData.hongbaoTime = kFreshCountdown;
    tetrisModelData.hongbaoTime = kFreshCountdown;
    // Differs from the in-class default of false, as do showAgreement and offerThreshold from
    // theirs, so a record never loaded is not the same as a reset one.
    newbieOffer = true;
    diamondCount = 0;
    std::fill(std::begin(propCounts_), std::end(propCounts_), 0);
    hongbaoIndex = 0;
    hongbaoOpened = 0;
    angleHongbaoCount = 0;
    soundOn = true;
    showAgreement = true;
    signDay_ = 0;
    signCount_ = 0;
    dailyLevelUps_ = 0;
    dailyLevelGifts_ = 0;
    wheelNewDay = false;
    wheelDay = 0;
    wheelSpinCount = 0;
    lobbyVideoCount = 0;
    offerThreshold = 50;
    offerPopCount = 0;
    std::fill(std::begin(rankRewardTopDt), std::end(rankRewardTopDt), 0);
    plainShopFlag = 0;
    std::fill(std::begin(fillUpPropChosen), std::end(fillUpPropChosen), 0);
    rankPromptDone = false;
}

void GameData::dataSave() {
    const Block block = toBlock();
    zelto::FileUtils* files = zelto::FileUtils::getInstance();
    // The length is passed because the block contains zero bytes, at which a C-string constructor
    // would stop.
    const std::string data(reinterpret_cast<const char*>(block.data()), block.size());
    // Off the frame: the file layer's writer replaces the record whole, so a write cut short never
    // leaves a shorter file, which the next start would read as no record at all.
    files->saveDataToFile(data, files->getWritablePath() + kFileName);
    // The store flushes its whole file: only when the two values it mirrors have changed.
    QDUserDefault* store = QDUserDefault::getInstance();
    const std::string coins = std::to_string(diamondCount);
    // The default is the opposite of the current setting, so a missing key counts as a difference
    // and the first save writes it: with soundOn true, an absent key reads as false.
    const bool storeSound = store->getBoolForKey("sound", !soundOn);
    if (store->getStringForKey("coins") == coins && storeSound == soundOn) return;
    store->setIntegerForKey("coins", diamondCount);
    store->setBoolForKey("sound", soundOn);
    store->save();
}
