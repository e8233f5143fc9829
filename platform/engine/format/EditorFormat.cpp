#include "platform/engine/format/EditorFormat.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>
#include <stdexcept>

namespace engine {
namespace editor {
namespace {

using JValue = rapidjson::Value;

// Thrown with the member path and reason of the first fault; caught at the entry points.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void bad(const std::string& path, const std::string& why) { throw FormatError(path + ": " + why); }

const char* const kNodeTypes[] = {"Node", "Layer", "Sprite", "Scale9Sprite", "Button", "ImageView", "Text",
                                  "TextBMFont", "TextAtlas", "LoadingBar", "Layout", "ScrollView", "ListView",
                                  "PageView", "Particle", "NodeFile", "Armature", "Skeleton"};
const char* const kWidgetTypes[] = {"Button", "ImageView", "Text", "TextBMFont", "TextAtlas", "LoadingBar",
                                    "Layout", "ScrollView", "ListView", "PageView"};

// Reads members of one object, checking types; path names the object for messages. With an
// unknown-member list, the members it was never asked about are added to it (by path, in file
// order) when it goes out of scope after a successful read; "comment" is always allowed.
class Obj {
public:
    Obj(const JValue& v, std::string path, std::vector<std::string>* unknown)
        : v_(v), path_(std::move(path)), unknown_(unknown), exceptions_(std::uncaught_exceptions()) {
        if (!v.IsObject()) bad(path_, "expected an object");
    }
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    ~Obj() {
        if (!unknown_ || std::uncaught_exceptions() > exceptions_) return;
        try {
            for (auto m = v_.MemberBegin(); m != v_.MemberEnd(); ++m) {
                const std::string key(m->name.GetString(), m->name.GetStringLength());
                if (key == "comment" || std::find(seen_.begin(), seen_.end(), key) != seen_.end()) continue;
                unknown_->push_back(sub(key.c_str()));
            }
        } catch (...) {
            // Out of memory while listing: the list is only advice.
        }
    }
    // A nested object, reporting to the same list.
    Obj at(const JValue& v, const std::string& path) const { return Obj(v, path, unknown_); }
    const std::string& path() const { return path_; }
    std::string sub(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
    const JValue* get(const char* key) const {
        if (unknown_) seen_.emplace_back(key);
        auto it = v_.FindMember(key);
        return it == v_.MemberEnd() ? nullptr : &it->value;
    }
    bool has(const char* key) const { return get(key) != nullptr; }

    void str(const char* key, std::string& out) const {
        if (auto* m = get(key)) {
            if (!m->IsString()) bad(sub(key), "expected a string");
            out.assign(m->GetString(), m->GetStringLength());
        }
    }
    // The readers below fill a plain member or an optional one; an absent key leaves it as is.
    template <class Out>
    void num(const char* key, Out& out) const {
        if (auto* m = get(key)) {
            if (!m->IsNumber()) bad(sub(key), "expected a number");
            out = static_cast<float>(m->GetDouble());
        }
    }
    void integer(const char* key, int& out) const {
        if (auto* m = get(key)) {
            if (!m->IsInt()) bad(sub(key), "expected an integer");
            out = m->GetInt();
        }
    }
    template <class Out>
    void boolean(const char* key, Out& out) const {
        if (auto* m = get(key)) {
            if (!m->IsBool()) bad(sub(key), "expected true or false");
            out = m->GetBool();
        }
    }
    std::vector<float> numbers(const char* key, size_t n, const char* shape) const {
        std::vector<float> r;
        const JValue* m = get(key);
        if (!m) return r;
        if (!m->IsArray() || m->Size() != n) bad(sub(key), std::string("expected ") + shape);
        for (auto& e : m->GetArray()) {
            if (!e.IsNumber()) bad(sub(key), std::string("expected ") + shape);
            r.push_back(static_cast<float>(e.GetDouble()));
        }
        return r;
    }
    template <class Out>
    void vec2(const char* key, Out& out) const {
        auto r = numbers(key, 2, "[x, y]");
        if (!r.empty()) out = Vec2(r[0], r[1]);
    }
    template <class Out>
    void size(const char* key, Out& out) const {
        auto r = numbers(key, 2, "[w, h]");
        if (!r.empty()) out = Size(r[0], r[1]);
    }
    void rect(const char* key, std::optional<Rect>& out) const {
        auto r = numbers(key, 4, "[x, y, w, h]");
        if (!r.empty()) out = Rect(r[0], r[1], r[2], r[3]);
    }
    // [r, g, b] or [r, g, b, a], 0–255.
    std::vector<int> colour(const char* key) const {
        std::vector<int> r;
        const JValue* m = get(key);
        if (!m) return r;
        if (!m->IsArray() || (m->Size() != 3 && m->Size() != 4)) bad(sub(key), "expected [r, g, b] or [r, g, b, a]");
        for (auto& e : m->GetArray()) {
            if (!e.IsInt() || e.GetInt() < 0 || e.GetInt() > 255) bad(sub(key), "colour parts must be 0-255");
            r.push_back(e.GetInt());
        }
        if (r.size() == 3) r.push_back(255);
        return r;
    }
    void image(const char* key, ImageRef& out) const {
        const JValue* m = get(key);
        if (!m) return;
        if (m->IsString()) {
            out.file = m->GetString();
            out.plist = false;
            return;
        }
        Obj o = at(*m, sub(key));
        o.str("file", out.file);
        std::string type = "local";
        o.str("type", type);
        if (type != "local" && type != "plist") bad(o.sub("type"), "expected \"local\" or \"plist\"");
        out.plist = type == "plist";
        if (out.file.empty()) bad(o.sub("file"), "missing");
    }
    const JValue* array(const char* key) const {
        const JValue* m = get(key);
        if (m && !m->IsArray()) bad(sub(key), "expected an array");
        return m;
    }
    // fn(Obj) for each object of an array member, in order, each named "key[i]" in messages.
    template <class Fn>
    void each(const char* key, Fn&& fn) const {
        const JValue* a = array(key);
        if (!a) return;
        size_t i = 0;
        for (auto& e : a->GetArray()) fn(at(e, sub(key) + "[" + std::to_string(i++) + "]"));
    }
    void strings(const char* key, std::vector<std::string>& out) const {
        if (auto* a = array(key)) {
            for (auto& e : a->GetArray()) {
                if (!e.IsString()) bad(sub(key), "expected strings");
                out.emplace_back(e.GetString());
            }
        }
    }
    // Only the listed values are allowed.
    void choice(const char* key, std::string& out, std::initializer_list<const char*> allowed) const {
        str(key, out);
        if (!has(key)) return;
        for (const char* a : allowed)
            if (out == a) return;
        std::string list;
        for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + "\"" + a + "\"";
        bad(sub(key), "expected one of " + list);
    }

private:
    const JValue& v_;
    std::string path_;
    std::vector<std::string>* unknown_;
    int exceptions_;
    mutable std::vector<std::string> seen_;
};

void parseNode(const Obj& o, NodeDesc& n);

void parseLayoutParameter(const Obj& o, LayoutParamDesc& p) {
    o.choice("type", p.type, {"linear", "relative"});
    if (p.type.empty()) bad(o.sub("type"), "missing (\"linear\" or \"relative\")");
    o.choice("gravity", p.gravity,
             {"none", "left", "top", "right", "bottom", "center_vertical", "center_horizontal"});
    o.choice("align", p.align,
             {"none", "parent_top_left", "parent_top_center_horizontal", "parent_top_right",
              "parent_left_center_vertical", "center_in_parent", "parent_right_center_vertical",
              "parent_left_bottom", "parent_bottom_center_horizontal", "parent_right_bottom",
              "location_above_leftalign", "location_above_center", "location_above_rightalign",
              "location_left_of_topalign", "location_left_of_center", "location_left_of_bottomalign",
              "location_right_of_topalign", "location_right_of_center", "location_right_of_bottomalign",
              "location_below_leftalign", "location_below_center", "location_below_rightalign"});
    o.str("relativeTo", p.relativeTo);
    o.str("name", p.name);
    auto m = o.numbers("margin", 4, "[left, top, right, bottom]");
    for (size_t i = 0; i < m.size(); ++i) p.margin[i] = m[i];
}

void parseLayoutRule(const Obj& o, LayoutRuleDesc& r) {
    o.num("pinLeft", r.pinLeft);
    o.num("pinRight", r.pinRight);
    o.num("pinTop", r.pinTop);
    o.num("pinBottom", r.pinBottom);
    o.num("percentX", r.percentX);
    o.num("percentY", r.percentY);
    o.num("percentWidth", r.percentWidth);
    o.num("percentHeight", r.percentHeight);
    o.boolean("stretchWidth", r.stretchWidth);
    o.boolean("stretchHeight", r.stretchHeight);
}

void parseNode(const Obj& o, NodeDesc& n) {
    o.str("type", n.type);
    if (!isKnownNodeType(n.type)) bad(o.sub("type"), "unknown node type \"" + n.type + "\"");
    o.str("name", n.name);
    o.integer("tag", n.tag);
    o.integer("z", n.z);
    o.integer("actionTag", n.actionTag);
    o.vec2("position", n.position);
    o.vec2("anchor", n.anchor);
    o.size("size", n.size);
    o.boolean("ignoreSize", n.ignoreSize);
    if (auto* s = o.get("scale")) {
        if (s->IsNumber()) {
            n.scale = Vec2(static_cast<float>(s->GetDouble()), static_cast<float>(s->GetDouble()));
        } else {
            auto r = o.numbers("scale", 2, "a number or [sx, sy]");
            n.scale = Vec2(r[0], r[1]);
        }
    }
    o.num("rotation", n.rotation);
    o.boolean("visible", n.visible);
    o.integer("opacity", n.opacity);
    if (n.opacity < 0 || n.opacity > 255) bad(o.sub("opacity"), "must be 0-255");
    auto c = o.colour("color");
    if (!c.empty()) n.color = Color3B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
    o.boolean("cascadeOpacity", n.cascadeOpacity);
    o.boolean("cascadeColor", n.cascadeColor);
    o.boolean("ignoreAnchor", n.ignoreAnchor);
    o.boolean("touchEnabled", n.touchEnabled);
    o.boolean("enabled", n.enabled);
    o.boolean("bright", n.bright);
    o.boolean("swallow", n.swallow);

    o.image("image", n.image);
    o.image("pressed", n.pressed);
    o.image("disabled", n.disabled);
    o.image("backgroundImage", n.backgroundImage);
    o.boolean("scale9", n.scale9);
    o.rect("capInsets", n.capInsets);

    if (o.has("text")) {
        n.hasText = true;
        o.str("text", n.text);
    }
    o.str("font", n.font);
    o.num("fontSize", n.fontSize);
    auto tc = o.colour("textColor");
    if (!tc.empty())
        n.textColor = Color4B(static_cast<uint8_t>(tc[0]), static_cast<uint8_t>(tc[1]), static_cast<uint8_t>(tc[2]),
                              static_cast<uint8_t>(tc[3]));
    o.choice("hAlign", n.hAlign, {"left", "center", "right"});
    o.choice("vAlign", n.vAlign, {"top", "center", "bottom"});
    o.str("fnt", n.fnt);
    if (auto* cm = o.get("charMap")) {
        Obj m = o.at(*cm, o.sub("charMap"));
        m.str("file", n.charMapFile);
        m.integer("itemWidth", n.itemWidth);
        m.integer("itemHeight", n.itemHeight);
        std::string sc = "0";
        m.str("startChar", sc);
        if (sc.size() != 1) bad(m.sub("startChar"), "expected one character");
        n.startChar = sc[0];
        if (n.charMapFile.empty()) bad(m.sub("file"), "missing");
        if (n.itemWidth <= 0 || n.itemHeight <= 0) bad(m.path(), "itemWidth and itemHeight must be positive");
    }
    o.num("percent", n.percent);
    if (n.type == "LoadingBar")
        o.choice("direction", n.direction, {"left", "right"});
    else
        o.choice("direction", n.direction, {"vertical", "horizontal", "both", "none"});
    o.choice("layoutType", n.layoutType, {"absolute", "vertical", "horizontal", "relative"});
    o.boolean("clipping", n.clipping);
    auto bg = o.colour("backgroundColor");
    if (!bg.empty())
        n.backgroundColor = Color4B(static_cast<uint8_t>(bg[0]), static_cast<uint8_t>(bg[1]),
                                    static_cast<uint8_t>(bg[2]), static_cast<uint8_t>(bg[3]));
    o.size("innerSize", n.innerSize);
    o.boolean("bounce", n.bounce);
    o.num("itemsMargin", n.itemsMargin);
    o.choice("gravity", n.gravity,
             {"left", "right", "center_horizontal", "top", "bottom", "center_vertical"});
    o.str("file", n.file);
    o.str("armature", n.armature);
    o.str("skeletonJson", n.skeletonJson);
    o.str("atlas", n.atlas);
    o.num("skeletonScale", n.skeletonScale);
    if ((n.type == "Particle" || n.type == "NodeFile") && n.file.empty()) bad(o.sub("file"), "missing");
    if (n.type == "Skeleton" && (n.skeletonJson.empty() || n.atlas.empty()))
        bad(o.path(), "a Skeleton needs skeletonJson and atlas");

    if (auto* lp = o.get("layoutParameter")) {
        LayoutParamDesc p;
        parseLayoutParameter(o.at(*lp, o.sub("layoutParameter")), p);
        n.layoutParameter = p;
    }
    if (auto* lr = o.get("layout")) {
        LayoutRuleDesc r;
        parseLayoutRule(o.at(*lr, o.sub("layout")), r);
        n.layout = r;
    }
    o.each("children", [&](const Obj& child) {
        n.children.emplace_back();
        parseNode(child, n.children.back());
    });
}

const std::set<std::string>& trackProperties() {
    static const std::set<std::string> p = {"position", "scale", "rotation", "opacity", "visible", "color", "frame"};
    return p;
}

void parseTracks(const Obj& o, std::vector<TrackDesc>& tracks, const char* atKey) {
    o.each("tracks", [&](const Obj& t) {
        TrackDesc track;
        t.str("target", track.target);
        if (t.has("actionTag")) {
            int tag = 0;
            t.integer("actionTag", tag);
            track.actionTag = tag;
        }
        if (track.target.empty() && !track.actionTag) bad(t.path(), "needs a target name or an actionTag");
        t.str("property", track.property);
        if (!trackProperties().count(track.property)) bad(t.sub("property"), "unknown property \"" + track.property + "\"");
        t.each("keys", [&](const Obj& key) {
            KeyFrameDesc f;
            if (!key.has(atKey)) bad(key.sub(atKey), "missing");
            key.num(atKey, f.at);
            key.boolean("tween", f.tween);
            if (!key.has("value")) bad(key.sub("value"), "missing");
            const std::string& p = track.property;
            if (p == "position" || p == "scale") {
                f.numbers = key.numbers("value", 2, "[x, y]");
            } else if (p == "rotation" || p == "opacity") {
                float x = 0;
                key.num("value", x);
                f.numbers = {x};
            } else if (p == "color") {
                auto c = key.colour("value");
                f.numbers = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
            } else if (p == "visible") {
                key.boolean("value", f.flag);
            } else {
                key.image("value", f.image);
            }
            if (!track.keys.empty() && f.at < track.keys.back().at) bad(key.path(), "keys must be in order");
            track.keys.push_back(std::move(f));
        });
        tracks.push_back(std::move(track));
    });
}

void parseTimeline(const Obj& o, TimelineDesc& t) {
    t.present = true;
    o.num("fps", t.fps);
    o.num("speed", t.speed);
    o.integer("duration", t.duration);
    if (o.has("duration")) t.writtenDuration = t.duration;
    if (t.fps <= 0) bad(o.sub("fps"), "must be positive");
    if (t.speed <= 0) bad(o.sub("speed"), "must be positive");
    o.each("animations", [&](const Obj& a) {
        AnimationRange r;
        a.str("name", r.name);
        a.integer("start", r.start);
        a.integer("end", r.end);
        if (r.name.empty()) bad(a.sub("name"), "missing");
        if (r.end < r.start || r.start < 0) bad(a.path(), "needs 0 <= start <= end");
        t.animations.push_back(r);
        t.duration = std::max(t.duration, r.end);
    });
    parseTracks(o, t.tracks, "frame");
}

bool parseDocument(const std::string& json, rapidjson::Document& doc, std::string* error) {
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError()) {
        if (error)
            *error = std::string("not JSON (offset ") + std::to_string(doc.GetErrorOffset()) + "): " +
                     rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject()) {
        if (error) *error = "the file is not a JSON object";
        return false;
    }
    return true;
}

std::string kindOf(const rapidjson::Document& doc) {
    auto it = doc.FindMember("kind");
    if (it == doc.MemberEnd() || !it->value.IsString()) return "";
    return it->value.GetString();
}

// Parses the text as a JSON object of the kind and reads it with read(top); the first fault
// becomes the error.
template <class Read>
bool parseFile(const std::string& json, std::string* error, std::vector<std::string>* unknown,
               std::initializer_list<const char*> kinds, Read&& read) {
    rapidjson::Document doc;
    if (!parseDocument(json, doc, error)) return false;
    try {
        const std::string kind = kindOf(doc);
        bool known = false;
        std::string list;
        for (const char* k : kinds) {
            known = known || kind == k;
            list += std::string(list.empty() ? "" : " or ") + "\"" + k + "\"";
        }
        if (!known) bad("kind", "expected " + list);
        std::vector<std::string> found;
        {
            Obj top(doc, "", unknown ? &found : nullptr);
            top.get("kind");
            read(top, kind);
        }
        if (unknown) unknown->insert(unknown->end(), found.begin(), found.end());
        return true;
    } catch (const FormatError& e) {
        if (error) *error = e.what();
        return false;
    }
}

void parseBone(const Obj& b, BoneDesc& bone) {
    b.str("name", bone.name);
    if (bone.name.empty()) bad(b.sub("name"), "missing");
    b.str("parent", bone.parent);
    b.vec2("position", bone.position);
    if (auto* s = b.get("scale")) {
        if (s->IsNumber())
            bone.scale = Vec2(static_cast<float>(s->GetDouble()), static_cast<float>(s->GetDouble()));
        else
            b.vec2("scale", bone.scale);
    }
    b.num("rotation", bone.rotation);
    b.integer("z", bone.z);
    if (auto* d = b.get("display")) {
        Obj disp = b.at(*d, b.sub("display"));
        disp.choice("type", bone.displayType, {"image", "particle"});
        disp.str("file", bone.display.file);
        bool frame = false;
        disp.boolean("frame", frame);
        bone.display.plist = frame;
        if (bone.displayType.empty()) bad(disp.sub("type"), "missing (\"image\" or \"particle\")");
        if (bone.display.file.empty()) bad(disp.sub("file"), "missing");
    }
}

}  // namespace

bool isKnownNodeType(const std::string& type) {
    return std::find(std::begin(kNodeTypes), std::end(kNodeTypes), type) != std::end(kNodeTypes);
}

bool isWidgetType(const std::string& type) {
    return std::find(std::begin(kWidgetTypes), std::end(kWidgetTypes), type) != std::end(kWidgetTypes);
}

std::string fileKind(const std::string& json, std::string* error) {
    rapidjson::Document doc;
    if (!parseDocument(json, doc, error)) return "";
    std::string k = kindOf(doc);
    if (k != "node" && k != "legacyLayout" && k != "armature" && k != "skeleton") {
        if (error) *error = k.empty() ? "kind: missing" : "kind: unknown kind \"" + k + "\"";
        return "";
    }
    return k;
}

bool parseNodeFile(const std::string& json, NodeFileDesc& out, std::string* error,
                   std::vector<std::string>* unknownMembers) {
    return parseFile(json, error, unknownMembers, {"node", "legacyLayout"}, [&](const Obj& top, const std::string& kind) {
        NodeFileDesc f;
        f.kind = kind;
        const JValue* root = top.get("root");
        if (!root) bad("root", "missing");
        parseNode(top.at(*root, "root"), f.root);
        if (auto* tl = top.get("timeline")) parseTimeline(top.at(*tl, "timeline"), f.timeline);
        top.each("animations", [&](const Obj& a) {
            LegacyAnimationDesc d;
            a.str("name", d.name);
            if (d.name.empty()) bad(a.sub("name"), "missing");
            a.num("time", d.time);
            a.boolean("loop", d.loop);
            if (d.time < 0) bad(a.sub("time"), "must not be negative");
            parseTracks(a, d.tracks, "time");
            f.legacyAnimations.push_back(std::move(d));
        });
        out = std::move(f);
    });
}

bool parseArmatureFile(const std::string& json, ArmatureFileDesc& out, std::string* error,
                       std::vector<std::string>* unknownMembers) {
    return parseFile(json, error, unknownMembers, {"armature"}, [&](const Obj& top, const std::string&) {
        ArmatureFileDesc f;
        top.strings("images", f.images);
        top.strings("sheets", f.sheets);
        top.num("frameRate", f.frameRate);
        if (f.frameRate <= 0) bad("frameRate", "must be positive");
        const JValue* arms = top.array("armatures");
        if (!arms || arms->Size() == 0) bad("armatures", "at least one armature is needed");
        top.each("armatures", [&](const Obj& a) {
            ArmatureDesc d;
            a.str("name", d.name);
            if (d.name.empty()) bad(a.sub("name"), "missing");
            a.size("size", d.size);
            a.vec2("anchor", d.anchor);
            a.each("bones", [&](const Obj& b) {
                BoneDesc bone;
                parseBone(b, bone);
                d.bones.push_back(bone);
            });
            a.each("movements", [&](const Obj& mo) {
                MovementDesc md;
                mo.str("name", md.name);
                if (md.name.empty()) bad(mo.sub("name"), "missing");
                if (mo.has("duration")) {
                    mo.num("duration", md.duration);
                } else if (mo.has("frames")) {
                    float frames = 0;
                    mo.num("frames", frames);
                    md.duration = frames / f.frameRate;
                } else {
                    bad(mo.path(), "needs duration (seconds) or frames");
                }
                if (md.duration < 0) bad(mo.path(), "duration must not be negative");
                mo.boolean("loop", md.loop);
                mo.integer("blend", md.blend);
                d.movements.push_back(md);
            });
            f.armatures.push_back(std::move(d));
        });
        out = std::move(f);
    });
}

bool parseSkeletonFile(const std::string& json, SkeletonFileDesc& out, std::string* error,
                       std::vector<std::string>* unknownMembers) {
    return parseFile(json, error, unknownMembers, {"skeleton"}, [&](const Obj& top, const std::string&) {
        SkeletonFileDesc f;
        top.size("size", f.size);
        top.each("bones", [&](const Obj& b) {
            BoneDesc bone;
            parseBone(b, bone);
            f.bones.push_back(bone);
        });
        top.each("slots", [&](const Obj& so) {
            SkeletonSlotDesc slot;
            so.str("name", slot.name);
            so.str("bone", slot.bone);
            so.str("attachment", slot.attachment);
            f.slots.push_back(slot);
        });
        top.each("animations", [&](const Obj& ao) {
            SkeletonAnimationDesc d;
            ao.str("name", d.name);
            if (d.name.empty()) bad(ao.sub("name"), "missing");
            ao.num("duration", d.duration);
            if (d.duration < 0) bad(ao.sub("duration"), "must not be negative");
            f.animations.push_back(d);
        });
        out = std::move(f);
    });
}

std::vector<std::string> atlasPages(const std::string& atlasText) {
    std::vector<std::string> pages;
    size_t pos = 0;
    while (pos <= atlasText.size()) {
        size_t nl = atlasText.find('\n', pos);
        std::string line = atlasText.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        size_t s = 0;
        while (s < line.size() && std::isspace(static_cast<unsigned char>(line[s]))) ++s;
        line = line.substr(s);
        if (!line.empty() && line.find(':') == std::string::npos) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            auto ends = [&](const char* suf) {
                size_t n = std::char_traits<char>::length(suf);
                return lower.size() >= n && lower.compare(lower.size() - n, n, suf) == 0;
            };
            if (ends(".png") || ends(".jpg") || ends(".jpeg")) pages.push_back(line);
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return pages;
}

}  // namespace editor
}  // namespace engine
