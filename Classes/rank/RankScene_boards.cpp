// The boards: rows, lookups, ordering, the score submission and the generated rows.
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/rank/CallHelper.h"
#include "Classes/rank/NetWork.h"
#include "Classes/rank/RankScene.h"
#include "core/KitSettings.h"
#include "core/Thread.h"
#include "platform/engine/Texture.h"
#include "platform/random.h"
#include "platform/workers.h"

namespace {

// The count is raised before it is returned, so the first id is 1 and 0 stays free to mean a row
// that was never added.
std::uint64_t nextRowId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

// The letter is 0x61 with up to two more bits set: the mask 0x14 leaves 0, 4, 0x10 or 0x14, which
// gives a, e, q or u. The digits are drawn into an array first because the order in which function
// arguments are evaluated is not fixed; drawing inside the snprintf call could assign the draws to
// different places.
std::string RankScene::generatedName() {
    const int letter = 0x61 | (platform::random::next() & 0x14);
    int digits[5];
    for (int& d : digits) d = platform::random::next() % 10;
    char name[32];
    std::snprintf(name, sizeof name, "%c_%d%d%d%d%d", letter, digits[0], digits[1], digits[2], digits[3], digits[4]);
    return name;
}

namespace {

// The saved best that an own row of the board is raised to; -1 for a board with none.
int savedBest(int type) {
    // The -1 is a marker and not a score: rankSort tests for it before raising a row, and
    // addGameUserData asks only for the two boards that have a saved best.
    GameData* data = GameData::getInstance();
    if (type == rankboard::kTetris) return data->tetrisModelData.bestScore;
    if (type == rankboard::kStart) return data->startData.bestScore;
    return -1;
}

}  // namespace

// The icon starts null and the body takes this copy's own reference. Copying the bare pointer
// would let two destructors release one reference. The row id is copied as well, so a copy still
// names the same row until a board gives it a new id.
InfoData::InfoData(const InfoData& other)
    : isSelf(other.isSelf),
      name(other.name),
      icon(nullptr),
      iconUrl(other.iconUrl),
      imei(other.imei),
      rank(other.rank),
      score(other.score),
      total(other.total),
      rowId(other.rowId) {
    setIcon(other.icon);
}

// No move operations are declared, so sorting and vector growth also pass through these copies,
// and the texture's references stay balanced while rows change places.
InfoData& InfoData::operator=(const InfoData& other) {
    if (this == &other) return *this;
    isSelf = other.isSelf;
    name = other.name;
    setIcon(other.icon);
    iconUrl = other.iconUrl;
    imei = other.imei;
    rank = other.rank;
    score = other.score;
    total = other.total;
    rowId = other.rowId;
    return *this;
}

InfoData::~InfoData() {
    if (icon) icon->release();
}

void InfoData::setIcon(engine::Texture* texture) { engine::assignRetained(icon, texture); }

RankScene* RankScene::getInstance() {
    static RankScene* instance = new RankScene();   // never destroyed: workers post to it
    return instance;
}

// This is the live vector and not a snapshot: a later addUser, rankSort or replaceBoard shows
// through the reference. An unknown type gets a shared empty list.
const std::vector<InfoData>& RankScene::board(int type) const {
    static const std::vector<InfoData> none;
    return rankboard::valid(type) ? boards[type - rankboard::kFirst] : none;
}

// The pointer leads into the board's vector. Don't keep it across addUser, cleanInfoData,
// replaceBoard or rankSort, which can free the row or put another one in its place.
InfoData* RankScene::getUserData(int type) {
    if (!rankboard::valid(type)) return nullptr;
    for (InfoData& row : boards[type - rankboard::kFirst])
        if (row.isSelf) return &row;
    return nullptr;
}

InfoData* RankScene::getUserData(int index, int type) {
    if (!rankboard::valid(type)) return nullptr;
    std::vector<InfoData>& rows = boards[type - rankboard::kFirst];
    // The test for less than 1 comes first, so a negative index never reaches the unsigned cast.
    // In a board of 3 rows, index 1 is rows[0], 3 is rows[2] and 4 gives null.
    if (index < 1 || static_cast<std::size_t>(index) > rows.size()) return nullptr;
    return &rows[index - 1];
}

// An empty id matches the first row that has none, so this can't tell such rows apart;
// getUserDataByRow can.
InfoData* RankScene::getUserDataByImei(const std::string& imei, int type) {
    if (!rankboard::valid(type)) return nullptr;
    for (InfoData& row : boards[type - rankboard::kFirst])
        if (row.imei == imei) return &row;
    return nullptr;
}

// A row keeps its id through sorting but gets a new one in replaceBoard, so an id remembered from
// before a refill finds nothing instead of a wrong row.
InfoData* RankScene::getUserDataByRow(std::uint64_t rowId, int type) {
    if (!rankboard::valid(type) || rowId == 0) return nullptr;
    for (InfoData& row : boards[type - rankboard::kFirst])
        if (row.rowId == rowId) return &row;
    return nullptr;
}

void RankScene::addUser(const InfoData& row, int type) {
    if (!rankboard::valid(type)) return;
    std::vector<InfoData>& rows = boards[type - rankboard::kFirst];
    if (rows.size() >= zelto::KitSettings::getSize(zelto::KitSettings::kRankMaxRows)) return;
    rows.push_back(row);
    // The id goes on the stored copy and the caller's row stays as it was, so addVirtualUser can
    // add one row to two boards and each copy gets its own id.
    rows.back().rowId = nextRowId();
}

void RankScene::cleanInfoData(int type) {
    if (rankboard::valid(type)) boards[type - rankboard::kFirst].clear();
}

// Rows past the cap are cut from the end. The board is not sorted here and the ranks stay as they
// came in, until rankSort numbers them.
void RankScene::replaceBoard(int type, std::vector<InfoData> rows) {
    if (!rankboard::valid(type)) return;
    const std::size_t cap = zelto::KitSettings::getSize(zelto::KitSettings::kRankMaxRows);
    if (rows.size() > cap) rows.resize(cap);
    for (InfoData& row : rows) row.rowId = nextRowId();
    boards[type - rankboard::kFirst] = std::move(rows);
}

// Both ends are inclusive, hence the + 1 on the end iterator. An empty board arrives as last = -1
// and returns at once, as does a single row.
void RankScene::sortAlgorithm(std::vector<InfoData>& board, int first, int last) {
    if (first < 0 || last >= static_cast<int>(board.size()) || first >= last) return;
    // Stable and n log n: the server sends its rows already ordered, and equal scores keep the
    // order it gave them.
    std::stable_sort(board.begin() + first, board.begin() + last + 1,
                     [](const InfoData& a, const InfoData& b) { return a.score > b.score; });
}

// The order matters: scores are raised first, then sorted, then numbered, since a raised score can
// move the row up. With a saved best of 500, an own row at 300 becomes 500, while one at 700 keeps
// its score.
void RankScene::rankSort(int type) {
    if (!rankboard::valid(type)) return;
    std::vector<InfoData>& rows = boards[type - rankboard::kFirst];
    const int best = savedBest(type);
    for (InfoData& row : rows)
        if (row.isSelf && best >= 0 && row.score < best) row.score = best;
    sortAlgorithm(rows, 0, static_cast<int>(rows.size()) - 1);
    // Every row, the player's own too, is numbered by its place, so the badges count 1, 2, 3 ...
    // down the list and tied scores get places of their own.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<int>(i) + 1;
}

// The code is judged by its first character alone: "0" and "12" pass, "-1" and an empty reply do
// not.
bool RankScene::scoreAccepted(const std::string& resultCode) { return !resultCode.empty() && resultCode[0] != '-'; }

const std::vector<int>& RankScene::submitted(int type) {
    static const std::vector<int> none;
    return rankboard::valid(type) ? submitted_[type - rankboard::kFirst] : none;
}

// The own row takes the new score at once, even a lower one, so the board shows it before the
// server answers. The worker gets only copied values and never touches the board.
void RankScene::sumbitUserScore(int score, int type) {
    if (InfoData* own = getUserData(type)) own->score = score;
    if (rankboard::valid(type)) submitted_[type - rankboard::kFirst].push_back(score);
    platform::startWorker([score, type] {
        const std::string code = CallHelper::submitGameBonus(0, score, 0, 0, type);
        if (!scoreAccepted(code)) {
            // The row keeps the score; fetching now would put the server's older one back.
            kt::LogText("sumbitScore failed: board " + std::to_string(type) + " code \"" + code + "\"");
            return;
        }
        // The fetch ends in a changed board, so it is started from the main thread, and only after
        // the server took the score.
        zelto::Thread::runOnAppMainThread([type] { NetWork::getInstance()->getRankData(type); });
    });
    kt::LogText("sumbitScore");
}

void RankScene::setServerIcon(int type) {
    if (!rankboard::valid(type)) return;
    // The request carries the row id and not a pointer, because the board may be sorted or
    // refilled before the picture arrives.
    for (const InfoData& row : boards[type - rankboard::kFirst])
        if (!row.iconUrl.empty()) NetWork::getInstance()->getUserIcon(row.iconUrl, row.rowId, type);
}

engine::Texture* RankScene::getIcon(int n) {
    char path[64];
    std::snprintf(path, sizeof path, "animation/Rank/pic%d.png", n);
    return engine::TextureCache::getInstance()->addImage(path);
}

void RankScene::setUserInfor(const std::string& name, const std::string& iconUrl) {
    for (int type : {rankboard::kTetris, rankboard::kStart}) {
        InfoData* own = getUserData(type);
        if (!own) continue;
        own->name = name;
        NetWork::getInstance()->getUserIcon(iconUrl, own->rowId, type);
        // The score is copied out here because the own pointer is valid only on the main thread
        // and only while the board stays unchanged; the worker must not read through it.
        const int score = own->score;
        platform::startWorker([score, type] { CallHelper::submitGameBonus(0, score, 0, 0, type); });
    }
}

// Ranks follow the loop while scores are random, so the numbers match the order only after
// rankSort. Rows past the board's cap are dropped by addUser.
void RankScene::addVirtualUser() {
    engine::Texture* avatar = getIcon(1);
    for (int i = 1; i <= 200; ++i) {
        InfoData row;
        row.setIcon(avatar);
        row.rank = i;
        row.name = generatedName();
        row.score = platform::random::next() % 10000;
        addUser(row, rankboard::kTetris);
        row.score = platform::random::next() % 5000;
        addUser(row, rankboard::kStart);
    }
}

void RankScene::addGameUserData() {
    engine::Texture* avatar = getIcon(1);
    for (int type : {rankboard::kTetris, rankboard::kStart}) {
        InfoData row;
        row.isSelf = true;
        row.name = "ME";
        row.setIcon(avatar);
        // This is only a starting value; rankSort gives the row its real place.
        row.rank = 1;
        row.score = savedBest(type);
        addUser(row, type);
    }
}
