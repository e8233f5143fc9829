// The tap-to-pop game's steps that belong to its effects, props, sweep, red packets and tutorial
// pages. Until those land each body does the least the rules need (the sweep still empties the
// cells it is given) and logs that it was asked.
#include "Classes/minigame/StartBox.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Log.h"

void StartManage::initProps() { engine::log("StartManage: prop and red-packet buttons (pending)"); }

void StartManage::addLimitProp() {
    // No gift cell until the props land.
    limitPropCell = kNoCell;
}

int StartManage::propTouch(const engine::Vec2&) { return 0; }

void StartManage::propMotion(int prop) { engine::log("StartManage: propMotion %d (pending)", prop); }

bool StartManage::propProcess(int index, const Cell& cell) {
    engine::log("StartManage: propProcess %d at %d (pending)", index, cell.key());
    return false;
}

void StartManage::useProp4(const Cell& cell) { engine::log("StartManage: useProp4 at %d (pending)", cell.key()); }
void StartManage::useProps(const Cell& cell) { engine::log("StartManage: useProps at %d (pending)", cell.key()); }

void StartManage::addParticle(int, int, int, int) {}

void StartManage::scoreMotion(int points, const Cell& cell) {
    engine::log("StartManage: scoreMotion %d at %d (pending)", points, cell.key());
}

void StartManage::spriteShow(const std::string& name, bool) {
    engine::log("StartManage: spriteShow %s (pending)", name.c_str());
}

void StartManage::retainScoreMotion(int cells, int bonus, float seconds) {
    engine::log("StartManage: retainScoreMotion %d %d %.2f (pending)", cells, bonus, seconds);
}

float StartManage::collectCells(const CellList& cells) {
    for (const Cell& c : cells) removeBox(c, 1);
    return 0.f;
}

void StartManage::openLimitPropOffer() { engine::log("StartManage: limited-prop offer (pending)"); }

void StartManage::giftBoxOfferDue() { engine::log("StartManage: gift-box offer due (not shown; the game goes on)"); }

void StartManage::setGuide() { engine::log("StartManage: first tutorial page (pending)"); }
void StartManage::setGuide1() { engine::log("StartManage: tutorial page %d (pending)", guideStep); }
void StartManage::setGuideProp(int prop) { engine::log("StartManage: tutorial prop page %d (pending)", prop); }
void StartManage::guideBanner() { engine::log("StartManage: tutorial banner (pending)"); }
void StartManage::endGuide() { engine::log("StartManage: tutorial end (pending)"); }
