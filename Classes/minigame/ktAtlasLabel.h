// Digit-strip number labels.
#pragma once
#include <string>

namespace engine {
class Label;
}

class ktAtlasLabel {
public:
    struct Strip {
        std::string file;
        int glyphWidth;
        int glyphHeight;
    };
    // The strip of a name: "" is "ziti/sz.png" (28 x 37); unknown strips use that glyph size.
    static Strip stripOf(const std::string& name);
    static engine::Label* createWithInt(int value, const std::string& strip);
    // Colour 0..4 of the coloured strips (26 x 42).
    static engine::Label* createZimWithInt(int value, int colour);
};
