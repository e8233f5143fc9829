// Our editor-file format (docs/asset-formats.md): JSON read into plain descriptions that the
// loaders turn into nodes, armature data and skeleton data. Parsing checks every known member's
// type and reports the first fault with its path ("root.children[2].position: expected [x, y]").
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {
namespace editor {

struct ImageRef {
    std::string file;
    bool plist = false;   // a sprite-frame name rather than a file
    bool empty() const { return file.empty(); }
};

struct LayoutParamDesc {
    std::string type;      // "linear" | "relative"
    std::string gravity;   // linear
    std::string align;     // relative
    std::string relativeTo;
    std::string name;      // the relative name siblings refer to
    float margin[4] = {0, 0, 0, 0};   // left, top, right, bottom
};

struct LayoutRuleDesc {
    std::optional<float> pinLeft, pinRight, pinTop, pinBottom;
    std::optional<float> percentX, percentY, percentWidth, percentHeight;
    bool stretchWidth = false, stretchHeight = false;
};

struct NodeDesc {
    std::string type = "Node";
    std::string name;
    int tag = -1;
    int z = 0;
    int actionTag = 0;
    std::optional<Vec2> position, anchor;
    std::optional<Size> size;
    std::optional<bool> ignoreSize;
    Vec2 scale{1, 1};
    float rotation = 0;
    bool visible = true;
    int opacity = 255;
    Color3B color = Color3B::WHITE;
    std::optional<bool> cascadeOpacity, cascadeColor, ignoreAnchor, touchEnabled;
    bool enabled = true, bright = true, swallow = true;

    ImageRef image, pressed, disabled, backgroundImage;
    bool scale9 = false;
    std::optional<Rect> capInsets;

    bool hasText = false;
    std::string text, font;
    float fontSize = 20;
    std::optional<Color4B> textColor;
    std::string hAlign, vAlign;
    std::string fnt;
    std::string charMapFile;
    int itemWidth = 0, itemHeight = 0;
    char startChar = '0';

    float percent = 100;
    std::string direction;
    std::string layoutType;
    bool clipping = false;
    std::optional<Color4B> backgroundColor;
    std::optional<Size> innerSize;
    bool bounce = false;
    float itemsMargin = 0;
    std::string gravity;

    std::string file;   // Particle plist, NodeFile path
    std::string armature;
    std::string skeletonJson, atlas;
    float skeletonScale = 1;

    std::optional<LayoutParamDesc> layoutParameter;
    std::optional<LayoutRuleDesc> layout;
    std::vector<NodeDesc> children;
};

struct KeyFrameDesc {
    float at = 0;               // frame (timelines) or seconds (legacy animations)
    std::vector<float> numbers; // position/scale: 2; rotation/opacity: 1; color: 3
    bool flag = false;          // visible
    ImageRef image;             // frame
    bool tween = true;
};

struct TrackDesc {
    std::string target;
    std::optional<int> actionTag;
    std::string property;   // position scale rotation opacity visible color frame
    std::vector<KeyFrameDesc> keys;
};

struct AnimationRange {
    std::string name;
    int start = 0, end = 0;
};

struct TimelineDesc {
    bool present = false;
    float fps = 60, speed = 1;
    int duration = 0;   // the last frame: the written one or the latest range end, whichever is later
    std::optional<int> writtenDuration;   // "duration" as written in the file
    std::vector<AnimationRange> animations;
    std::vector<TrackDesc> tracks;
};

struct LegacyAnimationDesc {
    std::string name;
    float time = 0;
    bool loop = false;
    std::vector<TrackDesc> tracks;
};

struct NodeFileDesc {
    std::string kind;   // "node" | "legacyLayout"
    NodeDesc root;
    TimelineDesc timeline;
    std::vector<LegacyAnimationDesc> legacyAnimations;
};

struct BoneDesc {
    std::string name, parent;
    Vec2 position;
    Vec2 scale{1, 1};
    float rotation = 0;
    int z = 0;
    std::string displayType;   // "" | "image" | "particle"
    ImageRef display;
};

struct MovementDesc {
    std::string name;
    float duration = 0;   // seconds
    bool loop = false;
    int blend = 0;
};

struct ArmatureDesc {
    std::string name;
    Size size;
    Vec2 anchor{0.5f, 0.5f};
    std::vector<BoneDesc> bones;
    std::vector<MovementDesc> movements;
};

struct ArmatureFileDesc {
    std::vector<std::string> images, sheets;
    float frameRate = 60;
    std::vector<ArmatureDesc> armatures;
};

struct SkeletonAnimationDesc {
    std::string name;
    float duration = 0;
};

struct SkeletonSlotDesc {
    std::string name, bone, attachment;
};

struct SkeletonFileDesc {
    Size size;
    std::vector<BoneDesc> bones;
    std::vector<SkeletonSlotDesc> slots;
    std::vector<SkeletonAnimationDesc> animations;
};

// The "kind" member of a file, or "" (with a reason) when it is not one of our files.
std::string fileKind(const std::string& json, std::string* error = nullptr);

// With unknownMembers, the paths of members the format does not know ("root.children[1].positon")
// are added to it; the loaders ignore such members.
bool parseNodeFile(const std::string& json, NodeFileDesc& out, std::string* error = nullptr,
                   std::vector<std::string>* unknownMembers = nullptr);
bool parseArmatureFile(const std::string& json, ArmatureFileDesc& out, std::string* error = nullptr,
                       std::vector<std::string>* unknownMembers = nullptr);
bool parseSkeletonFile(const std::string& json, SkeletonFileDesc& out, std::string* error = nullptr,
                       std::vector<std::string>* unknownMembers = nullptr);
// Page image names of a skeleton atlas.
std::vector<std::string> atlasPages(const std::string& atlasText);

// Known node kinds ("Node", "Sprite", "Button", ...).
bool isKnownNodeType(const std::string& type);
bool isWidgetType(const std::string& type);

}  // namespace editor
}  // namespace engine
