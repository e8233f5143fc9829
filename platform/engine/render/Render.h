// Off-screen drawing of the running scene into an RGBA frame, as the phone's engine would draw
// it on screen: only on request (a runner shot), never on a frame of its own. The other headers
// of this folder are the renderer's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Node;
namespace render {

// Straight (not premultiplied) RGBA, top row first.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at (x, y), y counted from the top; all zero outside.
    std::uint32_t pixel(int x, int y) const;   // 0xAABBGGRR
    std::uint8_t channel(int x, int y, int c) const { return static_cast<std::uint8_t>(pixel(x, y) >> (8 * c)); }
};

// Largest side of a frame that is drawn (at any scale).
constexpr int kMaxFrameSide = 8192;

// Draws a tree (normally the running scene) at `scale` times the GL view's frame size. False
// with a message, drawing nothing, when there is no view or the frame would be empty or larger
// than kMaxFrameSide on a side.
bool drawTree(const Node* root, float scale, Frame* out, std::string* error);
// The running scene (the incoming one during a transition).
bool drawRunningScene(float scale, Frame* out, std::string* error);
// The frame as an 8-bit RGBA PNG.
bool writePng(const Frame& frame, const std::string& path, std::string* error);

}  // namespace render
}  // namespace engine
