// The aim line's trace and its dots.
#include "Classes/bubble/play/lineNode.h"

#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/android/log.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/ui/Widgets.h"

using engine::Vec2;

namespace {

constexpr float kMove = 20;        // points of one full move
// Three full moves of 20 points put the dots 60 points apart along a straight stretch.
constexpr int kMovesPerDot = 3;
constexpr int kDotBudget = 2;      // dots shown after the first reflection without the long line

// Indexed by dot type: six plain pictures, then the light forms in the same colour order, so
// adding 6 to a colour gives its light picture.
const char* const kDotFrames[] = {
    "BlueLine.png",       "GreenLine.png",       "RedLine.png",       "YellowLine.png",
    "PurpleLine.png",     "WhiteLine.png",       "BlueLine_light.png", "GreenLine_light.png",
    "RedLine_light.png",  "YellowLine_light.png", "PurpleLine_light.png", "WhiteLine_light.png",
};

// Initialises an existing sprite again with another frame, which lets a pooled dot change colour.
// An unknown frame name leaves the sprite with the picture it had.
void showFrame(engine::Sprite* s, const char* name) {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        s->initWithSpriteFrameName(name);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "lineNode: no sprite frame %s", name);
    }
}

// The launcher point: the launcher slot plus its parent's position.
Vec2 launcherPoint(const GameLayer* layer) {
    const Shoot_ui* display = layer->shooterDisplay();
    // Without a display or slot the trace starts from the origin instead of failing.
    if (!display || !display->Image_ball_0) return Vec2(0, 0);
    const engine::Node* slot = display->Image_ball_0;
    Vec2 p = slot->getPosition();
    // Adds one level of parent only, so the result is in the display layer's space as long as the
    // slot hangs directly under the display's root.
    if (slot->getParent()) p += slot->getParent()->getPosition();
    return p;
}

}  // namespace

// ---------------------------------------------------------------- line

line* line::create() {
    line* l = new line();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool line::init() {
    Sprite::init();
    showFrame(this, "WhiteLine.png");
    setScale(1.1f);
    return true;
}

line::~line() { removeAllChildrenWithCleanup(true); }

void line::change_type(int type) {
    // Also keeps the index inside kDotFrames, which has 12 entries.
    if (type < 0 || type > 11) return;
    showFrame(this, kDotFrames[type]);
}

void line::update(float) { setPosition(getPosition() + m_step); }

// ---------------------------------------------------------------- lineNode

lineNode* lineNode::create() {
    lineNode* n = new lineNode();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool lineNode::init() {
    Node::init();
    setVisible(false);
    return true;
}

lineNode::~lineNode() {
    // The dots go first, while the pointers in m_dots are still valid; the list is emptied before
    // the remaining children are removed.
    for (line* dot : m_dots) dot->removeFromParentAndCleanup(true);
    m_dots.clear();
    removeAllChildrenWithCleanup(true);
}

int lineNode::maxMoves(float visibleHeight) {
    // A height of 1280 gives 10 * 1280 / 20 = 640 moves. The lower bound of 1 lets the trace run
    // at least one pass even for a zero height.
    const int moves = static_cast<int>(std::ceil(10 * visibleHeight / kMove));
    return moves > 1 ? moves : 1;
}

// Walks a point p along direction d in moves of up to kMove steps. Each pass tests p against the
// bubbles, then the lower edge, then the walls and ceiling, and only then moves on, so a bubble
// touching a wall ends the line before any reflection. The layer is read and not changed, which is
// what lets getLineEndPos share this code.
lineNode::Trace lineNode::trace(const GameLayer* layer, std::vector<Dot>* dots) {
    Trace out;
    const float W = layer->visibleWidth(), H = layer->visibleHeight();
    const float left = Playfield::wallInset(W), right = W - Playfield::wallInset(W);
    const float top = Playfield::ceiling(W, H);
    const float bottom = Playfield::aimFloor(H);
    const float reach = layer->aimReach();
    const bool wheel = layer->levelData().mode == LevelMode::Wheel;

    Vec2 d = layer->aimDirection();
    if (d.y < 0) d = Vec2(-d.x, -d.y);   // a backward aim is traced as its mirror
    // The first tested point lies one full move ahead of the launcher, not on it.
    Vec2 p = launcherPoint(layer) + d * kMove;

    const std::vector<Bubble*>& candidates = wheel ? layer->heldUp() : layer->openFace();
    const engine::Node* board = layer->boardNode();
    const Vec2 boardAt = board ? board->getPosition() : Vec2(0, 0);
    const float rotation = board ? board->getRotation() : 0;

    bool topReflected = false;
    // Bounds the loop for paths that would not end by themselves, such as a level one bouncing
    // between the side walls.
    const int limit = maxMoves(H);
    int inDot = 0;
    while (out.moves < limit) {
        ++out.moves;
        // the path meets a bubble: compared in board coordinates on the rotating board, else on screen
        const Vec2 q = wheel ? Algorithm::GetPosFromAngle(p - boardAt, rotation) : p;
        for (Bubble* c : candidates) {
            const Vec2 at = wheel ? c->getPosition() : c->getPosition() + boardAt;
            // The first bubble in list order that is within reach wins, even if a later one is
            // nearer to p.
            if (q.distance(at) <= reach) {
                out.hit = c;
                out.end = p;
                return out;
            }
        }
        // the path came back below the launcher's row: the line ends there
        if (p.y < bottom) break;
        // a limit turns the path: on the rotating board the ceiling reflects it once (a second
        // time ends the line), and the side walls mirror it everywhere
        if (wheel && p.y >= top) {
            if (topReflected) break;
            if (d.x == d.y) {
                d = Vec2(-d.x, -d.y);
            } else if (d.x > d.y) {
                d.x = -d.x;
            } else {
                d.y = -d.y;
            }
            topReflected = true;
            out.reflected = true;
        } else if (p.x <= left || p.x >= right) {
            // Only the sideways part changes sign, so the path keeps climbing or falling at the
            // same rate.
            d.x = -d.x;
            out.reflected = true;
        }
        // near a limit the move goes point by point and stops on it, so the path never passes a wall
        const Vec2 next = p + d * kMove;
        // Say right is 700, p.x is 695 and d.x is 0.5. A full move would reach 705, so the path
        // goes step by step and stops after ten steps at 700. The next pass finds p.x at the
        // limit, turns d.x to -0.5, and the full move to 690 is free again.
        if ((wheel && next.y >= top) || !(next.x > left && next.x < right)) {
            for (int i = 0; i < kMove; ++i) {
                p += d;
                if (p.x <= left || p.x >= right || (wheel && p.y >= top)) break;
            }
        } else {
            p = next;
        }
        // A shortened move counts like a full one, so dots sit closer together around a
        // reflection.
        if (++inDot == kMovesPerDot) {
            inDot = 0;
            // The dot takes the direction and the reflected flag as they stand now; a turn made
            // later does not alter dots already placed.
            if (dots) dots->push_back(Dot{p, d, out.reflected});
        }
    }
    // Reached when the path fell below the lower edge, met the ceiling a second time or used up
    // its moves; hit is still null in these cases.
    out.end = p;
    return out;
}

void lineNode::initLine(engine::Node* parent, Vec2) {
    GameLayer* layer = dynamic_cast<GameLayer*>(parent);
    if (!layer) return;

    // A new trace may need fewer dots than the last one. Hiding the whole pool first keeps
    // leftovers from showing, since the loop below touches only the dots it uses.
    for (line* dot : m_dots) dot->setVisible(false);
    setVisible(true);
    m_shown = true;
    // Cleared before the trace, so a line that meets no bubble leaves the layer without an aim
    // target.
    layer->setAimTarget(nullptr);
    setLocalZOrder(layer->playing() ? 1 : 4);
    setName("LineNode");

    std::vector<Dot> dots;
    const Trace t = trace(layer, &dots);

    const int kind = layer->aimKind();
    const bool light = layer->aimLit();
    // A kind outside the colours falls back to 5, the white picture, and a lit aim adds 6: kind -1
    // with the light on gives 11, the light white picture.
    const int type = (kind >= 0 && kind <= BubbleKind::LastColour ? kind : 5) + (light ? 6 : 0);
    int budget = kDotBudget;
    bool cut = false;
    for (std::size_t k = 0; k < dots.size(); ++k) {
        line* dot = nullptr;
        // The pool grows only when this trace has more dots than any before it; new dots become
        // children of this node, which then owns them.
        if (k < m_dots.size()) {
            dot = m_dots[k];
        } else {
            dot = line::create();
            if (!dot) break;
            m_dots.push_back(dot);
            addChild(dot, 0);
        }
        dot->change_type(type);
        dot->m_step = dots[k].step;
        dot->m_pointCount = t.moves;
        dot->setPosition(dots[k].pos);
        bool shown = true;
        // Dots before the first reflection are shown. After it, two more use up the budget; the
        // third finds it at 0 and sets cut, and from there on a dot shows only when the aim is
        // lit.
        if (dots[k].afterReflection) {
            if (budget == 0) cut = true;
            if (cut) {
                shown = light;
            } else {
                --budget;
            }
        }
        dot->setVisible(shown);
    }

    if (!t.hit) return;
    Bubble* c = t.hit;
    layer->setAimTarget(c);
    // The row is the bubble's grid y, the same number the board uses as the second part of its
    // keys.
    const int row = static_cast<int>(c->get_m_pos().y);
    const std::vector<Bubble*>& queue = layer->shotQueue();
    const bool magicFront = !queue.empty() && queue.front()->type() == BubbleKind::Magic;
    // The board is walked only when the line has moved to another row and a Magic bubble is first
    // in the queue. Since the two rows differ, no bubble is cleared and lit in the same pass.
    if (row != layer->litRow() && magicFront) {
        for (const auto& entry : layer->board()) {
            Bubble* b = entry.second;
            if (b->type() == BubbleKind::Centre) continue;
            if (entry.first.second == layer->litRow()) b->clear_magic_light();
            if (entry.first.second == row) b->magic_light();
        }
    }
    layer->setLitRow(row);
}

Vec2 lineNode::getLineEndPos(engine::Node* parent, Vec2) {
    const GameLayer* layer = dynamic_cast<GameLayer*>(parent);
    if (!layer) return Vec2(0, 0);
    return trace(layer, nullptr).end;
}

// Changes only this node; the layer keeps the aim target and lit row of the last trace.
void lineNode::delete_line() {
    setVisible(false);
    m_shown = false;
}
