/*
 * Holds the default operations of a board game: start, run and Resurrection do nothing but set
 * gameState to RUNNING unless a game overrides them.
 */
#include "Classes/minigame/BaseManage.h"

bool BaseManage::init() { return engine::Layer::init(); }
int BaseManage::getDiamond() { return diamond; }
void BaseManage::setDiamond(int value) { diamond = value; }
_TOUCH_STATE BaseManage::getTouchState() { return touchState; }
void BaseManage::setTouchState(_TOUCH_STATE state) { touchState = state; }
void BaseManage::start() { gameState = RUNNING; }
void BaseManage::run() { gameState = RUNNING; }
void BaseManage::Resurrection() { gameState = RUNNING; }
