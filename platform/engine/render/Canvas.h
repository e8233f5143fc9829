// The renderer's raster: a premultiplied RGBA frame with a scissor rectangle and a stencil mask,
// filled by convex or concave polygons (even-odd) and textured quads through affine transforms.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Types.h"
#include "platform/engine/render/Pixels.h"

namespace engine {
namespace render {

// A tint of straight colour and opacity, 0-255 each.
struct Tint {
    unsigned r = 255, g = 255, b = 255, a = 255;
    bool identity() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Integer pixel rectangle [x0, x1) x [y0, y1), y from the top.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect intersect(const PixelRect& o) const;
};

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t clear);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

    // Scissor (intersected with the current one) and stencil masks, each undone by its pop.
    void pushScissor(const PixelRect& r);
    void popScissor();
    const PixelRect& scissor() const { return scissor_.back(); }
    // While a stencil is being made, draws write coverage into it instead of colour: texels with
    // alpha above the threshold (every covered pixel when the threshold is 1 or more).
    void beginStencil(float alphaThreshold);
    // Ends the stencil and clips to it (or to what it leaves out), within the clip before it.
    void endStencil(bool inverted);
    void popStencil();

    // Local-to-pixel transform m; the local rectangle dest shows the texture rectangle src
    // (texel units, y down); a rotated source holds the picture turned a quarter clockwise.
    // `keep` (optional) limits the quad to local points it accepts.
    void drawImage(const AffineTransform& m, const Rect& dest, const Pixels& pixels, const Rect& src, bool rotated,
                   const Tint& tint, const std::function<bool(float, float)>& keep = nullptr);
    // A polygon in pixel coordinates, even-odd filled with a premultiplied colour.
    void fillPolygon(const std::vector<Vec2>& points, std::uint32_t colour);

private:
    // Calls row(y, xBegin, xEnd) for the pixel centres inside the polygon and the clip.
    template <class Row>
    void spans(const Vec2* points, std::size_t count, Row&& row) const;
    void put(std::size_t index, std::uint32_t colour);

    int width_, height_;
    std::vector<std::uint32_t>& pixels_;   // the thread's frame memory: one canvas at a time
    std::vector<PixelRect> scissor_;
    // Stencil masks: one byte a pixel, 1 = drawable; the top one applies (null: none).
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> masks_;
    std::vector<std::uint8_t>* mask_ = nullptr;
    std::vector<std::uint8_t>* making_ = nullptr;   // the stencil being drawn
    std::unique_ptr<std::vector<std::uint8_t>> pending_;
    std::uint32_t stencilAlpha_ = 0;   // texel alpha must exceed this
};

// Premultiplied colour of straight 0-1 floats (clamped).
std::uint32_t packFloat(float r, float g, float b, float a);
// A premultiplied colour tinted.
std::uint32_t tinted(std::uint32_t c, const Tint& t);

}  // namespace render
}  // namespace engine
