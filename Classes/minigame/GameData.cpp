#include "Classes/minigame/GameData.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "script/QDUserDefault.h"
#include "core/FileUtils.h"
#include "platform/engine/Log.h"

namespace {

using Block = std::array<std::uint8_t, GameData::kBlockSize>;

// Little-endian field access at file offsets.
struct Writer {
    Block& b;
    void i32(std::size_t off, std::int32_t v) const {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    void u8(std::size_t off, std::uint8_t v) const { b[off] = v; }
    // Flags stored in an int of which only the low byte is written.
    void low(std::size_t off, std::int32_t v) const { b[off] = static_cast<std::uint8_t>(v); }
    template <std::size_t N>
    void ints(std::size_t off, const std::int32_t (&v)[N]) const {
        for (std::size_t i = 0; i < N; ++i) i32(off + 4 * i, v[i]);
    }
};

struct Reader {
    const Block& b;
    std::int32_t i32(std::size_t off) const {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b[off + i]) << (8 * i);
        return static_cast<std::int32_t>(u);
    }
    std::uint8_t u8(std::size_t off) const { return b[off]; }
    std::int32_t low(std::size_t off) const { return b[off]; }
    template <std::size_t N>
    void ints(std::size_t off, std::int32_t (&v)[N]) const {
        for (std::size_t i = 0; i < N; ++i) v[i] = i32(off + 4 * i);
    }
};

template <std::size_t A, std::size_t B>
void flat(const Writer& w, std::size_t off, const std::int32_t (&v)[A][B]) {
    for (std::size_t i = 0; i < A; ++i)
        for (std::size_t j = 0; j < B; ++j) w.i32(off + 4 * (i * B + j), v[i][j]);
}
template <std::size_t A, std::size_t B>
void flat(const Reader& r, std::size_t off, std::int32_t (&v)[A][B]) {
    for (std::size_t i = 0; i < A; ++i)
        for (std::size_t j = 0; j < B; ++j) v[i][j] = r.i32(off + 4 * (i * B + j));
}

// File offsets of the records.
constexpr std::size_t kAtTetris = 0, kAtOnezero = 620, kAtStart = 924, kAtAngle = 1356, kAtFillup = 1728,
                      kAtTetrisModel = 2476;


void clampInt(int& v, int lo, int hi, const char* name) {
    if (v >= lo && v <= hi) return;
    const int was = v;
    v = std::min(std::max(v, lo), hi);
    engine::log("GameData: %s %d out of %d..%d, read as %d", name, was, lo, hi, v);
}

GameData* g_instance = nullptr;

}  // namespace

_tetrisdata& _tetrisdata::operator=(const _tetrisdata& o) {
    if (this == &o) return *this;
    hasSave = o.hasSave;
    std::memcpy(savedChess, o.savedChess, sizeof savedChess);
    savedLevel = o.savedLevel;
    savedScore = o.savedScore;
    savedTarget = o.savedTarget;
    savedShape = o.savedShape;
    savedX = o.savedX;
    savedY = o.savedY;
    std::memcpy(savedNextKinds, o.savedNextKinds, sizeof savedNextKinds);
    guideDone = o.guideDone;
    hongbaoTime = o.hongbaoTime;
    return *this;
}

_onezerodata& _onezerodata::operator=(const _onezerodata& o) {
    if (this == &o) return *this;
    hasSave = o.hasSave;
    std::memcpy(savedChess, o.savedChess, sizeof savedChess);
    savedLevel = o.savedLevel;
    savedScore = o.savedScore;
    savedTarget = o.savedTarget;
    std::memcpy(savedSlotShapes, o.savedSlotShapes, sizeof savedSlotShapes);
    std::memcpy(savedSlotRotations, o.savedSlotRotations, sizeof savedSlotRotations);
    guideDone = o.guideDone;
    hongbaoTime = o.hongbaoTime;
    return *this;
}

_startdata& _startdata::operator=(const _startdata& o) {
    if (this == &o) return *this;
    hasGame = o.hasGame;
    std::memcpy(board, o.board, sizeof board);
    level = o.level;
    score = o.score;
    target = o.target;
    roundStartScore = o.roundStartScore;
    bestScore = o.bestScore;
    guideDone = o.guideDone;
    hongbaoCountdown = o.hongbaoCountdown;
    return *this;
}

_angledate& _angledate::operator=(const _angledate& o) {
    if (this == &o) return *this;
    hasSave = o.hasSave;
    std::memcpy(board, o.board, sizeof board);
    savedLevel = o.savedLevel;
    savedScore = o.savedScore;
    savedTarget = o.savedTarget;
    std::memcpy(savedSlotKinds, o.savedSlotKinds, sizeof savedSlotKinds);
    bestScore = o.bestScore;
    guideDone = o.guideDone;
    clearCounter = o.clearCounter;
    clearLimit = o.clearLimit;
    hongbaoTime = o.hongbaoTime;
    return *this;
}

_fillupdata& _fillupdata::operator=(const _fillupdata& o) {
    if (this == &o) return *this;
    hasSave = o.hasSave;
    std::memcpy(cells, o.cells, sizeof cells);
    score = o.score;
    timeNumber = o.timeNumber;
    stageDraw = o.stageDraw;
    bestScore = o.bestScore;
    barStage = o.barStage;
    barCount = o.barCount;
    scoreMultiplier = o.scoreMultiplier;
    multiplierSeconds = o.multiplierSeconds;
    idleSeconds = o.idleSeconds;
    barFull = o.barFull;
    unused = o.unused;
    std::memcpy(boostMarks, o.boostMarks, sizeof boostMarks);
    guideDone = o.guideDone;
    return *this;
}

_tetrismodeldata& _tetrismodeldata::operator=(const _tetrismodeldata& o) {
    if (this == &o) return *this;
    hasSave = o.hasSave;
    std::memcpy(savedChess, o.savedChess, sizeof savedChess);
    savedLevel = o.savedLevel;
    savedScore = o.savedScore;
    savedTarget = o.savedTarget;
    savedShape = o.savedShape;
    savedX = o.savedX;
    savedY = o.savedY;
    std::memcpy(savedNextKinds, o.savedNextKinds, sizeof savedNextKinds);
    bestScore = o.bestScore;
    savedLines = o.savedLines;
    guideDone = o.guideDone;
    hongbaoTime = o.hongbaoTime;
    return *this;
}

GameData* GameData::getInstance() {
    if (!g_instance) g_instance = new GameData();
    return g_instance;
}

void GameData::resetForTest() {
    delete g_instance;
    g_instance = nullptr;
}

std::array<std::uint8_t, GameData::kBlockSize> GameData::toBlock() const {
    Block b = carried_;
    const Writer w{b};
    // _tetrisdata
    w.low(kAtTetris + 0, tetrisData.hasSave);
    flat(w, kAtTetris + 4, tetrisData.savedChess);
    w.i32(kAtTetris + 576, tetrisData.savedLevel);
    w.i32(kAtTetris + 580, tetrisData.savedScore);
    w.i32(kAtTetris + 584, tetrisData.savedTarget);
    w.i32(kAtTetris + 588, tetrisData.savedShape);
    w.i32(kAtTetris + 592, tetrisData.savedX);
    w.i32(kAtTetris + 596, tetrisData.savedY);
    w.ints(kAtTetris + 600, tetrisData.savedNextKinds);
    w.low(kAtTetris + 612, tetrisData.guideDone);
    w.i32(kAtTetris + 616, tetrisData.hongbaoTime);
    // _onezerodata
    w.u8(kAtOnezero + 0, onezeroData.hasSave);
    w.ints(kAtOnezero + 4, onezeroData.savedChess);
    w.i32(kAtOnezero + 260, onezeroData.savedLevel);
    w.i32(kAtOnezero + 264, onezeroData.savedScore);
    w.i32(kAtOnezero + 268, onezeroData.savedTarget);
    w.ints(kAtOnezero + 272, onezeroData.savedSlotShapes);
    w.ints(kAtOnezero + 284, onezeroData.savedSlotRotations);
    w.u8(kAtOnezero + 296, onezeroData.guideDone);
    w.i32(kAtOnezero + 300, onezeroData.hongbaoTime);
    // _startdata
    w.u8(kAtStart + 0, startData.hasGame);
    w.ints(kAtStart + 4, startData.board);
    w.i32(kAtStart + 404, startData.level);
    w.i32(kAtStart + 408, startData.score);
    w.i32(kAtStart + 412, startData.target);
    w.i32(kAtStart + 416, startData.roundStartScore);
    w.i32(kAtStart + 420, startData.bestScore);
    w.u8(kAtStart + 424, startData.guideDone);
    w.i32(kAtStart + 428, startData.hongbaoCountdown);
    // _angledate
    w.low(kAtAngle + 0, angleData.hasSave);
    flat(w, kAtAngle + 4, angleData.board);
    w.i32(kAtAngle + 328, angleData.savedLevel);
    w.i32(kAtAngle + 332, angleData.savedScore);
    w.i32(kAtAngle + 336, angleData.savedTarget);
    w.ints(kAtAngle + 340, angleData.savedSlotKinds);
    w.i32(kAtAngle + 352, angleData.bestScore);
    w.low(kAtAngle + 356, angleData.guideDone);
    w.i32(kAtAngle + 360, angleData.clearCounter);
    w.i32(kAtAngle + 364, angleData.clearLimit);
    w.i32(kAtAngle + 368, angleData.hongbaoTime);
    // the timed tap game's area
    w.u8(kAtFillup + 0, fillupData.hasSave);
    w.ints(kAtFillup + 4, fillupData.cells);
    w.i32(2432, fillupData.score);
    w.i32(2436, fillupData.timeNumber);
    w.i32(2440, fillupData.stageDraw);
    w.i32(2444, fillupData.bestScore);
    w.i32(2448, fillupData.barStage);
    w.i32(2452, fillupData.barCount);
    w.i32(2456, fillupData.scoreMultiplier);
    w.i32(2460, fillupData.multiplierSeconds);
    w.i32(2464, fillupData.idleSeconds);
    w.u8(2468, fillupData.barFull);
    w.u8(2469, fillupData.unused);
    for (int i = 0; i < 3; ++i) w.u8(2470 + i, fillupData.boostMarks[i]);
    w.u8(2473, fillupData.guideDone);
    // _tetrismodeldata
    w.low(kAtTetrisModel + 0, tetrisModelData.hasSave);
    flat(w, kAtTetrisModel + 4, tetrisModelData.savedChess);
    w.i32(kAtTetrisModel + 804, tetrisModelData.savedLevel);
    w.i32(kAtTetrisModel + 808, tetrisModelData.savedScore);
    w.i32(kAtTetrisModel + 812, tetrisModelData.savedTarget);
    w.i32(kAtTetrisModel + 816, tetrisModelData.savedShape);
    w.i32(kAtTetrisModel + 820, tetrisModelData.savedX);
    w.i32(kAtTetrisModel + 824, tetrisModelData.savedY);
    w.ints(kAtTetrisModel + 828, tetrisModelData.savedNextKinds);
    w.i32(kAtTetrisModel + 840, tetrisModelData.bestScore);
    w.i32(kAtTetrisModel + 844, tetrisModelData.savedLines);
    w.low(kAtTetrisModel + 848, tetrisModelData.guideDone);
    w.i32(kAtTetrisModel + 852, tetrisModelData.hongbaoTime);
    // the box's own fields
    w.u8(3332, newbieOffer ? 1 : 0);
    w.i32(3336, diamondCount);
    for (int i = 0; i < 4; ++i) w.i32(3340 + 4 * i, propCounts[i]);
    w.i32(3360, hongbaoIndex);
    w.i32(3364, hongbaoOpened);
    w.i32(3368, angleHongbaoCount);
    w.u8(3372, soundOn ? 1 : 0);
    w.u8(3373, showAgreement ? 1 : 0);
    w.i32(3376, signDay);
    w.i32(3380, signCount);
    w.i32(3384, dailyLevelUps);
    w.i32(3388, dailyLevelGifts);
    w.u8(3396, wheelNewDay ? 1 : 0);
    w.i32(3400, wheelDay);
    w.i32(3404, wheelSpinCount);
    w.i32(3408, lobbyVideoCount);
    w.i32(3412, offerThreshold);
    w.i32(3416, offerPopCount);
    for (int i = 0; i < 3; ++i) w.i32(3424 + 4 * i, rankRewardTopDt[i]);
    w.u8(3437, plainShopFlag);
    for (int i = 0; i < 3; ++i) w.u8(3448 + i, fillUpPropChosen[i]);
    w.u8(3451, rankPromptDone ? 1 : 0);
    return b;
}

bool GameData::fromBlock(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != kBlockSize) return false;
    std::copy(bytes.begin(), bytes.end(), carried_.begin());
    const Reader r{carried_};
    tetrisData.hasSave = r.low(kAtTetris + 0);
    flat(r, kAtTetris + 4, tetrisData.savedChess);
    tetrisData.savedLevel = r.i32(kAtTetris + 576);
    tetrisData.savedScore = r.i32(kAtTetris + 580);
    tetrisData.savedTarget = r.i32(kAtTetris + 584);
    tetrisData.savedShape = r.i32(kAtTetris + 588);
    tetrisData.savedX = r.i32(kAtTetris + 592);
    tetrisData.savedY = r.i32(kAtTetris + 596);
    r.ints(kAtTetris + 600, tetrisData.savedNextKinds);
    tetrisData.guideDone = r.low(kAtTetris + 612);
    tetrisData.hongbaoTime = r.i32(kAtTetris + 616);

    onezeroData.hasSave = r.u8(kAtOnezero + 0);
    r.ints(kAtOnezero + 4, onezeroData.savedChess);
    onezeroData.savedLevel = r.i32(kAtOnezero + 260);
    onezeroData.savedScore = r.i32(kAtOnezero + 264);
    onezeroData.savedTarget = r.i32(kAtOnezero + 268);
    r.ints(kAtOnezero + 272, onezeroData.savedSlotShapes);
    r.ints(kAtOnezero + 284, onezeroData.savedSlotRotations);
    onezeroData.guideDone = r.u8(kAtOnezero + 296);
    onezeroData.hongbaoTime = r.i32(kAtOnezero + 300);

    startData.hasGame = r.u8(kAtStart + 0);
    r.ints(kAtStart + 4, startData.board);
    startData.level = r.i32(kAtStart + 404);
    startData.score = r.i32(kAtStart + 408);
    startData.target = r.i32(kAtStart + 412);
    startData.roundStartScore = r.i32(kAtStart + 416);
    startData.bestScore = r.i32(kAtStart + 420);
    startData.guideDone = r.u8(kAtStart + 424);
    startData.hongbaoCountdown = r.i32(kAtStart + 428);

    angleData.hasSave = r.low(kAtAngle + 0);
    flat(r, kAtAngle + 4, angleData.board);
    angleData.savedLevel = r.i32(kAtAngle + 328);
    angleData.savedScore = r.i32(kAtAngle + 332);
    angleData.savedTarget = r.i32(kAtAngle + 336);
    r.ints(kAtAngle + 340, angleData.savedSlotKinds);
    angleData.bestScore = r.i32(kAtAngle + 352);
    angleData.guideDone = r.low(kAtAngle + 356);
    angleData.clearCounter = r.i32(kAtAngle + 360);
    angleData.clearLimit = r.i32(kAtAngle + 364);
    angleData.hongbaoTime = r.i32(kAtAngle + 368);

    fillupData.hasSave = r.u8(kAtFillup + 0);
    r.ints(kAtFillup + 4, fillupData.cells);
    fillupData.score = r.i32(2432);
    fillupData.timeNumber = r.i32(2436);
    fillupData.stageDraw = r.i32(2440);
    fillupData.bestScore = r.i32(2444);
    fillupData.barStage = r.i32(2448);
    fillupData.barCount = r.i32(2452);
    fillupData.scoreMultiplier = r.i32(2456);
    fillupData.multiplierSeconds = r.i32(2460);
    fillupData.idleSeconds = r.i32(2464);
    fillupData.barFull = r.u8(2468);
    fillupData.unused = r.u8(2469);
    for (int i = 0; i < 3; ++i) fillupData.boostMarks[i] = r.u8(2470 + i);
    fillupData.guideDone = r.u8(2473);

    tetrisModelData.hasSave = r.low(kAtTetrisModel + 0);
    flat(r, kAtTetrisModel + 4, tetrisModelData.savedChess);
    tetrisModelData.savedLevel = r.i32(kAtTetrisModel + 804);
    tetrisModelData.savedScore = r.i32(kAtTetrisModel + 808);
    tetrisModelData.savedTarget = r.i32(kAtTetrisModel + 812);
    tetrisModelData.savedShape = r.i32(kAtTetrisModel + 816);
    tetrisModelData.savedX = r.i32(kAtTetrisModel + 820);
    tetrisModelData.savedY = r.i32(kAtTetrisModel + 824);
    r.ints(kAtTetrisModel + 828, tetrisModelData.savedNextKinds);
    tetrisModelData.bestScore = r.i32(kAtTetrisModel + 840);
    tetrisModelData.savedLines = r.i32(kAtTetrisModel + 844);
    tetrisModelData.guideDone = r.low(kAtTetrisModel + 848);
    tetrisModelData.hongbaoTime = r.i32(kAtTetrisModel + 852);

    newbieOffer = r.u8(3332) != 0;
    diamondCount = r.i32(3336);
    for (int i = 0; i < 4; ++i) propCounts[i] = r.i32(3340 + 4 * i);
    hongbaoIndex = r.i32(3360);
    hongbaoOpened = r.i32(3364);
    angleHongbaoCount = r.i32(3368);
    soundOn = r.u8(3372) != 0;
    showAgreement = r.u8(3373) != 0;
    signDay = r.i32(3376);
    signCount = r.i32(3380);
    dailyLevelUps = r.i32(3384);
    dailyLevelGifts = r.i32(3388);
    wheelNewDay = r.u8(3396) != 0;
    wheelDay = r.i32(3400);
    wheelSpinCount = r.i32(3404);
    lobbyVideoCount = r.i32(3408);
    offerThreshold = r.i32(3412);
    offerPopCount = r.i32(3416);
    for (int i = 0; i < 3; ++i) rankRewardTopDt[i] = r.i32(3424 + 4 * i);
    plainShopFlag = r.u8(3437);
    for (int i = 0; i < 3; ++i) fillUpPropChosen[i] = r.u8(3448 + i);
    rankPromptDone = r.u8(3451) != 0;
    return true;
}

void GameData::clampLoaded() {
    constexpr int kMax = 0x7fffffff;
    clampInt(hongbaoIndex, 0, 6, "hongbaoIndex");
    clampInt(signCount, 0, 7, "signCount");
    clampInt(diamondCount, 0, kMax, "diamondCount");
    for (int& p : propCounts) clampInt(p, 0, kMax, "propCounts");
    clampInt(hongbaoOpened, 0, kMax, "hongbaoOpened");
    clampInt(angleHongbaoCount, 0, kMax, "angleHongbaoCount");
    clampInt(dailyLevelUps, 0, kMax, "dailyLevelUps");
    clampInt(dailyLevelGifts, 0, kMax, "dailyLevelGifts");
    clampInt(wheelSpinCount, 0, kMax, "wheelSpinCount");
    clampInt(lobbyVideoCount, 0, kMax, "lobbyVideoCount");
    clampInt(offerPopCount, 0, kMax, "offerPopCount");
}

void GameData::dataLoad() {
    loaded_ = true;
    const std::string path = zelto::FileUtils::getInstance()->getWritablePath() + kFileName;
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        // One byte more than a record is enough to tell it is none.
        char buffer[kBlockSize + 1];
        in.read(buffer, sizeof buffer);
        bytes.assign(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (bytes.size() != kBlockSize) {
        if (!bytes.empty()) engine::log("GameData: %s has %zu bytes, not %zu: a new record", kFileName, bytes.size(), kBlockSize);
        dataReset();
        return;
    }
    fromBlock(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    clampLoaded();
}

void GameData::dataReset() {
    carried_.fill(0);
    tetrisData = _tetrisdata();
    onezeroData = _onezerodata();
    startData = _startdata();
    angleData = _angledate();
    fillupData = _fillupdata();
    tetrisModelData = _tetrismodeldata();
    tetrisData.hongbaoTime = 180;
    onezeroData.hongbaoTime = 180;
    startData.hongbaoCountdown = 180;
    angleData.clearLimit = 50;
    angleData.hongbaoTime = 180;
    tetrisModelData.hongbaoTime = 180;
    newbieOffer = true;
    diamondCount = 0;
    std::fill(std::begin(propCounts), std::end(propCounts), 0);
    hongbaoIndex = 0;
    hongbaoOpened = 0;
    angleHongbaoCount = 0;
    soundOn = true;
    showAgreement = true;
    signDay = 0;
    signCount = 0;
    dailyLevelUps = 0;
    dailyLevelGifts = 0;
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
    const std::string data(reinterpret_cast<const char*>(block.data()), block.size());
    // Off the frame: the file layer's writer replaces the record whole, so a write cut short never
    // leaves a shorter file, which the next start would read as no record at all.
    files->saveDataToFile(data, files->getWritablePath() + kFileName);
    // The store flushes its whole file: only when the two values it mirrors have changed.
    QDUserDefault* store = QDUserDefault::getInstance();
    const std::string coins = std::to_string(diamondCount);
    const bool storeSound = store->getBoolForKey("sound", !soundOn);
    if (store->getStringForKey("coins") == coins && storeSound == soundOn) return;
    store->setIntegerForKey("coins", diamondCount);
    store->setBoolForKey("sound", soundOn);
    store->save();
}
