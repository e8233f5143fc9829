// Menus and their items. A menu claims a touch only when it begins on one of its items (visible
// and enabled, hit in its (0, 0, w, h) edges included, top-most first), follows the finger from
// item to item, and activates the item under the finger when it is released there.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"

namespace engine {

class EventListener;
class TouchListener;

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);

    // Calls the callback when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    virtual bool isEnabled() const { return enabled_; }
    void setCallback(const MenuCallback& callback) { callback_ = callback; }
    // The item's box in its parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();
    bool initWithCallback(const MenuCallback& callback);

private:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows the normal image, the selected one while selected and the disabled one while disabled
// (the normal one when the other is missing). Content size: the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

protected:
    MenuItemSprite() = default;
    bool initWithImages(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);
    void updateImages();
    void replace(Node** slot, Node* image);

private:
    Node* normal_ = nullptr;   // children of the item
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    // Null when the normal picture is missing; a missing selected or disabled one counts as unset.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const MenuCallback& callback);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, const MenuCallback& callback);

    void describe(std::string& out) const override;

protected:
    MenuItemImage() = default;

private:
    std::string normalFile_;
};

// A label as the item; content size follows the label's.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const MenuCallback& callback);
    static MenuItemLabel* create(Node* label);

    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    // For Label labels: sets the text and takes the new size.
    void setString(const std::string& text);
    std::string getString() const;
    void setEnabled(bool on) override;
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

protected:
    MenuItemLabel() = default;
    bool initWithLabel(Node* label, const MenuCallback& callback);

private:
    Node* label_ = nullptr;   // child of the item
    Color3B colorBackup_ = Color3B::WHITE;
    Color3B disabledColor_ = Color3B(126, 126, 126);
};

// A system-font label item (font "Arial", size 32 unless changed).
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& text, const MenuCallback& callback);
    static MenuItemFont* create(const std::string& text);
    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

protected:
    MenuItemFont() = default;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    template <class... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);
    ~Menu() override;

    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The item tracking the current touch, or null.
    MenuItem* getSelectedItem() const { return selectedItem_; }

    // Items in a column / row centred on the menu's origin.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    Menu() = default;
    MenuItem* itemForTouch(const Touch* touch) const;
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled();
    void select(MenuItem* item);

private:
    TouchListener* listener_ = nullptr;   // retained
    MenuItem* selectedItem_ = nullptr;    // retained while tracking
    int trackedTouch_ = -1;
    bool tracking_ = false;
    bool enabled_ = true;
};

}  // namespace engine
