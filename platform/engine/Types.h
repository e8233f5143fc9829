// Math and colour types of the engine: points, sizes, rectangles, 2D affine transforms, colours.
#pragma once
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdint>

namespace engine {

// Small value types for geometry and colour, copied freely and owning nothing. Rect is built from
// a Vec2 origin and a Size, and AffineTransform maps points and rectangles, with concat to chain
// transforms and inverse to map back. The == operators compare exactly, while equals on the
// geometry types allows a tiny absolute tolerance. Colours convert from bytes to floats by
// dividing by 255. The constants are declared inside each struct and defined after it, because a
// type is incomplete within its own body.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // A zero divisor is not caught: it yields infinities or NaN.
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing distances: test (3, 4) against a radius of 5 as 25
    // <= 25.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vec2 getNormalized() const {
        // (3, 4) has length 5 and gives (0.6, 0.8). The zero test avoids 0 / 0, which would be
        // NaN.
        float l = length();
        return l == 0 ? Vec2() : Vec2(x / l, y / l);
    }
    // The tolerance is absolute, about 1.2e-7. Floats of 1 and above lie at least that far apart,
    // so for such coordinates this is the same as ==; it only forgives differences between smaller
    // values.
    bool equals(const Vec2& o) const { return std::fabs(x - o.x) < FLT_EPSILON && std::fabs(y - o.y) < FLT_EPSILON; }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;       // (0.5, 0.5)
    static const Vec2 ANCHOR_BOTTOM_LEFT;  // (0, 0)
};
// Lets the factor stand on the left, as in 2 * v, which a member operator cannot do.
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};

// Negative values are accepted and kept as they are.
struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    // Uses <= where Vec2 uses <, so 1 and 1 + FLT_EPSILON are equal as widths but not as
    // coordinates.
    bool equals(const Size& o) const {
        return std::fabs(width - o.width) <= FLT_EPSILON && std::fabs(height - o.height) <= FLT_EPSILON;
    }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }

    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

// The origin is the corner with the smallest x and y as long as the size is not negative. With a
// negative width getMaxX falls below getMinX and containsPoint is false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }

    // Edges included.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis and negates the result. Touching edges count as meeting: x
    // ranges 0 to 10 and 10 to 20 intersect if the y ranges do.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool equals(const Rect& r) const { return origin.equals(r.origin) && size.equals(r.size); }
    bool operator==(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator!=(const Rect& r) const { return !(*this == r); }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

// 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    // The defaults form the identity, so a fresh transform leaves points where they are.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // With a = d = 2, b = c = 0, tx = 10 and ty = 0, the point (3, 4) goes to (16, 8).
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after o: (this ∘ o)(p) = this(o(p)).
    AffineTransform concat(const AffineTransform& o) const {
        // Order matters. If this doubles and o moves x by 5, r.tx is 2 * 5 + 0 = 10, and x = 1
        // goes to 12, the same as 2 * (1 + 5). Swapped, the result would be 2 * 1 + 5 = 7.
        AffineTransform r;
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        return r;
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        if (det == 0) {
            // A node collapsed to nothing (scale 0) covers no point: every point maps to NaN,
            // which no rectangle contains, so hit tests built on conversions all miss it.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // The zero factors alone would send finite points to the origin; the NaN offsets turn
            // every result into NaN.
            return AffineTransform{0, 0, 0, 0, nan, nan};
        }
        // Inverts the 2x2 part and then undoes the offset through it. For a = d = 2 and tx = 10,
        // det is 4, r.a and r.d are 0.5 and r.tx is (0 - 2 * 10) / 4 = -5, so (16, 8) returns to
        // (3, 4).
        AffineTransform r;
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        r.tx = (c * ty - d * tx) / det;
        r.ty = (b * tx - a * ty) / det;
        return r;
    }
    // Axis-aligned box of a rectangle's four corners.
    Rect applyToRect(const Rect& rect) const;

    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

inline Rect AffineTransform::applyToRect(const Rect& rect) const {
    // All four corners are needed, since after a rotation or skew any of them can be the
    // outermost. A quarter turn (a = 0, b = 1, c = -1, d = 0) takes the rectangle 0, 0, 4, 2 to
    // corners (0, 0), (0, 4), (-2, 0) and (-2, 4), so the box is -2, 0, 2, 4.
    Vec2 p[4] = {apply({rect.getMinX(), rect.getMinY()}), apply({rect.getMaxX(), rect.getMinY()}),
                 apply({rect.getMinX(), rect.getMaxY()}), apply({rect.getMaxX(), rect.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::fmin(minX, q.x);
        maxX = std::fmax(maxX, q.x);
        minY = std::fmin(minY, q.y);
        maxY = std::fmax(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

struct Color4B;
struct Color4F;

// Channels are bytes, so a larger int passed in parentheses wraps: 300 is stored as 44.
struct Color3B {
    std::uint8_t r = 0, g = 0, b = 0;
    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B YELLOW;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};

// A default Color4B has alpha 0 and so differs from BLACK, whose alpha is 255.
struct Color4B {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color3B can be passed where a Color4B is expected and comes out opaque.
    constexpr Color4B(const Color3B& c, std::uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
    static const Color4B YELLOW;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};

// Floats as given, not clamped (callers pass 0–255 values too).
struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0 to 255 onto 0 to 1: 51 becomes 0.2 and 255 exactly 1, so converting Color4B::WHITE
    // compares equal to Color4F::WHITE.
    constexpr Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    // Only the colour channels are divided by 255; alpha is taken as given, so pass 0.5 and not
    // 128 for half.
    constexpr explicit Color4F(const Color3B& c, float a_ = 1.0f) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE;
    static const Color4F BLACK;
    static const Color4F YELLOW;
};
inline constexpr Color4F Color4F::WHITE{1, 1, 1, 1};
inline constexpr Color4F Color4F::BLACK{0, 0, 0, 1};
inline constexpr Color4F Color4F::YELLOW{1, 1, 0, 1};

}  // namespace engine
