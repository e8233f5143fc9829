// Clipping nodes, draw nodes, progress timers (with the progress actions), grid nodes with the
// ripple effect, and the video view. Nothing is drawn: each keeps its state for inspection.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Node.h"

namespace engine {

// Reduces clipping, drawing, progress and video calls to values that getters and describe report.
// ProgressTo and ProgressFromTo change a ProgressTimer as they run, while Ripple3D leaves its grid
// node untouched and just takes time. ClippingNode and ProgressTimer hold another node, the
// stencil or the sprite, by reference count and not as a child, so walks over the children do not
// meet it.
class Sprite;

// Clipping affects drawing only, never hit tests or listeners. The stencil is retained and
// entered and exited with the clipping node, so its actions run.
class ClippingNode : public Node {
public:
    ClippingNode() = default;
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    std::string describeKind() const override { return "ClippingNode"; }

private:
    // Retained but not a child, so setStencil, onEnter, onExit and cleanup pass the lifecycle
    // calls on by hand. May be null.
    Node* stencil_ = nullptr;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

// Keeps a list of shapes in call order. Draw calls append one Primitive and replace nothing, so
// code that redraws has to call clear first or the list keeps growing.
class DrawNode : public Node {
public:
    DrawNode() = default;
    // One record serves all kinds; the draw methods leave fields that a kind does not use at zero
    // or default.
    struct Primitive {
        enum class Kind { SOLID_POLY, POLYGON, SOLID_CIRCLE, SOLID_RECT, SEGMENT, DOT } kind;
        // The meaning depends on kind: the outline for polygons, the centre for a circle or dot,
        // origin and destination for a rectangle, the two ends for a segment.
        std::vector<Vec2> points;
        Color4F fill;
        float borderWidth = 0;
        Color4F border;
        // The radius is filled for circles, dots and segments, the angle for circles alone.
        float radius = 0, angle = 0;
        unsigned segments = 0;
    };
    static DrawNode* create();
    // Not copied into the primitives, so shapes already listed carry no trace of the width in
    // force when they were added.
    void setLineWidth(float w) { lineWidth_ = w; }
    float getLineWidth() const { return lineWidth_; }
    void drawSolidPoly(const Vec2* points, unsigned count, const Color4F& fill);
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned segments, const Color4F& colour);
    void drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned segments, float scaleX, float scaleY,
                         const Color4F& colour);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& colour);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& colour);
    void drawDot(const Vec2& pos, float radius, const Color4F& colour);
    void clear() { primitives_.clear(); }
    // Refers to the live list, so a later draw call or clear changes what the caller sees and can
    // invalidate iterators into it.
    const std::vector<Primitive>& getPrimitives() const { return primitives_; }
    std::string describeKind() const override { return "DrawNode"; }
    void describe(std::string& out) const override;

private:
    float lineWidth_ = 1;
    std::vector<Primitive> primitives_;
};

// Holds a percentage for its sprite, along with settings for how the fill would look. Setting a
// sprite also gives the node that sprite's content size. The type, midpoint, change rate and
// direction are stored without affecting the percentage.
class ProgressTimer : public Node {
public:
    ProgressTimer() = default;
    enum class Type { RADIAL, BAR };
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& p) { midpoint_ = p; }
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r) { barChangeRate_ = r; }
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool on) { reverse_ = on; }
    bool isReverseDirection() const { return reverse_; }
    // Clamped to 0–100.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);
    std::string describeKind() const override { return "ProgressTimer"; }
    void describe(std::string& out) const override;

private:
    Sprite* sprite_ = nullptr;   // retained, not a child
    Type type_ = Type::RADIAL;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
    // Stays within 0 to 100, since setPercentage is the only writer.
    float percentage_ = 0;
};

// Linear on a progress timer's percentage, from its current value.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo() = default;
    // ProgressTo fills from_ when it starts, ProgressFromTo when it is created; to_ is kept
    // unclamped.
    float from_ = 0, to_ = 0;
};

// The same from a given percentage.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void startWithTarget(Node* target) override;

private:
    ProgressFromTo() = default;
};

// A node that can run grid effects.
class GridNode : public Node {
public:
    GridNode() = default;
    static GridNode* create();
    std::string describeKind() const override { return "GridNode"; }

private:
};

// Needs a grid-node target; headless it records its parameters and takes its duration.
class Ripple3D : public ActionInterval {
public:
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned waves, float amplitude);
    void startWithTarget(Node* target) override;
    void update(float) override {}
    const Size& getGridSize() const { return gridSize_; }
    const Vec2& getPosition() const { return position_; }
    float getRadius() const { return radius_; }
    unsigned getWaves() const { return waves_; }
    float getAmplitude() const { return amplitude_; }

private:
    Ripple3D() = default;
    Size gridSize_;
    Vec2 position_;
    float radius_ = 0;
    unsigned waves_ = 0;
    float amplitude_ = 0;
};

// Keeps playback state alone. Nothing here ends a video by itself, so isPlaying stays true until
// stop is called, or play with an empty file name.
class VideoView : public Node {
public:
    VideoView() = default;
    static VideoView* create();
    // Does not touch playing_, so a play call made before the name was set has to be repeated.
    void setFileName(const std::string& path) { file_ = path; }
    const std::string& getFileName() const { return file_; }
    void setLooping(bool on) { looping_ = on; }
    bool isLooping() const { return looping_; }
    void setFrameEnabled(bool on) { frame_ = on; }
    bool isFrameEnabled() const { return frame_; }
    void play() { playing_ = !file_.empty(); }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    std::string describeKind() const override { return "VideoView"; }
    void describe(std::string& out) const override;

private:
    std::string file_;
    bool looping_ = false, frame_ = false, playing_ = false;
};

}  // namespace engine
