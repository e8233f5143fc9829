/*
 * Turns touches into callbacks for a group of items. A menu owns one touch listener, whose
 * handlers move a single retained selection between its child items while they follow one touch
 * ID. The end of the touch clears the selection and then activates the item, which runs its
 * callback. Item classes react to selection and enabling by switching the visible child picture or
 * by recolouring their label. Callbacks may remove the item or the menu, so both are held by a
 * RefGuard while the touch is handled.
 */
#include "platform/engine/Menu.h"

#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Sprite.h"

namespace engine {
namespace {

// Function-local statics are set up on first use, so an item created during another file's static
// initialisation still finds them ready. Later items read the current value; existing items keep
// what they were created with.
int& fontSize() {
    static int size = 32;
    return size;
}
std::string& fontName() {
    static std::string name = "Arial";
    return name;
}

}  // namespace

// ---- MenuItem

MenuItem::MenuItem() {
    // The align methods place each item by its middle, which fits only a centred anchor.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

MenuItem* MenuItem::create() { return create(MenuCallback()); }

MenuItem* MenuItem::create(const MenuCallback& callback) {
    return initAutoreleased(new MenuItem(), [&](MenuItem* m) { return m->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    callback_ = callback;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item from its menu, and the menu's reference could be the last
    // one.
    RefGuard hold(this);
    MenuCallback cb = callback_;   // the callback may replace itself
    cb(this);
}

// ---- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    return initAutoreleased(new MenuItemSprite(),
                [&](MenuItemSprite* m) { return m->initWithImages(normal, selected, disabled, callback); });
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// The slot is one of the three image members and holds a plain pointer; the child list holds the
// reference. Setting the same image again must return early, because removing it first could
// destroy the node about to be added.
void MenuItemSprite::replace(Node** slot, Node* image) {
    if (*slot == image) return;
    if (*slot) removeChild(*slot, true);
    *slot = image;
    if (image) {
        addChild(image);
        // Puts the picture's lower left corner on the item's, so that the picture fills the box
        // used for touches.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replace(&normal_, image);
    // A null image leaves the previous content size, and so the touch box, in place.
    if (image) setContentSize(image->getContentSize());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replace(&selectedImage_, image);
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replace(&disabled_, image);
    updateImages();
}

// Picks one image and hides the others. Disabled wins over selected: a disabled item that is still
// selected shows the disabled picture, or the normal one when no disabled picture is set.
void MenuItemSprite::updateImages() {
    Node* shown = normal_;
    if (!isEnabled() && disabled_) shown = disabled_;
    else if (isEnabled() && isSelected() && selectedImage_) shown = selectedImage_;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool on) {
    // The base class stores the flag first, since updateImages reads it back through isEnabled().
    MenuItem::setEnabled(on);
    updateImages();
}

// ---- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const MenuCallback& callback) {
    return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const MenuCallback& callback) {
    Sprite* normal = Sprite::create(normalFile);
    if (!normal) return nullptr;
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Sprite* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    return initAutoreleased(new MenuItemImage(), [&](MenuItemImage* m) {
        m->normalFile_ = normalFile;
        return m->initWithImages(normal, selected, disabled, callback);
    });
}

void MenuItemImage::describe(std::string& out) const { out += "file=" + normalFile_; }

// ---- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    return initAutoreleased(new MenuItemLabel(), [&](MenuItemLabel* m) { return m->initWithLabel(label, callback); });
}

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, MenuCallback()); }

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == label_) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    if (label) {
        addChild(label);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(0, 0);
        // Gives setEnabled(true) a colour to restore. setEnabled(false) saves it again, so a
        // colour set on the label in between is kept.
        colorBackup_ = label->getColor();
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::setString(const std::string& text) {
    // A label node of another type is left unchanged, and getString then returns an empty string.
    if (auto* l = dynamic_cast<Label*>(label_)) {
        l->setString(text);
        setContentSize(l->getContentSize());
    }
}

std::string MenuItemLabel::getString() const {
    auto* l = dynamic_cast<Label*>(label_);
    return l ? l->getString() : std::string();
}

void MenuItemLabel::setEnabled(bool on) {
    // Acts only on a real change. A second setEnabled(false) would otherwise save the disabled
    // colour as the backup, and enabling the item would leave it grey at (126, 126, 126).
    if (on != isEnabled() && label_) {
        if (!on) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    // The flag changes last because the test above compares the new value with the old one.
    MenuItem::setEnabled(on);
}

// ---- MenuItemFont

MenuItemFont* MenuItemFont::create(const std::string& text, const MenuCallback& callback) {
    Label* label = Label::createWithSystemFont(text, fontName(), static_cast<float>(fontSize()));
    return initAutoreleased(new MenuItemFont(), [&](MenuItemFont* m) { return m->initWithLabel(label, callback); });
}

MenuItemFont* MenuItemFont::create(const std::string& text) { return create(text, MenuCallback()); }
void MenuItemFont::setFontSize(int size) { fontSize() = size; }
int MenuItemFont::getFontSize() { return fontSize(); }
void MenuItemFont::setFontName(const std::string& name) { fontName() = name; }
const std::string& MenuItemFont::getFontName() { return fontName(); }

// ---- Menu

Menu* Menu::create() { return createWithArray({}); }
Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }
Menu* Menu::createWithItem(MenuItem* item) { return createWithArray({item}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return initAutoreleased(new Menu(), [&](Menu* m) { return m->initWithArray(items); });
}

Menu::~Menu() {
    if (selectedItem_) selectedItem_->release();
    if (listener_) {
        // The listener's lambdas capture this as a plain pointer, so the listener must leave the
        // dispatcher before the menu is gone.
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    const Size win = Director::getInstance()->getWinSize();
    // The menu's origin goes to the middle of the window, which is what the align methods centre
    // the items on.
    setPosition(win.width / 2, win.height / 2);
    // Later items get a higher z and therefore win where boxes overlap. Null entries use up no z:
    // {a, null, b} gives a 0 and b 1.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    // Calling the initialiser again adds items but keeps the one listener.
    if (!listener_) {
        listener_ = TouchListener::create();
        listener_->retain();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
        listener_->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
        listener_->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
        listener_->onTouchCancelled = [this](Touch*, Event*) { touchCancelled(); };
        Director::getInstance()->getEventDispatcher()->addListener(listener_, this);
    }
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const Vec2 location = touch->getLocation();
    const auto& children = getChildren();
    // Children are sorted by z and then arrival, so walking backwards meets the top-most item
    // first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Converting the touch into the item's own space accounts for scale and rotation, so the
        // plain content size can be tested. On an item scaled by 2, a touch 80 units right of its
        // left edge gives a local x of 40.
        const Vec2 local = item->convertToNodeSpace(location);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

// Moves the selection and its reference. The field is updated before the hooks run, so a hook that
// asks for the selected item gets the new one, and the old item is released only after its
// unselected().
void Menu::select(MenuItem* item) {
    if (item == selectedItem_) return;
    MenuItem* old = selectedItem_;
    selectedItem_ = item;
    if (item) item->retain();
    if (old) {
        old->unselected();
        old->release();
    }
    if (item) item->selected();
}

bool Menu::touchBegan(Touch* touch) {
    // While one finger is tracked, a second one is refused.
    if (tracking_ || !enabled_ || !isVisible() || !isRunning()) return false;
    // isVisible() is the node's own flag, so a menu under a hidden ancestor has to be ruled out by
    // walking up.
    for (Node* n = getParent(); n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    RefGuard hold(this);
    tracking_ = true;
    trackedTouch_ = touch->getID();
    select(item);
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    RefGuard hold(this);
    // Null when the finger is off every item. The touch stays tracked, so sliding back selects an
    // item again.
    select(itemForTouch(touch));
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    RefGuard hold(this);
    // The release point decides, so a finger that left the item without a move event does not
    // activate it.
    select(itemForTouch(touch));
    MenuItem* item = selectedItem_;
    tracking_ = false;
    trackedTouch_ = -1;
    if (!item) return;
    // select(nullptr) drops the menu's reference, so the item needs one of its own until
    // activate() returns.
    RefGuard holdItem(item);
    select(nullptr);
    // Activation comes last, with tracking already cleared, so a callback that removes this menu
    // or item finds no touch in progress.
    item->activate();
}

void Menu::touchCancelled() {
    if (!tracking_) return;
    RefGuard hold(this);
    tracking_ = false;
    trackedTouch_ = -1;
    select(nullptr);
}

void Menu::onExit() {
    // Leaving the stage in mid-touch unselects the item without activating it, so it does not come
    // back looking pressed.
    if (tracking_) touchCancelled();
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == selectedItem_) {
        // With tracking off, further moves and the release of this finger are ignored, and the
        // removed item is not activated.
        tracking_ = false;
        trackedTouch_ = -1;
        select(nullptr);
    }
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at -padding cancels the one padding too many that the loop adds. Three items 40
    // high with padding 5 give 130, so y starts at 65 and the middles land at 45, 0 and -45, first
    // child on top.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : getChildren()) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    // Works from the left edge. Widths 100 and 60 with padding 10 total 170, so x starts at -85
    // and the middles land at -35 and 55.
    float x = -width / 2;
    for (Node* c : getChildren()) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

}  // namespace engine
