// The scene walk: the engine's draw order (negative z children, the node, the rest; invisible
// subtrees skipped), each node's world transform, displayed colour and opacity, and the clips of
// clipping nodes, clipping layouts, scroll, list and page views and table views.
#include "platform/engine/render/Render.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Transition.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/TileMap.h"
#include "platform/engine/ext/TableView.h"
#include "platform/engine/render/Canvas.h"
#include "platform/engine/render/Text.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

namespace engine {
namespace render {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// A picture to draw: its pixels and the part of them that is the image.
struct Picture {
    std::shared_ptr<const Pixels> pixels;
    Rect src;              // texel rectangle (unrotated size)
    bool rotated = false;
    Size original;         // untrimmed size
    Vec2 offset;           // trimmed rectangle's offset from the centre
};

// A trimmed sheet frame keeps its untrimmed size and offset, from which drawPicture puts the
// visible part back in its place.
bool frameOf(SpriteFrame* f, Picture* out) {
    if (!f || !f->getTexture()) return false;
    out->pixels = texturePixels(f->getTexture());
    out->src = f->getRect();
    out->rotated = f->isRotated();
    out->original = f->getOriginalSize();
    out->offset = f->getOffset();
    return out->pixels != nullptr;
}

// LOCAL names are first looked up as files and, failing that, as sprite frame names; other types
// go straight to the frame cache. A file is shown whole, so original equals the source size.
bool pictureOf(const std::string& file, ui::TextureResType type, Picture* out) {
    if (file.empty()) return false;
    if (type == ui::TextureResType::LOCAL) {
        if (auto p = filePixels(file)) {
            out->pixels = p;
            out->src = Rect(0, 0, static_cast<float>(p->width), static_cast<float>(p->height));
            out->original = out->src.size;
            return true;
        }
    }
    return frameOf(SpriteFrameCache::getInstance()->getSpriteFrameByName(file), out);
}

Tint tintOf(const Node* n, std::uint8_t extraAlpha = 255) {
    const Color3B c = n->getDisplayedColor();
    Tint t;
    t.r = c.r, t.g = c.g, t.b = c.b;
    // Both opacities are 0 to 255 and the product is divided once, rounding down: 200 with 128
    // gives 25600 / 255 = 100.
    t.a = n->getDisplayedOpacity() * extraAlpha / 255u;
    return t;
}

// Walks the tree depth first, carrying the product of the transforms above each node. visit
// handles order and clips, drawSelf picks the drawing method by type, and those methods reduce
// their node to image, polygon or text calls on the one canvas.
class Walker {
public:
    Walker(Canvas& canvas) : canvas_(canvas) {}

    void visit(const Node* n, const AffineTransform& parent) {
        if (!n->isVisible()) return;
        const AffineTransform m = parent.concat(n->getNodeToParentTransform());
        // A transition shows its incoming scene alone, without blending; leaving here is fine as
        // no clip has been pushed yet.
        if (auto* t = dynamic_cast<const TransitionScene*>(n)) {
            if (t->getInScene()) visit(t->getInScene(), m);
            return;
        }
        // Counts the scissors this node pushes, as the tests below are independent; the end of
        // visit must pop exactly that many or the siblings would be clipped too.
        int clips = 0;
        bool stencil = false;
        if (auto* w = dynamic_cast<const ui::Layout*>(n)) {
            if (w->isClippingEnabledForTouch()) {
                canvas_.pushScissor(pixelBox(m, n->getContentSize()));
                ++clips;
            }
        }
        // An offset scroll view (and so a table view) shows its container through its view size,
        // not its content size, which is the container's.
        if (auto* sv = dynamic_cast<const ext::ScrollView*>(n)) {
            canvas_.pushScissor(pixelBox(m, sv->getViewSize()));
            ++clips;
        }
        if (auto* c = dynamic_cast<const ClippingNode*>(n)) {
            if (c->getStencil()) {
                // The stencil subtree is walked with the normal drawing code, but between begin
                // and end the canvas records coverage instead of colour. It has to be finished
                // before the children draw; a clipping node without a stencil leaves them
                // unclipped.
                canvas_.beginStencil(c->getAlphaThreshold());
                visit(c->getStencil(), m);
                canvas_.endStencil(c->isInverted());
                stencil = true;
            }
        }
        // The real children: a scroll view shows its items through its inner container.
        const auto& children = n->Node::getChildren();
        std::size_t i = 0;
        // Relies on the children being sorted by z order: the loop stops at the first child of
        // zero or more, and i carries on from there after the node has drawn itself.
        for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) visit(children.at(i), m);
        drawSelf(n, m);
        for (; i < children.size(); ++i) visit(children.at(i), m);
        if (stencil) canvas_.popStencil();
        while (clips-- > 0) canvas_.popScissor();
    }

private:
    PixelRect pixelBox(const AffineTransform& m, const Size& s) const {
        // The scissor is upright, so a turned node clips to the bounding box of its corners. Edges
        // round to the nearest pixel: 10.4 to 99.6 becomes 10 to 100.
        const Rect r = m.applyToRect(Rect(0, 0, s.width, s.height));
        return PixelRect{static_cast<int>(std::lround(r.getMinX())), static_cast<int>(std::lround(r.getMinY())),
                         static_cast<int>(std::lround(r.getMaxX())), static_cast<int>(std::lround(r.getMaxY()))};
    }

    void fillRect(const AffineTransform& m, const Rect& r, std::uint32_t colour) {
        canvas_.fillPolygon({m.apply(r.origin), m.apply(Vec2(r.getMaxX(), r.getMinY())),
                             m.apply(Vec2(r.getMaxX(), r.getMaxY())), m.apply(Vec2(r.getMinX(), r.getMaxY()))},
                            colour);
    }

    // The picture at its untrimmed box (0, 0, original), stretched to `box` when given.
    void drawPicture(const AffineTransform& m, const Picture& p, const Tint& tint, const Size* box = nullptr,
                     const std::function<bool(float, float)>& keep = nullptr) {
        if (!p.pixels) return;
        // Puts the trimmed part back into the untrimmed box: original 100 x 80, part 60 x 40 and
        // offset (5, -10) give an origin of (25, 10). With a box of 200 x 80 the x values double,
        // to origin 50 and width 120.
        Rect dest((p.original.width - p.src.size.width) / 2 + p.offset.x,
                  (p.original.height - p.src.size.height) / 2 + p.offset.y, p.src.size.width, p.src.size.height);
        if (box && p.original.width > 0 && p.original.height > 0) {
            const float sx = box->width / p.original.width, sy = box->height / p.original.height;
            dest = Rect(dest.origin.x * sx, dest.origin.y * sy, dest.size.width * sx, dest.size.height * sy);
        }
        canvas_.drawImage(m, dest, *p.pixels, p.src, p.rotated, tint, keep);
    }

    // Nine slices: the corners keep their size, edges and centre stretch (corners shrink
    // together when the box is smaller than them).
    void drawNineSlice(const AffineTransform& m, const Picture& p, Rect caps, const Size& box, const Tint& tint) {
        // The slices are cut from an upright source, so a rotated picture is stretched whole
        // instead.
        if (!p.pixels || p.rotated) return drawPicture(m, p, tint, &box);
        const float w = p.src.size.width, h = p.src.size.height;
        // Caps that are empty or reach past the picture are replaced by the middle third each way.
        if (caps.size.width <= 0 || caps.size.height <= 0 || caps.getMaxX() > w || caps.getMaxY() > h)
            caps = Rect(w / 3, h / 3, w / 3, h / 3);
        // Four cut lines each way bound three columns and three rows. A 40 x 40 picture with caps
        // (10, 10, 20, 20) in a 100 x 60 box has source cuts 0, 10, 30, 40 and columns at 0, 10,
        // 90, 100; the rows run 60, 50, 10, 0 because local y points up.
        const float sxs[4] = {0, caps.getMinX(), caps.getMaxX(), w};
        const float sys[4] = {0, caps.getMinY(), caps.getMaxY(), h};   // from the top
        const float left = caps.getMinX(), right = w - caps.getMaxX();
        const float top = caps.getMinY(), bottom = h - caps.getMaxY();
        // Borders of 10 and 10 in a box 15 wide shrink by 0.75 to 7.5 each; the centre column then
        // has no width and drawImage skips it.
        const float fx = left + right > box.width && left + right > 0 ? box.width / (left + right) : 1;
        const float fy = top + bottom > box.height && top + bottom > 0 ? box.height / (top + bottom) : 1;
        const float dxs[4] = {0, left * fx, box.width - right * fx, box.width};
        const float dys[4] = {box.height, box.height - top * fy, bottom * fy, 0};   // y up
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const Rect src(p.src.origin.x + sxs[c], p.src.origin.y + sys[r], sxs[c + 1] - sxs[c], sys[r + 1] - sys[r]);
                const Rect dest(dxs[c], dys[r + 1], dxs[c + 1] - dxs[c], dys[r] - dys[r + 1]);
                if (src.size.width > 0 && src.size.height > 0) canvas_.drawImage(m, dest, *p.pixels, src, false, tint);
            }
    }

    void drawSprite(const Sprite* s, const AffineTransform& m) {
        if (!s->getTexture()) return;
        Picture p;
        p.pixels = texturePixels(s->getTexture());
        p.src = s->getTextureRect();
        p.rotated = s->isTextureRectRotated();
        // The trim data is used only while the sprite confirms that it shows this frame; otherwise
        // the part shown counts as the whole, untrimmed picture.
        if (SpriteFrame* f = s->getFrameShown(); f && s->isFrameDisplayed(f)) {
            p.original = f->getOriginalSize();
            p.offset = f->getOffset();
        } else {
            p.original = p.src.size;
        }
        drawPicture(m, p, tintOf(s));
    }

    void drawLabel(const Label* l, const AffineTransform& m) {
        // The text colour is the node's colour already; its alpha scales the opacity.
        const Tint tint = tintOf(l, l->getTextColor().a);
        // A false result means the bitmap font could not be drawn, and the text falls through to
        // the general text code below.
        if (l->getKind() == Label::Kind::BMFONT &&
            drawBitmapFontText(canvas_, m, l->getString(), l->getFontName(), l->getContentSize(), l->getHorizontalAlignment(), tint))
            return;
        TextStyle st;
        st.fontFile = l->getKind() == Label::Kind::TTF ? l->getFontName() : "";
        st.size = l->getFontSize();
        // These kinds take their size from the label's height, four fifths of it: 40 high gives
        // 32. A box without height keeps the font size.
        if (l->getKind() == Label::Kind::BMFONT || l->getKind() == Label::Kind::CHARMAP)
            st.size = l->getContentSize().height > 0 ? l->getContentSize().height * 0.8f : st.size;
        st.h = l->getHorizontalAlignment();
        st.v = l->getVerticalAlignment();
        st.box = l->getContentSize();
        st.wrap = l->getDimensions().width > 0;
        drawText(canvas_, m, l->getString(), st, tint);
    }

    void drawDrawNode(const DrawNode* d, const AffineTransform& m) {
        const Tint t = tintOf(d);
        auto colour = [&](const Color4F& c) { return tinted(packFloat(c.r, c.g, c.b, c.a), t); };
        auto poly = [&](const std::vector<Vec2>& local, std::uint32_t c) {
            // Points are transformed before filling, so shapes turn and scale with the node; a
            // circle is a 48-cornered polygon and can come out as an ellipse.
            std::vector<Vec2> px;
            px.reserve(local.size());
            for (const Vec2& v : local) px.push_back(m.apply(v));
            canvas_.fillPolygon(px, c);
        };
        auto circle = [&](const Vec2& centre, float rx, float ry, std::uint32_t c) {
            std::vector<Vec2> pts;
            const int n = 48;
            for (int i = 0; i < n; ++i) {
                const float a = 2 * kPi * static_cast<float>(i) / n;
                pts.emplace_back(centre.x + rx * std::cos(a), centre.y + ry * std::sin(a));
            }
            poly(pts, c);
        };
        auto segment = [&](const Vec2& a, const Vec2& b, float radius, std::uint32_t c) {
            const Vec2 dir = (b - a).getNormalized();
            // Perpendicular to the line and radius long: direction (1, 0) with radius 2 gives (0,
            // 2). The quad spans both sides and a circle at each end rounds it off.
            const Vec2 nrm(-dir.y * radius, dir.x * radius);
            poly({a + nrm, b + nrm, b - nrm, a - nrm}, c);
            circle(a, radius, radius, c);
            circle(b, radius, radius, c);
        };
        for (const auto& p : d->getPrimitives()) {
            using K = DrawNode::Primitive::Kind;
            switch (p.kind) {
                case K::SOLID_POLY:
                case K::POLYGON:
                case K::SOLID_RECT: {
                    std::vector<Vec2> pts = p.points;
                    // Two opposite corners become four, listed around the edge so the outline does
                    // not cross itself: (0, 0) and (10, 5) add (10, 0) and (0, 5).
                    if (p.kind == K::SOLID_RECT && pts.size() == 2)
                        pts = {pts[0], Vec2(pts[1].x, pts[0].y), pts[1], Vec2(pts[0].x, pts[1].y)};
                    poly(pts, colour(p.fill));
                    // Drawn after the fill and centred on the outline, half the width to each
                    // side; the modulo closes the shape from the last point to the first.
                    if (p.kind == K::POLYGON && p.borderWidth > 0)
                        for (std::size_t i = 0; i < pts.size(); ++i)
                            segment(pts[i], pts[(i + 1) % pts.size()], p.borderWidth / 2, colour(p.border));
                    break;
                }
                case K::SOLID_CIRCLE:
                    if (!p.points.empty()) {
                        // A second point, when present, holds the x and y scale of the circle
                        // rather than a position.
                        const float sx = p.points.size() > 1 ? p.points[1].x : 1, sy = p.points.size() > 1 ? p.points[1].y : 1;
                        circle(p.points[0], p.radius * sx, p.radius * sy, colour(p.fill));
                    }
                    break;
                case K::SEGMENT:
                    if (p.points.size() >= 2) segment(p.points[0], p.points[1], std::max(p.radius, 0.5f), colour(p.fill));
                    break;
                case K::DOT:
                    if (!p.points.empty()) circle(p.points[0], p.radius, p.radius, colour(p.fill));
                    break;
            }
        }
    }

    void drawProgress(const ProgressTimer* pt, const AffineTransform& m) {
        const Sprite* s = pt->getSprite();
        if (!s || !s->getTexture()) return;
        const float alpha = pt->getPercentage() / 100.0f;
        if (alpha <= 0) return;
        Picture p;
        p.pixels = texturePixels(s->getTexture());
        p.src = s->getTextureRect();
        p.rotated = s->isTextureRectRotated();
        p.original = s->getContentSize();
        const Size size = s->getContentSize();
        const Vec2 mid = pt->getMidpoint();
        std::function<bool(float, float)> keep;
        if (pt->getType() == ProgressTimer::Type::BAR) {
            const Vec2 rate = pt->getBarChangeRate();
            // The shown part grows around the midpoint, pushed back inside where it would leave.
            auto range = [](float midpoint, float half, float* lo, float* hi) {
                *lo = midpoint - half, *hi = midpoint + half;
                // The overshoot is added to the other end before the limit is set, so the length
                // is kept: midpoint 0 and half 0.125 give -0.125 to 0.125, moved to 0 to 0.25.
                if (*lo < 0) *hi -= *lo, *lo = 0;
                if (*hi > 1) *lo -= *hi - 1, *hi = 1;
            };
            float x0, x1, y0, y1;
            // The second argument is half the shown length: a rate of 1 lets the axis grow with
            // alpha, a rate of 0 keeps it at 0.5, the full extent.
            range(mid.x, (1 - rate.x + alpha * rate.x) / 2, &x0, &x1);
            range(mid.y, (1 - rate.y + alpha * rate.y) / 2, &y0, &y1);
            x0 *= size.width, x1 *= size.width, y0 *= size.height, y1 *= size.height;
            keep = [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
        } else if (alpha < 1) {
            // Clockwise from twelve o'clock (anticlockwise when reversed) around the midpoint.
            const float cx = mid.x * size.width, cy = mid.y * size.height, sweep = alpha * 2 * kPi;
            const bool reverse = pt->isReverseDirection();
            keep = [=](float x, float y) {
                // The arguments are swapped against the usual order to measure from the top. At 25
                // percent the sweep is pi / 2: a point to the right has angle pi / 2 and is kept,
                // one to the left comes to 3 pi / 2 and is not.
                float a = std::atan2(x - cx, y - cy);   // 0 up, clockwise positive
                if (reverse) a = -a;
                if (a < 0) a += 2 * kPi;
                return a <= sweep;
            };
        }
        // The timer shows its sprite's look through its own transform.
        drawPicture(m, p, tintOf(pt), nullptr, keep);
    }

    void drawLayout(const ui::Layout* l, const AffineTransform& m) {
        const Size s = l->getContentSize();
        if (l->getBackGroundColorType() != ui::Layout::BackGroundColorType::NONE) {
            const Color3B c = l->getBackGroundColor();
            // The background's own opacity multiplies the node's, affecting the colour but not the
            // image drawn over it.
            Tint t = tintOf(l, l->getBackGroundColorOpacity());
            fillRect(m, Rect(0, 0, s.width, s.height), tinted(packRGBA(c.r, c.g, c.b, 255), t));
        }
        Picture p;
        if (pictureOf(l->getBackGroundImageFile(), ui::TextureResType::LOCAL, &p)) drawPicture(m, p, tintOf(l), &s);
    }

    void drawWidget(const ui::Widget* w, const AffineTransform& m) {
        const Size box = w->getContentSize();
        if (auto* b = dynamic_cast<const ui::Button*>(w)) {
            Picture p;
            // When the shown state's picture cannot be found, the normal one is used; the title is
            // drawn afterwards so that it lies on top.
            if (pictureOf(b->getShownFile(), b->getTextureType(), &p) ||
                pictureOf(b->getNormalFile(), b->getTextureType(), &p)) {
                if (b->isScale9Enabled()) drawNineSlice(m, p, b->getCapInsets(), box, tintOf(b));
                else drawPicture(m, p, tintOf(b), &box);
            }
            if (!b->getTitleText().empty()) {
                TextStyle st;
                // Two fifths of the button's height, but at least 8: a height of 60 gives 24, one
                // of 15 gives 8.
                st.size = std::max(8.0f, box.height * 0.4f);
                st.h = TextHAlignment::CENTER;
                st.v = TextVAlignment::CENTER;
                st.box = box;
                drawText(canvas_, m, b->getTitleText(), st, tintOf(b));
            }
        } else if (auto* iv = dynamic_cast<const ui::ImageView*>(w)) {
            Picture p;
            if (pictureOf(iv->getFile(), iv->getTextureType(), &p)) {
                if (iv->isScale9Enabled()) drawNineSlice(m, p, iv->getCapInsets(), box, tintOf(iv));
                else drawPicture(m, p, tintOf(iv), &box);
            }
        } else if (auto* t = dynamic_cast<const ui::Text*>(w)) {
            TextStyle st;
            st.fontFile = t->getFontName();
            st.size = t->getFontSize();
            st.h = static_cast<TextHAlignment>(t->getTextHorizontalAlignment());
            st.v = static_cast<TextVAlignment>(t->getTextVerticalAlignment());
            st.box = box;
            st.wrap = true;
            drawText(canvas_, m, t->getString(), st, tintOf(t, t->getTextColor().a));
        } else if (auto* bm = dynamic_cast<const ui::TextBMFont*>(w)) {
            if (!drawBitmapFontText(canvas_, m, bm->getString(), bm->getFntFile(), box, TextHAlignment::CENTER, tintOf(bm)))
                drawBitmapText(bm->getString(), box, m, tintOf(bm));
        } else if (auto* at = dynamic_cast<const ui::TextAtlas*>(w)) {
            drawBitmapText(at->getString(), box, m, tintOf(at));
        } else if (auto* bar = dynamic_cast<const ui::LoadingBar*>(w)) {
            Picture p;
            if (!pictureOf(bar->getFile(), ui::TextureResType::LOCAL, &p)) return;
            // Width 200 at 30 percent gives 60: from the left x below 60 is kept, otherwise x from
            // 140 on. The picture is stretched to the full box and then cut, not squeezed.
            const float cut = box.width * bar->getPercent() / 100.0f;
            const bool fromLeft = bar->getDirection() == ui::LoadingBar::Direction::LEFT;
            drawPicture(m, p, tintOf(bar), &box, [=](float x, float) { return fromLeft ? x < cut : x >= box.width - cut; });
        }
    }

    // Bitmap-font texts without page pixels and char-map texts, in the default font, filling
    // their box's height.
    void drawBitmapText(const std::string& text, const Size& box, const AffineTransform& m, const Tint& tint) {
        TextStyle st;
        st.size = box.height * 0.8f;
        st.h = TextHAlignment::CENTER;
        st.v = TextVAlignment::CENTER;
        st.box = box;
        drawText(canvas_, m, text, st, tint);
    }

    void drawParticles(const ParticleSystem* ps, const AffineTransform& m) {
        // A finished system draws nothing, nor does one that is inactive and has not run.
        if (ps->isFinished() || (!ps->isActive() && ps->getElapsed() <= 0)) return;
        // Nothing is emitted: one dot of the colour its particles have at this point of their
        // life, at the emitter.
        const float life = ps->getLife() > 0 ? ps->getLife() : 1;
        // Position within one life, from 0 to just under 1: 2.5 elapsed with a life of 2 gives
        // 0.25, a quarter of the way from start to end colour. A life of 0 counts as 1 to avoid
        // dividing by zero.
        const float f = static_cast<float>(std::fmod(ps->getElapsed(), life) / life);
        const Color4F a = ps->getStartColor(), b = ps->getEndColor();
        const std::uint32_t c = tinted(packFloat(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                                                 a.a + (b.a - a.a) * f),
                                       tintOf(ps));
        std::vector<Vec2> pts;
        for (int i = 0; i < 24; ++i) {
            const float ang = 2 * kPi * static_cast<float>(i) / 24;
            pts.push_back(m.apply(Vec2(6 * std::cos(ang), 6 * std::sin(ang))));
        }
        canvas_.fillPolygon(pts, c);
    }

    void drawTiles(const TileMap* map, const AffineTransform& m) {
        const TmxMap& data = map->getData();
        const Tint t = tintOf(map);
        const float tw = static_cast<float>(data.tileWidth), th = static_cast<float>(data.tileHeight);
        for (const TmxLayer& layer : data.layers)
            for (int y = 0; y < layer.height; ++y)
                for (int x = 0; x < layer.width; ++x) {
                    // The top bits of a TMX cell are flip flags; left in, they would make a
                    // flipped tile look like another id. An id of 0 is an empty cell.
                    const std::uint32_t gid = layer.gids[static_cast<std::size_t>(y) * layer.width + x] & ~kTmxFlagsMask;
                    if (gid == 0) continue;
                    // The map names no tileset pictures: each tile id is a flat colour of its own.
                    const std::uint32_t h = gid * 2654435761u;
                    // The multiplication spreads neighbouring ids far apart, and seven bits for
                    // each channel give 96 to 223, so no tile is black before tinting.
                    const std::uint32_t c = tinted(packRGBA(96 + (h >> 25), 96 + ((h >> 17) & 0x7F), 96 + ((h >> 9) & 0x7F), 255), t);
                    // Layer rows count from the top while local y points up: row 0 of a 10-row
                    // layer is placed 9 tiles up.
                    fillRect(m, Rect(static_cast<float>(x) * tw, static_cast<float>(layer.height - 1 - y) * th, tw, th), c);
                }
    }

    void drawSelf(const Node* n, const AffineTransform& m) {
        // The first match wins, so a derived type must be tested before its base. A node that
        // matches none of these draws nothing itself, though its children are still visited.
        if (auto* s = dynamic_cast<const Sprite*>(n)) return drawSprite(s, m);
        if (auto* l = dynamic_cast<const Label*>(n)) return drawLabel(l, m);
        if (auto* lc = dynamic_cast<const LayerColor*>(n)) {
            const Size s = lc->getContentSize();
            return fillRect(m, Rect(0, 0, s.width, s.height), tinted(packRGBA(255, 255, 255, 255), tintOf(lc)));
        }
        if (auto* ns = dynamic_cast<const NineSliceSprite*>(n)) {
            Picture p;
            if (!ns->getTexture()) return;
            p.pixels = texturePixels(ns->getTexture());
            p.src = ns->getTextureRect();
            p.original = p.src.size;
            return drawNineSlice(m, p, ns->getCapInsets(), ns->getContentSize(), tintOf(ns));
        }
        if (auto* d = dynamic_cast<const DrawNode*>(n)) return drawDrawNode(d, m);
        if (auto* pt = dynamic_cast<const ProgressTimer*>(n)) return drawProgress(pt, m);
        if (auto* ps = dynamic_cast<const ParticleSystem*>(n)) return drawParticles(ps, m);
        if (auto* tm = dynamic_cast<const TileMap*>(n)) return drawTiles(tm, m);
        if (auto* l = dynamic_cast<const ui::Layout*>(n)) return drawLayout(l, m);
        if (auto* w = dynamic_cast<const ui::Widget*>(n)) return drawWidget(w, m);
    }

    Canvas& canvas_;
};

}  // namespace

// Returns the bytes in the packing of Pixels, red lowest and alpha highest. A point outside gives
// 0, which no pixel of a frame from drawTree equals, as those are opaque.
std::uint32_t Frame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// out is written only after the picture is complete, so a failure leaves it as it was and sets
// error when given. A null root succeeds with a black frame.
bool drawTree(const Node* root, float scale, Frame* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return fail("no GL view to take the frame size from");
    // Written as a negation so that NaN, which compares false, is refused too.
    if (!(scale > 0) || !std::isfinite(scale)) return fail("the picture scale must be above 0");
    const Size frame = view->getFrameSize();
    // Kept in double until the side limits are checked, since converting an oversized value to int
    // is undefined.
    const double w = std::round(frame.width * scale), h = std::round(frame.height * scale);
    char size[64];
    std::snprintf(size, sizeof size, "%.0fx%.0f", w, h);
    if (w < 1 || h < 1) return fail(std::string("a ") + size + " picture is empty");
    if (w > kMaxFrameSide || h > kMaxFrameSide)
        return fail(std::string("a ") + size + " picture is larger than " + std::to_string(kMaxFrameSide) + " on a side");
    const int W = static_cast<int>(w), H = static_cast<int>(h);
    Canvas canvas(W, H, packRGBA(0, 0, 0, 255));
    if (root) {
        // Design points to pixels, y down.
        const Rect vp = view->getViewPortRect();
        AffineTransform toPixels;
        // Applies view scale, viewport origin and picture scale in one step, with y flipped from
        // the frame's height. With scale 0.5, view scale 2 and viewport x 10, design x 100 lands
        // at 100 + 5 = 105; for H 400 and viewport y 20, design y 100 lands at 400 - 10 - 100 =
        // 290.
        toPixels.a = view->getScaleX() * scale;
        toPixels.d = -view->getScaleY() * scale;
        toPixels.tx = vp.origin.x * scale;
        toPixels.ty = static_cast<float>(H) - vp.origin.y * scale;
        // The root's own transform is applied by the walk.
        Walker(canvas).visit(root, toPixels);
    }
    out->width = W;
    out->height = H;
    out->rgba.resize(static_cast<std::size_t>(W) * H * 4);
    // The canvas holds R, G, B, A bytes in memory order already, and every pixel stays opaque
    // (the frame is cleared opaque and alpha-over keeps it so): premultiplied is straight here.
    const auto& px = canvas.pixels();
    std::memcpy(out->rgba.data(), px.data(), px.size() * 4);
    return true;
}

bool drawRunningScene(float scale, Frame* out, std::string* error) {
    return drawTree(Director::getInstance()->getRunningScene(), scale, out, error);
}

bool writePng(const Frame& frame, const std::string& path, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGBA;
    // libpng reads height rows of width * 4 bytes straight from the buffer, so its length has to
    // match before the call.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgba.size() != static_cast<std::size_t>(frame.width) * frame.height * 4) {
        if (error) *error = "empty frame";
        return false;
    }
    if (!png_image_write_to_file(&image, path.c_str(), 0, frame.rgba.data(), 0, nullptr)) {
        if (error) *error = path + ": " + image.message;
        return false;
    }
    return true;
}

}  // namespace render
}  // namespace engine
