/*
 * Holds the boards' rows by board number in one process-wide object, hands out pointers into them,
 * and notes submitted scores locally without sending them.
 */
#include "Classes/rank/RankScene.h"

#include "platform/engine/Log.h"

RankScene* RankScene::getInstance() {
    static RankScene* instance = new RankScene();
    return instance;
}

InfoData* RankScene::getUserData(int board) {
    auto it = boards_.find(board);
    if (it == boards_.end()) return nullptr;
    for (InfoData& row : it->second)
        if (row.isOwn) return &row;
    return nullptr;
}

InfoData* RankScene::getUserData(int index, int board) {
    auto it = boards_.find(board);
    // Index counts from 1, so 1 gives the first row and 0 is refused.
    if (it == boards_.end() || index < 1 || static_cast<std::size_t>(index) > it->second.size()) return nullptr;
    return &it->second[index - 1];
}

void RankScene::sumbitUserScore(int score, int board) {
    if (InfoData* own = getUserData(board)) own->score = score;
    submitted_[board].push_back(score);
    engine::log("RankScene::sumbitUserScore %d board %d (sending pending)", score, board);
}
