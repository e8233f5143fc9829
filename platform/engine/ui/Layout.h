// Panels (absolute, vertical, horizontal and relative layouts, optional clipping) and the
// helpers that search widget trees and run the layout pass.
#pragma once
#include <string>

#include "platform/engine/ui/Widget.h"

namespace engine {
namespace ui {

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL, RELATIVE };
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };

    static Layout* create();
    bool init() override;

    void setLayoutType(Type t);
    Type getLayoutType() const { return type_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    bool isClippingEnabledForTouch() const override { return clipping_; }
    void setBackGroundColorType(BackGroundColorType t) { bgType_ = t; }
    BackGroundColorType getBackGroundColorType() const { return bgType_; }
    void setBackGroundColor(const Color3B& c) { bgColor_ = c; }
    const Color3B& getBackGroundColor() const { return bgColor_; }
    void setBackGroundColorOpacity(std::uint8_t o) { bgOpacity_ = o; }
    std::uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
    void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL) {
        bgImage_ = file;
        bgImageType_ = type;
    }
    const std::string& getBackGroundImageFile() const { return bgImage_; }

    using Node::addChild;
    // The other forms of the node route through this one.
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeAllChildren() override { removeAllChildrenWithCleanup(true); }

    // Arranges the children now by the layout type.
    void doLayoutNow();
    void requestDoLayout() { doLayoutNow(); }
    void forceDoLayout() { doLayoutNow(); }
    void onChildLayoutChanged() override { doLayoutNow(); }

    std::string describeKind() const override { return "Layout"; }

protected:
    Layout() = default;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override { doLayoutNow(); }
    // The node whose children are arranged (the inner container for scroll views).
    virtual Node* layoutTarget() { return this; }
    virtual Size layoutSize() const { return getContentSize(); }

private:
    void layoutLinear(bool vertical);
    void layoutRelative();

    Type type_ = Type::ABSOLUTE;
    bool clipping_ = false;
    BackGroundColorType bgType_ = BackGroundColorType::NONE;
    Color3B bgColor_ = Color3B::WHITE;
    std::uint8_t bgOpacity_ = 255;
    std::string bgImage_;
    TextureResType bgImageType_ = TextureResType::LOCAL;
    bool inLayout_ = false;
};

class Helper {
public:
    // Depth-first pre-order over all descendants, root included; the first widget that matches,
    // or null. Plain nodes between widgets are searched through (node files group widgets under
    // them), never returned.
    static Widget* seekWidgetByName(Node* root, const std::string& name);
    static Widget* seekWidgetByTag(Node* root, int tag);
    // Any node kind, same order (nodes made from node files).
    static Node* seekNodeByName(Node* root, const std::string& name);
    // Applies every child's layout rule against the node's content size, recursing into
    // children whose size it changed.
    static void doLayout(Node* node);
};

// What Widget::clone copies of any node: a widget by its clone(), another node (plain node,
// sprite...) as a node of its kind with the node properties and cloned children.
Node* cloneNode(const Node* node);
// Name, tag, z, position, anchor, scale, rotation, visibility, opacity, colour and cascade flags.
void copyNodeProperties(const Node* from, Node* to);
// Adds to `to` a clone of each child of `from`, in order, at the child's z.
void addClonedChildren(const Node* from, Node* to);

}  // namespace ui
}  // namespace engine
