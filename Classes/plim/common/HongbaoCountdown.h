// The in-game red packet's pieces that the board games share, over the interval table of
// Hongbao.h: the countdown text, the icon's motions, the one-second tick in its two orders and
// the "not yet" tip. The widgets are the game layer's children "hongbaomenu" (the icon),
// "hongbaofnt" (the countdown) and "hbhand" (the hand while a packet is ready); what a claim gives
// is each game's own.
#pragma once
#include <string>

#include "Classes/plim/common/Hongbao.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace boardkit {

constexpr const char* kHongbaoIcon = "hongbaomenu";
constexpr const char* kHongbaoClock = "hongbaofnt";
constexpr const char* kHongbaoHand = "hbhand";
constexpr float kHongbaoTipSeconds = 2.0f;

// "%02d:%02d" of minutes and seconds (below 0 shows as 00:00).
std::string hongbaoClockText(int seconds);

// The icon's motions: the damped wobble runs once; the wiggle runs until stopped. Stopping puts
// the icon back at 0°.
void wobbleIcon(engine::Node* icon);
void wiggleIcon(engine::Node* icon);
void stopIcon(engine::Node* icon);

enum class ReadyMotion { Wobble, Wiggle };

struct HongbaoTick {
    ReadyMotion motion = ReadyMotion::Wiggle;
    bool hand = true;           // add "hbhand" when the packet turns ready
    float handScale = 1.0f;
    int presetSeconds = 180;    // the hidden label's text: the interval the claim restarts with
};

// One tick of the countdown `left` on the game layer. Both orders do nothing when the layer lacks
// the icon or the label (a game that never built its widgets). Returns true on the tick on which
// the packet turns ready.
//   Count first: a tick brings `left` down and turns ready on the tick that reaches 0.
//   Check first: a tick that finds 0 with the label still shown turns ready; one that finds 1 or
//   more counts down, so 00:00 shows for one tick.
bool tickCountFirst(engine::Node* layer, int& left, const HongbaoTick& how);
bool tickCheckFirst(engine::Node* layer, int& left, const HongbaoTick& how);

// The "not yet" tip: shown for 2.0 s; a new call starts the 2.0 s again.
void showHongbaoTip(engine::Label* tip);

}  // namespace boardkit
