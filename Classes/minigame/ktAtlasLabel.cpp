/*
 * Makes centred number labels from digit pictures. The general maker takes its glyph size from
 * stripOf by file name, while the coloured strips share one fixed size; both return null if the
 * label cannot be made.
 */
#include "Classes/minigame/ktAtlasLabel.h"

#include <algorithm>

#include "platform/engine/Label.h"

ktAtlasLabel::Strip ktAtlasLabel::stripOf(const std::string& name) {
    if (name.empty() || name == "ziti/sz.png") return {"ziti/sz.png", 28, 37};
    if (name == "animation/Fail/number_6.png") return {name, 67, 87};
    // The fill-up score digits "ziti/fillup/score_%s.png".
    if (name.rfind("ziti/fillup/score_", 0) == 0) return {name, 30, 40};
    return {name, 28, 37};
}

engine::Label* ktAtlasLabel::createWithInt(int value, const std::string& strip) {
    const Strip s = stripOf(strip);
    // The strip is cut into equal cells starting at '0', so with 28-wide glyphs a 7 is taken from
    // x = 196.
    engine::Label* label = engine::Label::createWithCharMap(s.file, s.glyphWidth, s.glyphHeight, '0');
    if (!label) return nullptr;
    label->setString(std::to_string(value));
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return label;
}

engine::Label* ktAtlasLabel::createZimWithInt(int value, int colour) {
    // Out-of-range colours are pulled to the nearest end, so 9 uses "ziti/zim_4.png".
    colour = std::min(std::max(colour, 0), 4);
    const std::string file = "ziti/zim_" + std::to_string(colour) + ".png";
    engine::Label* label = engine::Label::createWithCharMap(file, 26, 42, '0');
    if (!label) return nullptr;
    label->setString(std::to_string(value));
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return label;
}
