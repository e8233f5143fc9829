// The GL view: frame size in pixels, design resolution with its policy, and the entry of touches
// in screen pixels (origin top-left), turned into design coordinates (origin bottom-left).
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace engine {

class Touch;

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

// Numbers as stored by the game list.
enum class ResolutionPolicy { EXACT_FIT = 0, NO_BORDER = 1, SHOW_ALL = 2, FIXED_HEIGHT = 3, FIXED_WIDTH = 4, UNKNOWN = 5 };

class GLView : public Ref {
public:
    // Applies to every view made afterwards.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    static GLView* create(const std::string& name);   // frame 0 × 0 until set
    static GLView* createWithRect(const std::string& name, const Rect& rect, float zoom = 1.0f);

    const std::string& getViewName() const { return name_; }
    const GLContextAttrs& getContextAttrs() const { return attrs_; }
    float getFrameZoomFactor() const { return zoom_; }

    // Changing the frame re-applies the policy.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy (fixed width/height change one side).
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The design rectangle on the frame, in pixels (origin bottom-left).
    Rect getViewPortRect() const { return viewport_; }

    Vec2 screenToDesign(const Vec2& screen) const;
    Vec2 designToScreen(const Vec2& design) const;

    // Touches as the phone reports them: ids and screen pixels.
    void handleTouchesBegin(int num, const std::intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const std::intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const std::intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const std::intptr_t ids[], const float xs[], const float ys[]);
    std::size_t activeTouchCount() const { return touches_.size(); }

    bool isOpenGLReady() const { return true; }
    void end() {}
    ~GLView() override;

protected:
    GLView() = default;

private:
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };
    void handle(Phase phase, int num, const std::intptr_t ids[], const float xs[], const float ys[]);
    void applyPolicy();

    std::string name_;
    GLContextAttrs attrs_;
    float zoom_ = 1.0f;
    Size frame_;
    Size requested_;   // design size as asked
    Size design_;      // after the policy
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1, scaleY_ = 1;
    Rect viewport_;
    std::map<std::intptr_t, Touch*> touches_;
};

}  // namespace engine
