/*
 * Turns parsed node files into live node trees and animates them. Text read by loadNodeFileDesc
 * becomes a shared, constant description held in a mutex-guarded cache; buildNode walks that
 * description recursively, with makeKind choosing the class of node. Two players then move the
 * nodes through applyTrack: Timeline, counting in frames, and the legacy animations, counting in
 * seconds. LegacyAnimations keeps one entry per base file name, so a legacy layout has to be
 * loaded before its animations can be played. The players hold the description by shared pointer,
 * so purging the cache does not take it from a running animation.
 */
#include "platform/engine/editor/NodeLoader.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/engine/Scene.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"

namespace engine {
namespace editor {


namespace {

// Guards the map returned by cache(); code here takes it before touching the map and does not hold
// it while reading or parsing a file.
std::mutex cacheMutex;
// A function-local static, so the map is built on first use and does not depend on the
// initialization order of other globals. The key is the path exactly as passed, so two spellings
// of one path get two entries.
std::map<std::string, std::shared_ptr<const NodeFileDesc>>& cache() {
    static std::map<std::string, std::shared_ptr<const NodeFileDesc>> c;
    return c;
}

ui::TextureResType resType(const ImageRef& r) { return r.plist ? ui::TextureResType::PLIST : ui::TextureResType::LOCAL; }

using RA = ui::RelativeLayoutParameter::RelativeAlign;
using LG = ui::LinearLayoutParameter::LinearGravity;

// Maps the file's align word to the enum. The table is built once, on the first call; an unknown
// or empty word gives NONE instead of an error.
RA alignOf(const std::string& s) {
    static const std::map<std::string, RA> m = {
        {"none", RA::NONE},
        {"parent_top_left", RA::PARENT_TOP_LEFT},
        {"parent_top_center_horizontal", RA::PARENT_TOP_CENTER_HORIZONTAL},
        {"parent_top_right", RA::PARENT_TOP_RIGHT},
        {"parent_left_center_vertical", RA::PARENT_LEFT_CENTER_VERTICAL},
        {"center_in_parent", RA::CENTER_IN_PARENT},
        {"parent_right_center_vertical", RA::PARENT_RIGHT_CENTER_VERTICAL},
        {"parent_left_bottom", RA::PARENT_LEFT_BOTTOM},
        {"parent_bottom_center_horizontal", RA::PARENT_BOTTOM_CENTER_HORIZONTAL},
        {"parent_right_bottom", RA::PARENT_RIGHT_BOTTOM},
        {"location_above_leftalign", RA::LOCATION_ABOVE_LEFTALIGN},
        {"location_above_center", RA::LOCATION_ABOVE_CENTER},
        {"location_above_rightalign", RA::LOCATION_ABOVE_RIGHTALIGN},
        {"location_left_of_topalign", RA::LOCATION_LEFT_OF_TOPALIGN},
        {"location_left_of_center", RA::LOCATION_LEFT_OF_CENTER},
        {"location_left_of_bottomalign", RA::LOCATION_LEFT_OF_BOTTOMALIGN},
        {"location_right_of_topalign", RA::LOCATION_RIGHT_OF_TOPALIGN},
        {"location_right_of_center", RA::LOCATION_RIGHT_OF_CENTER},
        {"location_right_of_bottomalign", RA::LOCATION_RIGHT_OF_BOTTOMALIGN},
        {"location_below_leftalign", RA::LOCATION_BELOW_LEFTALIGN},
        {"location_below_center", RA::LOCATION_BELOW_CENTER},
        {"location_below_rightalign", RA::LOCATION_BELOW_RIGHTALIGN},
    };
    auto it = m.find(s);
    return it == m.end() ? RA::NONE : it->second;
}

// Same lookup for linear layouts: a word outside the table falls back to NONE.
LG gravityOf(const std::string& s) {
    static const std::map<std::string, LG> m = {
        {"none", LG::NONE},       {"left", LG::LEFT},
        {"top", LG::TOP},         {"right", LG::RIGHT},
        {"bottom", LG::BOTTOM},   {"center_vertical", LG::CENTER_VERTICAL},
        {"center_horizontal", LG::CENTER_HORIZONTAL},
    };
    auto it = m.find(s);
    return it == m.end() ? LG::NONE : it->second;
}

// The caller's default covers empty and unknown words. The word "none" is a real choice and gives
// NONE, not the default.
ui::ScrollView::Direction directionOf(const std::string& s, ui::ScrollView::Direction def) {
    if (s == "vertical") return ui::ScrollView::Direction::VERTICAL;
    if (s == "horizontal") return ui::ScrollView::Direction::HORIZONTAL;
    if (s == "both") return ui::ScrollView::Direction::BOTH;
    if (s == "none") return ui::ScrollView::Direction::NONE;
    return def;
}

// Hands the widget its two independent kinds of placement data: a layout parameter and a
// pin/percent/stretch rule. Either may be absent, and then the widget's own setting is left as it
// is.
void applyLayoutData(ui::Widget* w, const NodeDesc& d) {
    if (d.layoutParameter) {
        const LayoutParamDesc& p = *d.layoutParameter;
        ui::LayoutParameter* lp = nullptr;
        if (p.type == "linear") {
            auto* l = ui::LinearLayoutParameter::create();
            l->setGravity(gravityOf(p.gravity));
            // lp keeps the base pointer so that the margin, which both kinds share, is set once
            // below. Any type other than "linear" is taken as relative.
            lp = l;
        } else {
            auto* r = ui::RelativeLayoutParameter::create();
            r->setAlign(alignOf(p.align));
            r->setRelativeToWidgetName(p.relativeTo);
            r->setRelativeName(p.name);
            lp = r;
        }
        lp->setMargin(ui::Margin(p.margin[0], p.margin[1], p.margin[2], p.margin[3]));
        w->setLayoutParameter(lp);
    }
    if (d.layout) {
        const LayoutRuleDesc& r = *d.layout;
        ui::LayoutRule rule;
        // The comma operator keeps both assignments under the one if. The flag has to go with the
        // value, because a pin at 0 is a real pin and differs from no pin at all.
        if (r.pinLeft) rule.pinLeft = true, rule.left = *r.pinLeft;
        if (r.pinRight) rule.pinRight = true, rule.right = *r.pinRight;
        if (r.pinTop) rule.pinTop = true, rule.top = *r.pinTop;
        if (r.pinBottom) rule.pinBottom = true, rule.bottom = *r.pinBottom;
        if (r.percentX) rule.usePercentX = true, rule.percentX = *r.percentX;
        if (r.percentY) rule.usePercentY = true, rule.percentY = *r.percentY;
        if (r.percentWidth) rule.usePercentWidth = true, rule.percentWidth = *r.percentWidth;
        if (r.percentHeight) rule.usePercentHeight = true, rule.percentHeight = *r.percentHeight;
        rule.stretchWidth = r.stretchWidth;
        rule.stretchHeight = r.stretchHeight;
        w->setLayoutRule(rule);
    }
}

// Shared by layouts, scroll views, lists and pages. A layoutType outside the three words leaves
// the layout type of the new object unchanged.
void applyLayoutLook(ui::Layout* l, const NodeDesc& d) {
    if (d.layoutType == "vertical") l->setLayoutType(ui::Layout::Type::VERTICAL);
    if (d.layoutType == "horizontal") l->setLayoutType(ui::Layout::Type::HORIZONTAL);
    if (d.layoutType == "relative") l->setLayoutType(ui::Layout::Type::RELATIVE);
    if (d.clipping) l->setClippingEnabled(true);
    if (d.backgroundColor) {
        l->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        l->setBackGroundColor(Color3B(d.backgroundColor->r, d.backgroundColor->g, d.backgroundColor->b));
        // Color3B carries no alpha, so the alpha of the described colour is passed on separately
        // as the opacity.
        l->setBackGroundColorOpacity(d.backgroundColor->a);
    }
    if (!d.backgroundImage.empty()) l->setBackGroundImage(d.backgroundImage.file, resType(d.backgroundImage));
}

void applyScrollLook(ui::ScrollView* v, const NodeDesc& d) {
    applyLayoutLook(v, d);
    v->setDirection(directionOf(d.direction, ui::ScrollView::Direction::VERTICAL));
    v->setBounceEnabled(d.bounce);
}

// Creates the node for d.type and sets what is special to that kind; name, size, transform and
// children are left to buildNode. Several kinds replace a failed load with an empty node, so that
// one missing asset does not lose the whole tree below it.
Node* makeKind(const NodeDesc& d) {
    const std::string& t = d.type;
    if (t == "Node") return Node::create();
    if (t == "Layer") return Layer::create();
    if (t == "Sprite") {
        Sprite* s = nullptr;
        if (!d.image.empty()) s = d.image.plist ? Sprite::createWithSpriteFrameName(d.image.file) : Sprite::create(d.image.file);
        // Reached both when no image is named and when loading failed. Only the second case is
        // logged, since a sprite without an image is a valid description.
        if (!s) {
            if (!d.image.empty()) log("editor: missing image \"%s\" of \"%s\"", d.image.file.c_str(), d.name.c_str());
            s = Sprite::create();
        }
        return s;
    }
    if (t == "Scale9Sprite") {
        NineSliceSprite* s = nullptr;
        // Without capInsets an empty rectangle is passed. A failed load ends in an empty
        // nine-slice sprite, here without a log line.
        if (!d.image.empty()) {
            Rect insets = d.capInsets ? *d.capInsets : Rect();
            s = d.image.plist ? NineSliceSprite::createWithSpriteFrameName(d.image.file, insets)
                              : NineSliceSprite::create(d.image.file, Rect(), insets);
        }
        if (!s) s = NineSliceSprite::create();
        return s;
    }
    if (t == "Button") {
        auto* b = ui::Button::create();
        b->loadTextures(d.image.file, d.pressed.file, d.disabled.file, resType(d.image));
        b->setScale9Enabled(d.scale9);
        if (d.capInsets) b->setCapInsets(*d.capInsets);
        return b;
    }
    if (t == "ImageView") {
        auto* v = ui::ImageView::create();
        if (!d.image.empty()) v->loadTexture(d.image.file, resType(d.image));
        v->setScale9Enabled(d.scale9);
        if (d.capInsets) v->setCapInsets(*d.capInsets);
        return v;
    }
    if (t == "Text") {
        auto* x = ui::Text::create();
        x->setFontName(d.font);
        x->setFontSize(d.fontSize);
        x->setString(d.text);
        if (d.textColor) x->setTextColor(*d.textColor);
        if (d.hAlign == "center") x->setTextHorizontalAlignment(ui::Text::HAlign::CENTER);
        if (d.hAlign == "right") x->setTextHorizontalAlignment(ui::Text::HAlign::RIGHT);
        if (d.vAlign == "center") x->setTextVerticalAlignment(ui::Text::VAlign::CENTER);
        if (d.vAlign == "bottom") x->setTextVerticalAlignment(ui::Text::VAlign::BOTTOM);
        return x;
    }
    if (t == "TextBMFont") return ui::TextBMFont::create(d.text, d.fnt);
    if (t == "TextAtlas")
        return ui::TextAtlas::create(d.text, d.charMapFile, d.itemWidth, d.itemHeight, std::string(1, d.startChar));
    if (t == "LoadingBar") {
        auto* b = ui::LoadingBar::create(d.image.file, resType(d.image), d.percent);
        // The direction word is shared with scroll views but read differently here: "right" gives
        // RIGHT and everything else, including an empty word, gives LEFT.
        b->setDirection(d.direction == "right" ? ui::LoadingBar::Direction::RIGHT : ui::LoadingBar::Direction::LEFT);
        return b;
    }
    if (t == "Layout") {
        auto* l = ui::Layout::create();
        applyLayoutLook(l, d);
        return l;
    }
    if (t == "ScrollView") {
        auto* v = ui::ScrollView::create();
        applyScrollLook(v, d);
        return v;
    }
    if (t == "ListView") {
        auto* v = ui::ListView::create();
        applyScrollLook(v, d);
        v->setItemsMargin(d.itemsMargin);
        static const std::map<std::string, ui::ListView::Gravity> g = {
            {"left", ui::ListView::Gravity::LEFT},
            {"right", ui::ListView::Gravity::RIGHT},
            {"center_horizontal", ui::ListView::Gravity::CENTER_HORIZONTAL},
            {"top", ui::ListView::Gravity::TOP},
            {"bottom", ui::ListView::Gravity::BOTTOM},
            {"center_vertical", ui::ListView::Gravity::CENTER_VERTICAL}};
        // An unknown gravity word leaves the list's own setting in place, unlike gravityOf, which
        // would return NONE.
        auto it = g.find(d.gravity);
        if (it != g.end()) v->setGravity(it->second);
        return v;
    }
    if (t == "PageView") {
        auto* v = ui::PageView::create();
        applyLayoutLook(v, d);
        return v;
    }
    if (t == "Particle") {
        Node* p = ParticleSystem::create(d.file);
        if (!p) log("editor: missing particle file \"%s\"", d.file.c_str());
        return p ? p : Node::create();
    }
    if (t == "NodeFile") {
        // The wrapper takes the name, tag, transform and children described in the outer file,
        // while the root of the inner file keeps its own. If the inner file cannot be built, the
        // wrapper stays as an empty node. This call back into createNode is the recursion that
        // nestingDepth counts.
        Node* wrap = Node::create();
        if (Node* inner = NodeLoader::createNode(d.file)) wrap->addChild(inner);
        return wrap;
    }
    if (t == "Armature") {
        Node* a = d.armature.empty() ? nullptr : Armature::create(d.armature);
        return a ? a : Node::create();
    }
    if (t == "Skeleton") {
        Node* s = SkeletonNode::createWithJsonFile(d.skeletonJson, d.atlas, d.skeletonScale);
        return s ? s : Node::create();
    }
    // An unknown type becomes a plain node, so its children are still built and keep their place
    // in the tree.
    return Node::create();
}

// Kinds whose natural size comes from their image or text. For widgets of these kinds buildNode
// consults ignoreSize before applying the described size.
bool isImageKind(const std::string& t) {
    return t == "Sprite" || t == "Button" || t == "ImageView" || t == "LoadingBar" || t == "Text" ||
           t == "TextBMFont" || t == "TextAtlas";
}

}  // namespace

// Builds depth first: a node's children are complete before onBuilt is called for the node itself,
// and that call comes before the node is added to its parent. An observer can therefore look down
// the tree but not up. An empty observer is skipped.
Node* buildNode(const NodeDesc& d, const BuildObserver& onBuilt) {
    Node* n = makeKind(d);
    auto* w = dynamic_cast<ui::Widget*>(n);
    n->setName(d.name);
    n->setTag(d.tag);
    if (d.anchor) n->setAnchorPoint(*d.anchor);
    if (d.size) {
        // True means the widget follows the size of its content, so the described size is dropped.
        // An absent value counts as false and the size is applied.
        bool follow = d.ignoreSize.value_or(false);
        if (w && isImageKind(d.type)) {
            if (auto* iv = dynamic_cast<ui::ImageView*>(w)) {
                if (!follow) iv->setContentSize(*d.size);
            } else if (auto* tx = dynamic_cast<ui::Text*>(w)) {
                // A text gets the size as its text area, the box in which the alignments set by
                // makeKind apply.
                if (!follow) tx->setTextAreaSize(*d.size);
            } else if (!follow) {
                // Adapting to the content has to be switched off before the size is set, or the
                // widget would go on taking its size from its content.
                w->ignoreContentAdaptWithSize(false);
                w->setContentSize(*d.size);
            }
        } else if (auto* s9 = dynamic_cast<NineSliceSprite*>(n)) {
            // For a nine-slice sprite the preferred size is what stretches it. This test stands
            // before the one for Sprite, so the stretching applies even if the class derives from
            // Sprite.
            s9->setPreferredSize(*d.size);
        } else if (!dynamic_cast<Sprite*>(n) || d.type != "Sprite") {
            // Reached by the remaining kinds. A node described as "Sprite" is left out and keeps
            // the size of its picture; it is resized through scale alone.
            n->setContentSize(*d.size);
        }
    }
    if (auto* sv = dynamic_cast<ui::ScrollView*>(n)) {
        // The inner size is set after the outer size above. List views are excepted, although they
        // also pass the cast to ScrollView.
        if (d.innerSize && !dynamic_cast<ui::ListView*>(n)) sv->setInnerContainerSize(*d.innerSize);
    }
    n->setScale(d.scale.x, d.scale.y);
    n->setRotation(d.rotation);
    n->setVisible(d.visible);
    n->setOpacity(static_cast<std::uint8_t>(d.opacity));
    n->setColor(d.color);
    if (d.cascadeOpacity) n->setCascadeOpacityEnabled(*d.cascadeOpacity);
    if (d.cascadeColor) n->setCascadeColorEnabled(*d.cascadeColor);
    if (d.ignoreAnchor) n->setIgnoreAnchorPointForPosition(*d.ignoreAnchor);
    if (w) {
        if (d.touchEnabled) w->setTouchEnabled(*d.touchEnabled);
        w->setSwallowTouches(d.swallow);
        // Only a described false is passed on for enabled and bright; true leaves the state of the
        // newly made widget alone.
        if (!d.enabled) w->setEnabled(false);
        if (!d.bright) w->setBright(false);
        applyLayoutData(w, d);
    }
    auto* list = dynamic_cast<ui::ListView*>(n);
    auto* pages = dynamic_cast<ui::PageView*>(n);
    for (const NodeDesc& cd : d.children) {
        Node* c = buildNode(cd, onBuilt);
        auto* cw = dynamic_cast<ui::Widget*>(c);
        if (list && cw) {
            // pushBackCustomItem takes no z order, so it is set on the child beforehand. The tag
            // needs no such step, as the recursive call has already set it.
            c->setLocalZOrder(cd.z);
            list->pushBackCustomItem(cw);
        } else if (pages && cw) {
            pages->addPage(cw);
        } else {
            // Also the way in for plain nodes under a list or page view: they are ordinary
            // children and do not become items or pages.
            n->addChild(c, cd.z, cd.tag);
        }
    }
    // Positions last: layouts may have placed children already; explicit positions stand unless a
    // layout parameter governs the child.
    if (d.position && !(w && w->getLayoutParameter() && dynamic_cast<ui::Layout*>(n->getParent())))
        n->setPosition(*d.position);
    if (onBuilt) onBuilt(d, n);
    return n;
}

// Returns the cached description or reads and parses the file. Failures are logged and not cached,
// so a later call tries again. The error pointer may be null, and on success the string behind it
// is not written.
std::shared_ptr<const NodeFileDesc> loadNodeFileDesc(const std::string& file, std::string* error) {
    {
        // The lock ends with this block, so slow file work does not hold up other threads. Two
        // threads that miss together both parse the file; the later one replaces the cache entry,
        // and each still returns a complete description of its own.
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = cache().find(file);
        if (it != cache().end()) return it->second;
    }
    std::string text;
    if (!FileUtils::getInstance()->getContents(file, &text)) {
        log("editor: \"%s\": missing or unreadable", file.c_str());
        if (error) *error = "cannot read \"" + file + "\"";
        return nullptr;
    }
    // Parsed into a fresh object that enters the cache only after success, so other threads do not
    // see a half-filled description.
    auto desc = std::make_shared<NodeFileDesc>();
    std::string why;
    if (!parseNodeFile(text, *desc, &why)) {
        log("editor: \"%s\": %s", file.c_str(), why.c_str());
        if (error) *error = why;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache()[file] = desc;
    return desc;
}

// Drops the cache's references only. Timelines and legacy animations keep the descriptions they
// hold, and the next load reads the file again.
void purgeNodeFileCache() {
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache().clear();
}

// ---- NodeLoader

namespace {
// Guards against a node file that includes itself.
int nestingDepth = 0;
}  // namespace

namespace {
// A parsed file of the kind the loader wants, or null with a log line saying why.
std::shared_ptr<const NodeFileDesc> loadOfKind(const std::string& file, const char* kind) {
    // A failed load has already been logged there, so only a wrong kind gets a line here.
    auto desc = loadNodeFileDesc(file);
    if (desc && desc->kind != kind) {
        log("editor: \"%s\": a %s file, not %s", file.c_str(), desc->kind.c_str(), kind);
        return nullptr;
    }
    return desc;
}
}  // namespace

Node* NodeLoader::createNode(const std::string& file) {
    auto desc = loadOfKind(file, "node");
    if (!desc) return nullptr;
    // The outermost call sees 0 and each nested one sees one more, so 17 levels can be built (0 to
    // 16) and the next call returns null. A self-including file thus ends in an empty wrapper at
    // the deepest level.
    if (nestingDepth > 16) {
        log("editor: \"%s\": node files nested too deep", file.c_str());
        return nullptr;
    }
    ++nestingDepth;
    Node* n = buildNode(desc->root);
    --nestingDepth;
    return n;
}

Timeline* NodeLoader::createTimeline(const std::string& file) {
    auto desc = loadOfKind(file, "node");
    if (!desc) return nullptr;
    if (!desc->timeline.present) {
        log("editor: \"%s\": no timeline", file.c_str());
        return nullptr;
    }
    return Timeline::create(desc);
}

// ---- Timeline

Timeline* Timeline::create(std::shared_ptr<const NodeFileDesc> file) {
    auto* t = new Timeline();
    t->file_ = std::move(file);
    t->fps_ = t->file_->timeline.fps;
    t->speed_ = t->file_->timeline.speed;
    t->duration_ = t->file_->timeline.duration;
    t->end_ = t->duration_;
    t->autorelease();
    return t;
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) { gotoFrameAndPlay(startFrame, duration_, loop); }

// Negative starts become 0 and the end cannot lie before the start: 40 to 20 becomes 40 to 40, a
// range of no length. The first frame is applied at once, without waiting for the next step; with
// no target yet, applyFrame does nothing.
void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    // Tells a step() in progress that its callback has moved the timeline, even when the new range
    // equals the old one.
    ++generation_;
    start_ = std::max(0, startFrame);
    end_ = std::max(start_, endFrame);
    loop_ = loop;
    frame_ = start_;
    playing_ = true;
    stopped_ = false;
    applyFrame(frame_);
}

void Timeline::gotoFrameAndPause(int frame) {
    ++generation_;
    frame_ = std::max(0, frame);
    playing_ = false;
    stopped_ = true;
    applyFrame(frame_);
}

// Plays the first animation of that name. An unknown name changes nothing, so whatever is playing
// goes on.
void Timeline::play(const std::string& name, bool loop) {
    for (const auto& a : file_->timeline.animations) {
        if (a.name == name) {
            gotoFrameAndPlay(a.start, a.end, loop);
            return;
        }
    }
}

bool Timeline::hasAnimation(const std::string& name) const {
    for (const auto& a : file_->timeline.animations)
        if (a.name == name) return true;
    return false;
}

// An unknown name gives a default-made info; use hasAnimation() to tell the two cases apart.
Timeline::AnimationInfo Timeline::getAnimationInfo(const std::string& name) const {
    for (const auto& a : file_->timeline.animations)
        if (a.name == name) return {a.name, a.start, a.end};
    return {};
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Shows the current frame as soon as the timeline is attached, which covers a play requested
    // before there was a target.
    if (!stopped_) applyFrame(frame_);
}

void Timeline::step(float dt) {
    if (!playing_ || !target_) return;
    // The callback below may remove this timeline, and its members are read again afterwards, so
    // the object has to outlive the call.
    RefGuard guard(this);
    // Seconds become frames: 0.5 s at 30 fps and speed 2 adds 30. The sum is kept as a double, so
    // fractions of a frame are not lost between steps.
    frame_ += static_cast<double>(dt) * fps_ * speed_;
    // One callback per pass that ends here: a long step may end several passes of a loop.
    while (frame_ >= end_ - 1e-6) {
        // The tolerance lets a pass end slightly before end_, where the difference would be
        // negative. With range 0 to 30 and frame_ at 64, the excess is 34, then 4: two callbacks,
        // and the pose at frame 4 is shown.
        const double excess = std::max(0.0, frame_ - end_);
        // The end pose is applied before the callback, so the callback sees the nodes as they
        // stand at the last frame.
        applyFrame(end_);
        const unsigned gen = generation_;
        if (loop_) {
            frame_ = end_ > start_ ? start_ + excess : start_;
        } else {
            frame_ = end_;
            playing_ = false;
            // Finished: resume() must not start it again (and fire the callback twice).
            stopped_ = true;
        }
        if (lastFrame_) {
            // Called through a copy, because the callback may replace or clear lastFrame_, which
            // would destroy the function while it runs.
            LastFrameCallback cb = lastFrame_;
            cb();
        }
        // A play started from the callback stands as it is; a paused, finished or removed
        // timeline goes no further.
        if (gen != generation_ || !playing_ || isCancelled() || !target_) return;
        // A range of no length ends once per step.
        if (end_ <= start_) break;
    }
    applyFrame(frame_);
}

// Finds the node a track moves: by name when the track has one, otherwise by action tag. It runs
// again for each track on each applied frame, so nodes added, removed or replaced meanwhile are
// handled without stale pointers.
Node* Timeline::resolve(const TrackDesc& t) const {
    if (!target_) return nullptr;
    if (!t.target.empty()) return ui::Helper::seekNodeByName(target_, t.target);
    if (!t.actionTag) return nullptr;
    // Action tags: the node of that tag in the file, found again by its path of names.
    std::vector<const NodeDesc*> path;
    std::function<bool(const NodeDesc&)> find = [&](const NodeDesc& d) {
        // path holds the descriptions from the root down to d. A branch without the tag is popped
        // again, so after a hit only the direct line remains.
        path.push_back(&d);
        if (d.actionTag == *t.actionTag) return true;
        for (const auto& c : d.children)
            if (find(c)) return true;
        path.pop_back();
        return false;
    };
    if (!find(file_->root)) return nullptr;
    Node* n = target_;
    // Index 0 is the file's root, for which target_ stands, so the walk starts at 1. For root, A,
    // B it asks target_ for A and A for B; a missing name ends the walk with null.
    for (size_t i = 1; i < path.size() && n; ++i) n = n->getChildByName(path[i]->name);
    return n;
}

namespace {

// Puts a track's value at `at` (frames or seconds, in the unit of its keys) on the node: numeric
// properties interpolated between the key at or before `at` and the next one, visibility and
// images switched at their key. Before the first key the node keeps its look.
void applyTrack(Node* n, const TrackDesc& t, double at) {
    const KeyFrameDesc* a = nullptr;
    const KeyFrameDesc* b = nullptr;
    // Relies on keys sorted by ascending time, since the scan stops at the first later key. The
    // tolerance counts a key as reached when rounding leaves the time just short of it.
    for (const auto& k : t.keys) {
        if (k.at <= at + 1e-6)
            a = &k;
        else {
            b = &k;
            break;
        }
    }
    if (!a) return;
    float u = 0;
    // Share of the way from a to b. With keys at 0 and 10 holding 10 and 30, time 4 gives u = 0.4
    // and a value of 18. The test b->at > a->at keeps the division away from zero.
    if (b && a->tween && b->at > a->at) u = static_cast<float>((at - a->at) / (b->at - a->at));
    // A component missing from a reads as 0. Without a next key, without tweening, or when the
    // next key lacks the component, the value of a is held.
    auto lerp = [&](size_t i) {
        float x = a->numbers.size() > i ? a->numbers[i] : 0;
        if (!b || !a->tween || b->numbers.size() <= i) return x;
        return x + (b->numbers[i] - x) * u;
    };
    // Clamps before converting, because a float outside 0 to 255 does not fit the byte; 127.5
    // rounds to 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::max(0.0f, std::min(255.0f, v)))); };
    const std::string& p = t.property;
    if (p == "position") n->setPosition(Vec2(lerp(0), lerp(1)));
    else if (p == "scale") n->setScale(lerp(0), lerp(1));
    else if (p == "rotation") n->setRotation(lerp(0));
    else if (p == "opacity") n->setOpacity(byte(lerp(0)));
    else if (p == "color") n->setColor(Color3B(byte(lerp(0)), byte(lerp(1)), byte(lerp(2))));
    else if (p == "visible") n->setVisible(a->flag);
    else if (p == "frame") {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            if (a->image.plist)
                s->setSpriteFrame(a->image.file);
            else
                s->setTexture(a->image.file);
        } else if (auto* iv = dynamic_cast<ui::ImageView*>(n)) {
            // The images of legacy layouts are image views.
            if (iv->getFile() != a->image.file || iv->getTextureType() != resType(a->image))
                iv->loadTexture(a->image.file, resType(a->image));
        }
    }
}

}  // namespace

// Applies the tracks in file order, so where two tracks set the same property of a node, the later
// one stands. Tracks without keys or without a matching node are skipped.
void Timeline::applyFrame(double frame) {
    if (!target_) return;
    for (const TrackDesc& t : file_->timeline.tracks) {
        if (t.keys.empty()) continue;
        if (Node* n = resolve(t)) applyTrack(n, t, frame);
    }
}

// ---- legacy layouts

ui::Widget* LegacyLayoutLoader::load(const std::string& file) {
    // The text of the file comes from the same cache as node files, but the tree is built anew on
    // each call.
    auto desc = loadOfKind(file, "legacyLayout");
    if (!desc) return nullptr;
    Node* n = buildNode(desc->root);
    auto* w = dynamic_cast<ui::Widget*>(n);
    if (!w) {
        // The root of a layout is a widget; a plain root is wrapped in a panel.
        auto* panel = ui::Layout::create();
        // The panel takes the size of the root it wraps. It is also what gets registered below, so
        // the animations run on the panel and find their nodes by name beneath it.
        panel->setContentSize(n->getContentSize());
        panel->addChild(n);
        w = panel;
    }
    LegacyAnimations::getInstance()->registerLayout(file, desc, w);
    return w;
}

namespace {

// One legacy animation running on the root of its layout.
class LegacyAnimationAction : public ActionInterval {
public:
    static LegacyAnimationAction* create(const LegacyAnimationDesc* anim, std::shared_ptr<const NodeFileDesc> keep,
                                         std::function<void()> onDone, std::function<void(Action*)> onEnd) {
        auto* a = new LegacyAnimationAction();
        a->initWithDuration(std::max(anim->time, 0.0f));
        a->anim_ = anim;
        // anim_ points into this description, so holding it keeps the pointer valid after a cache
        // purge or a reload of the layout.
        a->keep_ = std::move(keep);
        a->onDone_ = std::move(onDone);
        a->onEnd_ = std::move(onEnd);
        a->autorelease();
        return a;
    }
    bool isDone() const override { return anim_->loop ? false : ActionInterval::isDone(); }
    void step(float dt) override {
        RefGuard guard(this);
        if (anim_->loop) {
            loopTime_ += dt;
            // Wraps the clock and keeps the overshoot: at length 2, going from 1.9 by 0.3 gives
            // 0.2. A length of 0 is left out because fmod by zero has no usable result.
            if (anim_->time > 0) loopTime_ = std::fmod(loopTime_, static_cast<double>(anim_->time));
            apply(loopTime_);
            return;
        }
        ActionInterval::step(dt);
        // Asks the base class directly; fired_ limits the report to one.
        if (ActionInterval::isDone() && !fired_) {
            fired_ = true;
            // The bookkeeping comes before the user's callback: by then the name is no longer
            // listed as running, so the callback can start the same animation again and
            // isPlaying() answers false.
            if (onEnd_) onEnd_(this);
            if (onDone_) {
                // A copy, since cancel() may clear onDone_ while the callback is still running.
                std::function<void()> cb = onDone_;
                cb();
            }
        }
    }
    // t is the share of the duration, turned back into seconds for the keys: 0.5 of 2 seconds is
    // 1.
    void update(float t) override { apply(static_cast<double>(t) * anim_->time); }
    void cancel() override {
        ActionInterval::cancel();
        // Marks the end as already reported, so a cancelled animation calls neither onEnd_ nor
        // onDone_.
        fired_ = true;
        onDone_ = nullptr;
    }

private:
    void apply(double time) {
        if (!target_) return;
        for (const TrackDesc& tr : anim_->tracks) {
            // Legacy tracks find their node by name alone, so one without a target name is
            // skipped.
            if (tr.keys.empty() || tr.target.empty()) continue;
            if (Node* n = ui::Helper::seekNodeByName(target_, tr.target)) applyTrack(n, tr, time);
        }
    }

    const LegacyAnimationDesc* anim_ = nullptr;
    std::shared_ptr<const NodeFileDesc> keep_;
    std::function<void()> onDone_;
    std::function<void(Action*)> onEnd_;
    double loopTime_ = 0;
    bool fired_ = false;
};

LegacyAnimations* legacyInstance = nullptr;

}  // namespace

LegacyAnimations* LegacyAnimations::getInstance() {
    if (!legacyInstance) legacyInstance = new LegacyAnimations();
    return legacyInstance;
}

// Gives back the references that play() took before the map goes. A later getInstance() starts
// with no registered layouts.
void LegacyAnimations::destroyInstance() {
    if (!legacyInstance) return;
    for (auto& e : legacyInstance->entries_)
        for (auto& r : e.second.running) r.second->release();
    delete legacyInstance;
    legacyInstance = nullptr;
}

// The part after the last '/', so "a/b/c.json" and "c.json" address the same entry. Files with
// equal names in different folders therefore share an entry, and the one loaded later holds it.
std::string LegacyAnimations::baseName(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Replaces the entry of an earlier load. Running actions are released but not cancelled, so they
// may go on with the old tree; they hold their own description. The root is stored without a
// retain, which is why forgetRoot() has to be told when it goes away.
void LegacyAnimations::registerLayout(const std::string& file, std::shared_ptr<const NodeFileDesc> desc,
                                      ui::Widget* root) {
    Entry& e = entries_[baseName(file)];
    for (auto& r : e.running) r.second->release();
    e.running.clear();
    e.desc = std::move(desc);
    e.root = root;
}

// Compares the address without looking into the node. The description stays, so hasAnimation()
// still answers, while play() does nothing until the layout is registered again.
void LegacyAnimations::forgetRoot(const Node* root) {
    for (auto& e : entries_) {
        if (e.second.root == root) {
            e.second.root = nullptr;
            for (auto& r : e.second.running) r.second->release();
            e.second.running.clear();
        }
    }
}

void LegacyAnimations::play(const std::string& file, const std::string& name) { play(file, name, nullptr); }

// Restarts the animation if it is already running. With an unregistered file, a forgotten root or
// an unknown name nothing starts, and onDone is not called.
void LegacyAnimations::play(const std::string& file, const std::string& name, const std::function<void()>& onDone) {
    auto it = entries_.find(baseName(file));
    if (it == entries_.end() || !it->second.root) return;
    Entry& e = it->second;
    const LegacyAnimationDesc* anim = nullptr;
    for (const auto& a : e.desc->legacyAnimations)
        if (a.name == name) anim = &a;
    if (!anim) return;
    // The earlier run ends without its onDone. It leaves only the running map, so e and anim
    // remain valid here.
    stop(file, name);
    std::string key = baseName(file);
    auto* action = LegacyAnimationAction::create(
        anim, e.desc, onDone, [this, key, name](Action* ended) {
            auto f = entries_.find(key);
            if (f == entries_.end()) return;
            auto r = f->second.running.find(name);
            // Only its own entry: after a new load of the file, the name may run on the new tree.
            if (r == f->second.running.end() || r->second != ended) return;
            Action* a = r->second;
            f->second.running.erase(r);
            // This runs inside the action's own step(), so the reference taken by play() is given
            // back later through the pool instead of being released on the spot.
            a->autorelease();
        });
    // The running map's own reference, separate from whatever the node holds. It is given back
    // once: on ending, in stop(), or when the entry is replaced, forgotten or destroyed.
    action->retain();
    e.running[name] = action;
    e.root->runAction(action);
}

// Ends the animation where it stands, leaving the nodes in their current pose and not calling
// onDone. Nothing happens if the name is not running.
void LegacyAnimations::stop(const std::string& file, const std::string& name) {
    auto it = entries_.find(baseName(file));
    if (it == entries_.end()) return;
    auto r = it->second.running.find(name);
    if (r == it->second.running.end()) return;
    auto* a = static_cast<LegacyAnimationAction*>(r->second);
    it->second.running.erase(r);
    // Cancelled first, so that no completion can be reported while the node drops the action. The
    // release comes last because the pointer is used up to that point.
    a->cancel();
    if (it->second.root) it->second.root->stopAction(a);
    a->release();
}

bool LegacyAnimations::isPlaying(const std::string& file, const std::string& name) const {
    auto it = entries_.find(baseName(file));
    return it != entries_.end() && it->second.running.count(name) > 0;
}

bool LegacyAnimations::hasAnimation(const std::string& file, const std::string& name) const {
    auto it = entries_.find(baseName(file));
    if (it == entries_.end()) return false;
    for (const auto& a : it->second.desc->legacyAnimations)
        if (a.name == name) return true;
    return false;
}

// Tests the pointer instead of calling getInstance(), so a node going away does not create the
// registry just to find it empty.
void forgetLegacyRoot(const Node* root) {
    if (legacyInstance) legacyInstance->forgetRoot(root);
}

}  // namespace editor
}  // namespace engine
