// A cell of the tap-to-pop boards: colour 1..5, its look "box01" and, once highlighted, "box02".
#pragma once
#include "platform/engine/Node.h"

class StartBox : public engine::Node {
public:
    static StartBox* createBox(int colour);
    using engine::Node::init;
    bool init(int colour);
    void setBox2();   // highlight
    void setBox1();   // back to the plain look
    int getColour() const { return colour_; }
    bool isHighlighted() const { return highlighted_; }

protected:
    StartBox() = default;

private:
    int colour_ = 1;
    bool highlighted_ = false;
};
