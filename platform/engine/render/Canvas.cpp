/*
 * Rasterises polygons and textured quads into a premultiplied 32-bit frame on the CPU. Both
 * fillPolygon and drawImage hand their corners to spans, which cuts them into horizontal runs
 * inside the top scissor; drawImage then maps each run back to texels through the inverse
 * transform. The scissor stack keeps pixel indices inside the frame, while stencils decide whether
 * a pixel is drawn, or only recorded as coverage while a mask is being made. A stencil has to be
 * ended before the drawing it clips.
 */
#include "platform/engine/render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace render {
namespace {

// Rounded c * m / 255 without a division, for values up to 255: 128 * 128 gives (16384 + 128) *
// 257 >> 16 = 64, and 255 * 255 gives 255 again.
inline std::uint32_t mul8(std::uint32_t c, std::uint32_t m) { return (c * m + 128) * 257 >> 16; }

// Source over destination, both premultiplied; without branches (exact for alpha 0 and 255).
inline std::uint32_t over(std::uint32_t d, std::uint32_t s) {
    // Two channels share one word, each in a 16-bit lane with 128 added for rounding; adding lane
    // >> 8 and shifting by 8 divides by 255. Destination alpha 255 under source alpha 128: 255 *
    // 127 + 128 = 32513, plus 127 is 32640, shifted 127.
    const std::uint32_t ia = 255 - (s >> 24);
    std::uint32_t rb = (d & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    // The sum cannot carry into the next channel as long as s is premultiplied: its channels are
    // at most its alpha, and the destination part is at most 255 less that alpha.
    return s + (rb | ag);
}

}  // namespace

PixelRect PixelRect::intersect(const PixelRect& o) const {
    return PixelRect{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

std::uint32_t packFloat(float r, float g, float b, float a) {
    auto c = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return packRGBA(c(r), c(g), c(b), c(a));
}

std::uint32_t tinted(std::uint32_t c, const Tint& t) {
    // The colour factors include the tint's opacity because c is premultiplied; scaling alpha
    // alone would leave channels above it and break over. Opaque white with tint 255, 128, 0 and
    // opacity 128 becomes 128, 64, 0 with alpha 128.
    const std::uint32_t mr = mul8(t.r, t.a), mg = mul8(t.g, t.a), mb = mul8(t.b, t.a);
    return mul8(c & 0xFF, mr) | mul8((c >> 8) & 0xFF, mg) << 8 | mul8((c >> 16) & 0xFF, mb) << 16 |
           mul8(c >> 24, t.a) << 24;
}

namespace {
// One frame's memory per thread, kept between pictures: a fresh block of this size costs more in
// page faults than drawing the frame.
std::vector<std::uint32_t>& frameMemory() {
    static thread_local std::vector<std::uint32_t> memory;
    return memory;
}
}  // namespace

Canvas::Canvas(int width, int height, std::uint32_t clear) : width_(width), height_(height), pixels_(frameMemory()) {
    pixels_.assign(static_cast<std::size_t>(width) * height, clear);
    // The whole frame is the base entry: popScissor leaves it in place, so back() is valid and
    // clipped indices stay inside pixels_.
    scissor_.push_back(PixelRect{0, 0, width, height});
}

Canvas::~Canvas() {
    // Phone-sized frames stay for the next picture; a huge one gives its memory back.
    if (pixels_.capacity() > 2048u * 2048u) std::vector<std::uint32_t>().swap(pixels_);
}

void Canvas::pushScissor(const PixelRect& r) { scissor_.push_back(scissor_.back().intersect(r)); }

void Canvas::popScissor() {
    if (scissor_.size() > 1) scissor_.pop_back();
}

void Canvas::beginStencil(float alphaThreshold) {
    pending_ = std::make_unique<std::vector<std::uint8_t>>(pixels_.size(), 0);
    making_ = pending_.get();
    // 0x100 lies above any 8-bit alpha and marks the mode without an alpha test. A threshold of
    // 0.5 becomes 127, so alpha 128 and up counts.
    stencilAlpha_ = alphaThreshold >= 1 ? 0x100 : static_cast<std::uint32_t>(std::max(0.0f, alphaThreshold) * 255.0f);
}

void Canvas::endStencil(bool inverted) {
    auto mask = std::move(pending_);
    making_ = nullptr;
    if (!mask) return;
    for (std::size_t i = 0; i < mask->size(); ++i) {
        std::uint8_t on = (*mask)[i] ^ (inverted ? 1 : 0);
        // put records coverage without looking at the outer mask, so the two are combined here,
        // after the inversion; later draws then need to test just the top mask.
        if (mask_ && !(*mask_)[i]) on = 0;
        (*mask)[i] = on;
    }
    masks_.push_back(std::move(mask));
    // The masks are held by pointer, so mask_ stays valid when masks_ grows and moves its entries.
    mask_ = masks_.back().get();
}

void Canvas::popStencil() {
    if (!masks_.empty()) masks_.pop_back();
    mask_ = masks_.empty() ? nullptr : masks_.back().get();
}

inline void Canvas::put(std::size_t i, std::uint32_t c) {
    if (making_) {
        // Every covered pixel counts without an alpha test; with one, only texels above it.
        if (stencilAlpha_ >= 0x100 || (c >> 24) > stencilAlpha_) (*making_)[i] = 1;
        return;
    }
    if (mask_ && !(*mask_)[i]) return;
    pixels_[i] = over(pixels_[i], c);
}

// Scanline fill: for each pixel row it collects where the edges cross the row's centre line, sorts
// the crossings and passes on the runs between successive pairs, which is the even-odd rule.
template <class Row>
void Canvas::spans(const Vec2* p, std::size_t n, Row&& row) const {
    if (n < 3) return;
    const PixelRect& clip = scissor_.back();
    if (clip.empty()) return;
    float minY = p[0].y, maxY = p[0].y;
    for (std::size_t i = 1; i < n; ++i) {
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return;
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    if (!std::isfinite(p[0].x) || !std::isfinite(p[0].y)) return;
    const int y0 = std::max(clip.y0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(maxY)) + 1);
    std::vector<float> xs;
    xs.reserve(8);
    for (int y = y0; y < y1; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        xs.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2& a = p[i];
            const Vec2& b = p[(i + 1) % n];
            // Half-open in y, so a corner exactly on the centre line counts once where the outline
            // runs on through it, and a horizontal edge never matches, which keeps b.y - a.y from
            // being zero.
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        if (xs.size() < 2) continue;
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixel centres x + 0.5 within [xs[k], xs[k+1]).
            int xb = static_cast<int>(std::ceil(xs[k] - 0.5f));
            // Crossings at 2.5 and 5.5 give xb = 2 and xe = 5, pixels 2 to 4; a neighbour starting
            // at 5.5 begins with pixel 5, so shared edges leave neither gap nor overlap.
            int xe = static_cast<int>(std::ceil(xs[k + 1] - 0.5f));
            xb = std::max(xb, clip.x0);
            xe = std::min(xe, clip.x1);
            if (xb < xe) row(y, xb, xe);
        }
    }
}

void Canvas::fillPolygon(const std::vector<Vec2>& points, std::uint32_t colour) {
    if ((colour >> 24) == 0 && !making_) return;
    spans(points.data(), points.size(), [&](int y, int xb, int xe) {
        std::size_t i = static_cast<std::size_t>(y) * width_ + xb;
        for (int x = xb; x < xe; ++x, ++i) put(i, colour);
    });
}

void Canvas::drawImage(const AffineTransform& m, const Rect& dest, const Pixels& px, const Rect& src, bool rotated,
                       const Tint& tint, const std::function<bool(float, float)>& keep) {
    if (dest.size.width <= 0 || dest.size.height <= 0 || px.width <= 0 || px.height <= 0) return;
    if (tint.a == 0 && !making_) return;
    const AffineTransform inv = m.inverse();
    if (!std::isfinite(inv.a) || !std::isfinite(inv.tx)) return;
    const Vec2 quad[4] = {m.apply(dest.origin), m.apply(Vec2(dest.getMaxX(), dest.getMinY())),
                          m.apply(Vec2(dest.getMaxX(), dest.getMaxY())), m.apply(Vec2(dest.getMinX(), dest.getMaxY()))};
    // Texel coordinates as affine functions of the local point: u = ua·fx + ub·fy + uc, where
    // fx, fy run 0..1 over dest (fy upwards).
    float ua, ub, uc, va, vb, vc;
    if (!rotated) {
        // fy = 1 is the top of dest and must show the first texel row: with src at y 20 and 40
        // high, fy = 1 gives v = 20 and fy = 0 gives 60.
        ua = src.size.width, ub = 0, uc = src.origin.x;
        va = 0, vb = -src.size.height, vc = src.origin.y + src.size.height;
    } else {
        // Going up in dest moves right in the texture. For a 30 x 40 picture at (10, 20), the top
        // left corner reads u = 50, v = 20, the top right of the stored block.
        ua = 0, ub = src.size.height, uc = src.origin.x;
        va = src.size.width, vb = 0, vc = src.origin.y;
    }
    const float regionW = rotated ? src.size.height : src.size.width;
    const float regionH = rotated ? src.size.width : src.size.height;
    const int uMin = std::clamp(static_cast<int>(std::floor(src.origin.x)), 0, px.width - 1);
    const int vMin = std::clamp(static_cast<int>(std::floor(src.origin.y)), 0, px.height - 1);
    // Inclusive limits of the source region; sampling is clamped to them so that rounding at an
    // edge cannot pick up the neighbouring picture of a sheet. x 10 with width 30 allows 10 to 39.
    const int uMax = std::clamp(static_cast<int>(std::ceil(src.origin.x + regionW)) - 1, uMin, px.width - 1);
    const int vMax = std::clamp(static_cast<int>(std::ceil(src.origin.y + regionH)) - 1, vMin, px.height - 1);
    const float iw = 1.0f / dest.size.width, ih = 1.0f / dest.size.height;
    const std::uint32_t mr = mul8(tint.r, tint.a), mg = mul8(tint.g, tint.a), mb = mul8(tint.b, tint.a), ma = tint.a;
    const bool plain = tint.identity();
    const bool placeholder = px.placeholder();
    // Stencils, masks and partial quads take the general path; plain pictures a tight loop.
    const bool checked = keep || making_ || mask_;
    const std::uint32_t* texels = px.texels.data();
    const std::size_t stride = static_cast<std::size_t>(px.width);
    auto texel = [&](int tu, int tv) {
        if (placeholder) return (tu == 0 || tv == 0 || tu == px.width - 1 || tv == px.height - 1) ? px.border : px.fill;
        return texels[static_cast<std::size_t>(tv) * stride + tu];
    };
    auto tintOf = [&](std::uint32_t c) {
        return mul8(c & 0xFF, mr) | mul8((c >> 8) & 0xFF, mg) << 8 | mul8((c >> 16) & 0xFF, mb) << 16 | mul8(c >> 24, ma) << 24;
    };
    spans(quad, 4, [&](int y, int xb, int xe) {
        const float pxc = static_cast<float>(xb) + 0.5f, pyc = static_cast<float>(y) + 0.5f;
        float lx = inv.a * pxc + inv.c * pyc + inv.tx;
        float ly = inv.b * pxc + inv.d * pyc + inv.ty;
        const float fx = (lx - dest.origin.x) * iw, fy = (ly - dest.origin.y) * ih;
        const float dfx = inv.a * iw, dfy = inv.b * ih;
        // 16.16 fixed point along the span.
        const double u0 = ua * fx + ub * fy + uc, v0 = va * fx + vb * fy + vc;
        const double du = ua * dfx + ub * dfy, dv = va * dfx + vb * dfy;
        // One texel is 65536, so u >> 16 is the column: 3.75 is stored as 245760 and gives 3.
        std::int64_t u = static_cast<std::int64_t>(u0 * 65536.0), v = static_cast<std::int64_t>(v0 * 65536.0);
        const std::int64_t su = static_cast<std::int64_t>(du * 65536.0), sv = static_cast<std::int64_t>(dv * 65536.0);
        std::size_t i = static_cast<std::size_t>(y) * width_ + xb;
        if (!checked && !placeholder && plain && px.opaque && su == 65536 && sv == 0) {
            // An unscaled, unturned opaque picture: rows of texels as they are.
            const int tu = static_cast<int>(u >> 16), tv = static_cast<int>(v >> 16);
            if (tu >= uMin && tu + (xe - xb) - 1 <= uMax && tv >= vMin && tv <= vMax) {
                std::copy_n(texels + static_cast<std::size_t>(tv) * stride + tu, xe - xb, pixels_.data() + i);
                return;
            }
        }
        if (!checked && !placeholder && sv == 0) {
            // Upright pictures: one texel row for the whole span.
            const std::uint32_t* row = texels + static_cast<std::size_t>(std::clamp(static_cast<int>(v >> 16), vMin, vMax)) * stride;
            std::uint32_t* d = pixels_.data() + i;
            // u moves one way along the span: when both ends are inside the picture, all are.
            const int first = static_cast<int>(u >> 16), last = static_cast<int>((u + su * (xe - xb - 1)) >> 16);
            if (first >= uMin && first <= uMax && last >= uMin && last <= uMax) {
                for (int x = xb; x < xe; ++x, ++d, u += su) {
                    std::uint32_t c = row[u >> 16];
                    if (!plain) c = tintOf(c);
                    // Pictures run in stretches of opaque and of clear texels: worth a branch.
                    const std::uint32_t a = c >> 24;
                    if (a == 255) *d = c;
                    else if (a != 0) *d = over(*d, c);
                }
                return;
            }
            for (int x = xb; x < xe; ++x, ++d, u += su) {
                std::uint32_t c = row[std::clamp(static_cast<int>(u >> 16), uMin, uMax)];
                if (!plain) c = tintOf(c);
                *d = over(*d, c);
            }
            return;
        }
        if (!checked && !placeholder) {
            std::uint32_t* d = pixels_.data() + i;
            for (int x = xb; x < xe; ++x, ++d, u += su, v += sv) {
                const int tu = std::clamp(static_cast<int>(u >> 16), uMin, uMax);
                const int tv = std::clamp(static_cast<int>(v >> 16), vMin, vMax);
                std::uint32_t c = texels[static_cast<std::size_t>(tv) * stride + tu];
                if (!plain) c = tintOf(c);
                *d = over(*d, c);
            }
            return;
        }
        // lx and ly advance in the loop header, so a pixel refused by keep still moves the local
        // point and the texel on.
        for (int x = xb; x < xe; ++x, ++i, u += su, v += sv, lx += inv.a, ly += inv.b) {
            if (keep && !keep(lx, ly)) continue;
            const int tu = std::clamp(static_cast<int>(u >> 16), uMin, uMax);
            const int tv = std::clamp(static_cast<int>(v >> 16), vMin, vMax);
            std::uint32_t c = texel(tu, tv);
            if (!plain) c = tintOf(c);
            if (c == 0 && !making_) continue;
            put(i, c);
        }
    });
}

}  // namespace render
}  // namespace engine
