// The ranking pages and requests; until they come each call is logged.
#include "Classes/rank/RankScene.h"
#include "platform/engine/Log.h"

void RankScene::rankMainPage(int board) { engine::log("RankScene::rankMainPage %d (pending)", board); }
void RankScene::rankSort(int board) { engine::log("RankScene::rankSort %d (pending)", board); }
// No texture is made here: the result is null for every kind, so a caller must test it before use.
engine::Texture* RankScene::getIcon(int kind) {
    engine::log("RankScene::getIcon %d (pending)", kind);
    return nullptr;
}
engine::Node* RankScene::getTouXiang(engine::Texture*) {
    engine::log("RankScene::getTouXiang (pending)");
    return nullptr;
}
// Both numbers reach only the log line. The unnamed data pointer is never read, so null is
// harmless here.
engine::Node* RankScene::rankBanner(InfoData*, int style, int board) {
    engine::log("RankScene::rankBanner style %d board %d (pending)", style, board);
    return nullptr;
}
