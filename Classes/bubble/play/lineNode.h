// The dotted aim line: traced from the launcher along the aim direction, reflected off the side
// walls (on the rotating board once off the top), ended at the first bubble within reach. The
// bubble it ends on becomes the play layer's aim target.
//
// Ownership: the dots are children of the line node, which the play layer owns; the dot list
// only points at them and is reused from its start on every trace.
#pragma once
#include <vector>

#include "platform/engine/Sprite.h"
#include "platform/engine/Types.h"

class Bubble;
class GameLayer;

// One dot of the aim line.
class line : public engine::Sprite {
public:
    static line* create();
    bool init() override;
    ~line() override;

    // The picture of a colour (0-5) or of its light form (6-11); other types keep the picture.
    void change_type(int type);
    // Moves the dot by its step. The aim line never schedules it: dots stay where they are placed.
    void update(float dt) override;

    engine::Vec2 m_step;
    int m_pointCount = 0;

protected:
    line() = default;
};

class lineNode : public engine::Node {
public:
    // Where a trace ended and what it met.
    struct Trace {
        engine::Vec2 end;
        Bubble* hit = nullptr;
        bool reflected = false;
        int moves = 0;
    };

    static lineNode* create();
    bool init() override;
    ~lineNode() override;

    // Traces and draws the line for the play layer given as parent and sets its aim target and
    // lit row. The direction is the layer's aim direction; the touch point is not used.
    void initLine(engine::Node* parent, engine::Vec2 touch);
    // The same trace without drawing and without touching the layer; where it ends.
    engine::Vec2 getLineEndPos(engine::Node* parent, engine::Vec2 touch);
    // Hides the line; the dots stay for reuse.
    void delete_line();

    // A dot the trace placed: where, its direction, and whether the trace had reflected by then.
    struct Dot {
        engine::Vec2 pos;
        engine::Vec2 step;
        bool afterReflection = false;
    };

    // One trace over the layer's board; with a list given, the dots in order.
    static Trace trace(const GameLayer* layer, std::vector<Dot>* dots);
    // Moves a trace may make: enough to cover ten screen heights in full steps.
    static int maxMoves(float visibleHeight);

    bool m_shown = false;
    std::vector<line*> m_dots;

protected:
    lineNode() = default;
};
