/*
 * Builds a coloured cell and switches it between a plain and a highlighted picture. The plain
 * sprite is made with the cell, the highlighted one at the first setBox2; after that the two are
 * shown and hidden in turn, and highlighted_ tells which is up.
 */
#include "Classes/minigame/StartBox.h"

#include "platform/engine/Sprite.h"

namespace {
const char* const kNames[] = {"blue", "green", "pink", "purple", "yellow"};
std::string look(int colour, const char* suffix) {
    // Colour 3 gives index 2 and, with "2.png", the path "animation/Start/el_pink2.png".
    const int i = (colour >= 1 && colour <= 5) ? colour - 1 : 0;
    return std::string("animation/Start/el_") + kNames[i] + suffix;
}
}  // namespace

StartBox* StartBox::createBox(int colour) {
    auto* box = new StartBox();
    if (!box->init(colour)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool StartBox::init(int colour) {
    if (!engine::Node::init() || colour < 1 || colour > 5) return false;
    colour_ = colour;
    setCascadeOpacityEnabled(true);
    engine::Sprite* plain = engine::Sprite::create(look(colour, "2.png"));
    if (!plain) return false;
    plain->setName("box01");
    plain->setPosition(engine::Vec2(0, 0));
    addChild(plain);
    return true;
}

void StartBox::setBox2() {
    if (highlighted_) return;
    engine::Node* plain = getChildByName("box01");
    engine::Node* lit = getChildByName("box02");
    if (!lit) {
        engine::Sprite* s = engine::Sprite::create(look(colour_, "211.png"));
        // Leaving before the plain sprite is hidden keeps the cell visible, and highlighted_ stays
        // false, so a later call tries again.
        if (!s) return;
        s->setName("box02");
        if (plain) s->setPosition(plain->getPosition());
        addChild(s);
        lit = s;
    }
    if (plain) plain->setVisible(false);
    lit->setVisible(true);
    highlighted_ = true;
}

void StartBox::setBox1() {
    if (!highlighted_) return;
    if (engine::Node* plain = getChildByName("box01")) plain->setVisible(true);
    if (engine::Node* lit = getChildByName("box02")) lit->setVisible(false);
    highlighted_ = false;
}
