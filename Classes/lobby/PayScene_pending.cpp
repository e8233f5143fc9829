// Pages the shop builds (gift packs, level pass, the timed game's start page, the wheel); until
// then each call is logged.
#include "Classes/lobby/PayScene.h"
#include "platform/engine/Log.h"

// Each body writes a log line and returns, so callers can run while no page opens and no order is
// placed. Several of these members also have full bodies in the shop and level-pass sources; C++
// allows one definition of each in a program, so a build takes one or the other.
void PayScene::payPage1() { engine::log("PayScene::payPage1 (pending)"); }
void PayScene::payPage2() { engine::log("PayScene::payPage2 (pending)"); }
void PayScene::payPageTwo1() { engine::log("PayScene::payPageTwo1 (pending)"); }
void PayScene::payPage3() { engine::log("PayScene::payPage3 (pending)"); }
void PayScene::payPageTwo3() { engine::log("PayScene::payPageTwo3 (pending)"); }
void PayScene::payPage4() { engine::log("PayScene::payPage4 (pending)"); }
// Logs the page id as passed, before any mapping to a pay id.
void PayScene::paysuccess(int pageId) { engine::log("PayScene::paysuccess %d (pending)", pageId); }
void PayScene::levelReward() { engine::log("PayScene::levelReward (pending)"); }
void PayScene::specialGiftPage(int payId) { engine::log("PayScene::specialGiftPage %d (pending)", payId); }
void PayScene::fillupProp() { engine::log("PayScene::fillupProp (pending)"); }
void PayScene::turnTable() { engine::log("PayScene::turnTable (pending)"); }
void PayScene::tableCallBack(engine::Node*) { engine::log("PayScene::tableCallBack (pending)"); }
void PayScene::menuchange() { engine::log("PayScene::menuchange (pending)"); }
void PayScene::tableReward(int sector) { engine::log("PayScene::tableReward %d (pending)", sector); }
