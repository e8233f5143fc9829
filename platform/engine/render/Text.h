// Text drawing through FreeType, each character from the first face of the font chain that holds
// it (Font.h): the label's own font file when the assets hold it, DejaVu Sans, a CJK font.
#pragma once
#include <string>

#include "platform/engine/Label.h"
#include "platform/engine/render/Canvas.h"

namespace engine {
namespace render {

struct TextStyle {
    std::string fontFile;   // a file of the assets, or a system font name (never a file)
    float size = 12;        // points: one line of text
    TextHAlignment h = TextHAlignment::LEFT;
    TextVAlignment v = TextVAlignment::TOP;
    Size box;               // the label's content size; lines break at its width when wrap is on
    bool wrap = false;
};

// Draws text aligned in the local box (0, 0, box) through the local-to-pixel transform m; ink may
// run past the box when the text is wider than the box, as on screen.
void drawText(Canvas& canvas, const AffineTransform& m, const std::string& text, const TextStyle& style,
              const Tint& tint);

// Text of a bitmap font (".fnt") from its page pictures, lines from the top of the box, aligned
// in its width. False, drawing nothing, when the font cannot be read or its pages hold no pixels.
bool drawBitmapFontText(Canvas& canvas, const AffineTransform& m, const std::string& text, const std::string& fntFile,
                        const Size& box, TextHAlignment h, const Tint& tint);

}  // namespace render
}  // namespace engine
