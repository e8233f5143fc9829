// The tap-to-pop game's steps that belong to its gift-box offer, red packets and tutorial
// pages. Until those land each body does the least the rules need and logs that it was
// asked.
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Log.h"

void StartManage::giftBoxOfferDue() { engine::log("StartManage: gift-box offer due (not shown; the game goes on)"); }

void StartManage::setGuide() { engine::log("StartManage: first tutorial page (pending)"); }
void StartManage::setGuide1() { engine::log("StartManage: tutorial page %d (pending)", guideStep); }
void StartManage::setGuideProp(int prop) { engine::log("StartManage: tutorial prop page %d (pending)", prop); }
void StartManage::guideBanner() { engine::log("StartManage: tutorial banner (pending)"); }
void StartManage::endGuide() { engine::log("StartManage: tutorial end (pending)"); }
