/*
 * Checks parsed editor files against the files and names they refer to, and maps member paths back
 * to lines of the JSON text. The node check gathers the names and action tags of the whole tree,
 * then walks the nodes, the timeline and the legacy animations; armatures and skeletons are
 * handled by one function each. Findings are kept in the order they are met. Their paths use the
 * same dotted and bracketed spelling that LineHandler records, which is what lets PathLines place
 * them. File lookups go through the caller's callbacks.
 */
#include "tools/editcheck/checks.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

using namespace engine::editor;

namespace editcheck {
namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }
// Makes steps such as root.children[2]. LineHandler uses this same helper for array elements, so a
// change of spelling here stays in step on both sides.
std::string index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Font members name a font file when they carry a font file's extension, else a font by name.
bool isFontFile(const std::string& font) {
    // Only the text after the last dot counts: Main.TTF gives ttf and is a file, while a name
    // without a dot is a font name.
    const std::size_t dot = font.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = font.substr(dot + 1);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char holding a non-ASCII byte can have.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ext == "ttf" || ext == "otf" || ext == "fnt";
}

// Reports each repeat against the first use, because emplace leaves an existing entry untouched.
// The names a, b, a, a give findings at [2] and [3], both saying first at [0]. Empty names are
// compared like others, so two unnamed entries are duplicates too.
void duplicateNames(const std::vector<std::string>& names, const std::string& listPath, const char* what,
                    std::vector<Finding>& out) {
    std::map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto it = first.emplace(names[i], i);
        if (!it.second)
            out.push_back({index(listPath, i) + ".name", std::string("duplicate ") + what + " name " + quoted(names[i]) +
                                                             " (first at " + index(listPath, it.first->second) + ")"});
    }
}

// Checks one node file in one run. It holds the file and both callbacks by reference, so they must
// outlive it.
class NodeFileChecker {
public:
    NodeFileChecker(const NodeFileDesc& file, const FileExists& exists, const KindOf& kindOf)
        : file_(file), exists_(exists), kindOf_(kindOf) {}

    std::vector<Finding> run() {
        // A track may target any node in the tree, so the names and tags must be complete before
        // timeline() and legacyAnimations() look them up.
        collect(file_.root);
        node(file_.root, "root");
        if (file_.timeline.present) timeline();
        legacyAnimations();
        // A member is not moved on return by itself, so the explicit move avoids a copy. It also
        // empties the checker of its findings, so call run() once per object.
        return std::move(found_);
    }

private:
    void add(const std::string& path, const std::string& message) { found_.push_back({path, message}); }

    // An empty name counts as no reference and gives no finding, which lets node() pass its
    // members without testing them first.
    void needFile(const std::string& path, const std::string& name, const char* what) {
        if (!name.empty() && !exists_(name)) add(path, std::string("no such ") + what + " " + quoted(name));
    }
    void needImage(const std::string& path, const ImageRef& ref) {
        // Sprite-frame names come from sheets the game loads; only files can be checked here.
        if (!ref.empty() && !ref.plist) needFile(path, ref.file, "image");
    }

    void collect(const NodeDesc& n) {
        names_.insert(n.name);
        // Zero is taken as no tag and stays out of the set, so a track that gives actionTag 0
        // matches no node.
        if (n.actionTag) actionTags_.insert(n.actionTag);
        for (const auto& c : n.children) collect(c);
    }

    void node(const NodeDesc& n, const std::string& path) {
        needImage(path + ".image", n.image);
        needImage(path + ".pressed", n.pressed);
        needImage(path + ".disabled", n.disabled);
        needImage(path + ".backgroundImage", n.backgroundImage);
        // Only font can hold either a file or a font name, so it alone goes through isFontFile;
        // fnt and charMap.file are checked as files whatever their extension.
        if (isFontFile(n.font)) needFile(path + ".font", n.font, "font");
        needFile(path + ".fnt", n.fnt, "bitmap font");
        needFile(path + ".charMap.file", n.charMapFile, "char map");
        // The file member is shared between node types, so the type decides what it must be: a
        // plist here, another node file further down.
        if (n.type == "Particle") needFile(path + ".file", n.file, "particle plist");
        if (n.type == "Skeleton") {
            needFile(path + ".skeletonJson", n.skeletonJson, "skeleton file");
            needFile(path + ".atlas", n.atlas, "atlas");
        }
        if (n.type == "NodeFile" && !n.file.empty()) {
            if (!exists_(n.file)) {
                add(path + ".file", "no such node file " + quoted(n.file));
            } else {
                // The kind is asked only once the file is known to exist, so a missing file gives
                // one finding and not two. Anything but node is refused, legacyLayout included,
                // and the message names the kind when there is one.
                const std::string kind = kindOf_(n.file);
                if (kind != "node")
                    add(path + ".file", quoted(n.file) + " is not a node file" +
                                            (kind.empty() ? std::string() : " (kind " + quoted(kind) + ")"));
            }
        }
        // Checked from the parent, since a child has no view of its siblings; the recursion below
        // repeats it at each level.
        siblings(n, path);
        for (std::size_t i = 0; i < n.children.size(); ++i) node(n.children[i], index(path + ".children", i));
    }

    // Relative layout parameters that name a sibling must name one of the other children.
    void siblings(const NodeDesc& parent, const std::string& path) {
        for (std::size_t i = 0; i < parent.children.size(); ++i) {
            const NodeDesc& c = parent.children[i];
            if (!c.layoutParameter || c.layoutParameter->type != "relative") continue;
            const LayoutParamDesc& p = *c.layoutParameter;
            const std::string at = index(path + ".children", i) + ".layoutParameter";
            // With a start position of 0, rfind can match only at the beginning, so this is a
            // prefix test.
            const bool toSibling = p.align.rfind("location_", 0) == 0;
            if (p.relativeTo.empty()) {
                // Without relativeTo, only a location_ alignment is a problem, since it places the
                // child beside another one.
                if (toSibling) add(at + ".align", quoted(p.align) + " needs relativeTo naming a sibling");
                continue;
            }
            bool found = false;
            for (std::size_t j = 0; j < parent.children.size() && !found; ++j) {
                // The child itself is skipped, so one placed relative to its own name is reported.
                if (j == i) continue;
                const NodeDesc& s = parent.children[j];
                // A sibling can be named by its node name or by the name of its layout parameter;
                // either is enough.
                found = s.name == p.relativeTo || (s.layoutParameter && s.layoutParameter->name == p.relativeTo);
            }
            if (!found) add(at + ".relativeTo", "relativeTo " + quoted(p.relativeTo) + " names no sibling");
        }
    }

    void timeline() {
        const TimelineDesc& t = file_.timeline;
        std::vector<std::string> names;
        for (const auto& a : t.animations) names.push_back(a.name);
        duplicateNames(names, "timeline.animations", "animation", found_);
        // Only a written last frame can be overrun; without one the latest range end is the last.
        const int lastFrame = t.writtenDuration.value_or(t.duration);
        const std::string last = std::to_string(lastFrame);
        // The last frame itself is allowed: with a written duration of 60, an end of 60 passes and
        // 61 is reported.
        if (t.writtenDuration) {
            for (std::size_t i = 0; i < t.animations.size(); ++i)
                if (t.animations[i].end > lastFrame)
                    add(index("timeline.animations", i) + ".end",
                        "frame " + std::to_string(t.animations[i].end) + " is past the last frame " + last);
        }
        for (std::size_t i = 0; i < t.tracks.size(); ++i) {
            const TrackDesc& tr = t.tracks[i];
            const std::string at = index("timeline.tracks", i);
            if (!tr.target.empty() && !names_.count(tr.target))
                add(at + ".target", "target " + quoted(tr.target) + " names no node");
            // The action tag is looked at only when the track has no target name, so a track with
            // a wrong name and a good tag is still reported for the name.
            if (tr.target.empty() && tr.actionTag && !actionTags_.count(*tr.actionTag))
                add(at + ".actionTag", "no node has actionTag " + std::to_string(*tr.actionTag));
            for (std::size_t k = 0; k < tr.keys.size(); ++k) {
                const std::string key = index(at + ".keys", k);
                // Key positions are floats, so with a last frame of 60 a key at 60.5 is reported.
                if (t.writtenDuration && tr.keys[k].at > static_cast<float>(lastFrame))
                    add(key + ".frame", "frame " + number(tr.keys[k].at) + " is past the last frame " + last);
                if (tr.property == "frame") needImage(key + ".value", tr.keys[k].image);
            }
        }
    }

    void legacyAnimations() {
        std::vector<std::string> names;
        for (const auto& a : file_.legacyAnimations) names.push_back(a.name);
        duplicateNames(names, "animations", "animation", found_);
        for (std::size_t i = 0; i < file_.legacyAnimations.size(); ++i) {
            const LegacyAnimationDesc& a = file_.legacyAnimations[i];
            for (std::size_t j = 0; j < a.tracks.size(); ++j) {
                const TrackDesc& tr = a.tracks[j];
                const std::string at = index(index("animations", i) + ".tracks", j);
                // An action tag does not help here: a track without a target name is reported even
                // if it has one. Its keys are still checked below.
                if (tr.target.empty())
                    add(at, "legacy animations address nodes by target name only");
                else if (!names_.count(tr.target))
                    add(at + ".target", "target " + quoted(tr.target) + " names no node");
                for (std::size_t k = 0; k < tr.keys.size(); ++k) {
                    const std::string key = index(at + ".keys", k);
                    // The small margin absorbs float rounding: with a time of 0.5, a key at
                    // 0.5000005 passes and one at 0.51 is reported.
                    if (tr.keys[k].at > a.time + 1e-6f)
                        add(key + ".time",
                            "time " + number(tr.keys[k].at) + " is past the animation's time " + number(a.time));
                    if (tr.property == "frame") needImage(key + ".value", tr.keys[k].image);
                }
            }
        }
    }

    // The %g form drops trailing zeros and keeps six significant digits, so 30.0 prints as 30 and
    // 12.5 as 12.5. Its longest float output fits the buffer easily.
    static std::string number(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }

    const NodeFileDesc& file_;
    const FileExists& exists_;
    const KindOf& kindOf_;
    std::set<std::string> names_;
    std::set<int> actionTags_;
    std::vector<Finding> found_;
};

}  // namespace

// The temporary checker lives until the end of this statement, and run() returns its findings by
// value, so nothing refers to it afterwards.
std::vector<Finding> checkNodeFile(const NodeFileDesc& file, const FileExists& exists, const KindOf& kindOf) {
    return NodeFileChecker(file, exists, kindOf).run();
}

// Checks listed files first, then names and bones, armature by armature. Movement names need to be
// unique only within their own armature, so two armatures may share one.
std::vector<Finding> checkArmatureFile(const ArmatureFileDesc& file, const FileExists& exists) {
    std::vector<Finding> out;
    auto need = [&](const std::string& path, const std::string& name, const char* what) {
        if (!name.empty() && !exists(name)) out.push_back({path, std::string("no such ") + what + " " + quoted(name)});
    };
    for (std::size_t i = 0; i < file.images.size(); ++i) need(index("images", i), file.images[i], "image");
    for (std::size_t i = 0; i < file.sheets.size(); ++i) need(index("sheets", i), file.sheets[i], "sprite sheet");
    std::vector<std::string> names;
    for (const auto& a : file.armatures) names.push_back(a.name);
    duplicateNames(names, "armatures", "armature", out);
    for (std::size_t i = 0; i < file.armatures.size(); ++i) {
        const ArmatureDesc& a = file.armatures[i];
        const std::string at = index("armatures", i);
        std::vector<std::string> moves;
        for (const auto& m : a.movements) moves.push_back(m.name);
        duplicateNames(moves, at + ".movements", "movement", out);
        // Starts empty for each armature, so a parent found only in another armature does not
        // count.
        std::set<std::string> bonesSoFar;
        for (std::size_t j = 0; j < a.bones.size(); ++j) {
            const BoneDesc& b = a.bones[j];
            const std::string bone = index(at + ".bones", j);
            // A parent must come before its child; otherwise the bone hangs on the armature.
            if (!b.parent.empty() && !bonesSoFar.count(b.parent))
                out.push_back({bone + ".parent", "parent " + quoted(b.parent) + " names no earlier bone"});
            if (b.displayType == "image" && !b.display.plist) need(bone + ".display.file", b.display.file, "image");
            if (b.displayType == "particle") need(bone + ".display.file", b.display.file, "particle plist");
            // Added after the parent test, so a bone that names itself as parent is reported like
            // one that names a later bone.
            bonesSoFar.insert(b.name);
        }
    }
    return out;
}

// Needs no file lookup, as only repeated animation names are looked for.
std::vector<Finding> checkSkeletonFile(const SkeletonFileDesc& file) {
    std::vector<Finding> out;
    std::vector<std::string> names;
    for (const auto& a : file.animations) names.push_back(a.name);
    duplicateNames(names, "animations", "animation", out);
    return out;
}

// ---- lines

namespace {

// Records, for every member and array element, where it sits in the text.
class LineHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LineHandler> {
public:
    LineHandler(rapidjson::StringStream& stream, std::map<std::string, std::size_t>& offsets)
        : stream_(stream), offsets_(offsets) {}

    // The base handler sends null, booleans, numbers and string values here. The returned path is
    // not needed, but the call must be made: it records an array element and moves the index on.
    bool Default() {
        valuePath();
        return true;
    }
    bool StartObject() { return open(false); }
    bool StartArray() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        const std::string key(str, length);
        Frame& f = stack_.back();
        // Members of the top object get no leading dot. Nested steps then build up as timeline,
        // timeline.tracks, timeline.tracks[0] and timeline.tracks[0].target.
        f.key = f.path.empty() ? key : f.path + "." + key;
        // emplace keeps the first position when a key is repeated in one object.
        offsets_.emplace(f.key, stream_.Tell());
        return true;
    }

private:
    // One open object or array. Objects use key and arrays use next; path is the container's own
    // and is empty for the top one.
    struct Frame {
        std::string path;
        bool array = false;
        std::size_t next = 0;
        std::string key;   // path of the member whose value comes next
    };
    // Gives the path of the value now starting. In an array this advances next, so it must run
    // exactly once per value or later elements get wrong indexes.
    std::string valuePath() {
        if (stack_.empty()) return "";
        Frame& f = stack_.back();
        if (!f.array) return f.key;
        std::string p = index(f.path, f.next++);
        offsets_.emplace(p, stream_.Tell());
        return p;
    }
    bool open(bool array) {
        Frame f;
        // Taken before the push, while the top of the stack is still the container that holds this
        // value.
        f.path = valuePath();
        f.array = array;
        stack_.push_back(std::move(f));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    rapidjson::StringStream& stream_;
    std::map<std::string, std::size_t>& offsets_;
    std::vector<Frame> stack_;
};

}  // namespace

bool PathLines::build(const std::string& text, std::size_t* errorOffset, std::string* error) {
    // Filled before parsing, so lineAt can place a syntax error when the parse fails. The first
    // line starts at 0, and the text a, newline, b gives starts 0 and 2.
    lineStarts_.assign(1, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lineStarts_.push_back(i + 1);
    // The object is reused from file to file, so positions from the previous text must go.
    offsets_.clear();
    rapidjson::StringStream stream(text.c_str());
    // The handler refers to the very stream the reader advances; given a copy, Tell would stay at
    // the start.
    LineHandler handler(stream, offsets_);
    rapidjson::Reader reader;
    if (reader.Parse(stream, handler)) return true;
    if (errorOffset) *errorOffset = reader.GetErrorOffset();
    if (error) *error = rapidjson::GetParseError_En(reader.GetParseErrorCode());
    return false;
}

int PathLines::lineAt(std::size_t offset) const {
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    return static_cast<int>(it - lineStarts_.begin());
}

int PathLines::lineOf(std::string path) const {
    while (!path.empty()) {
        auto it = offsets_.find(path);
        // The offset is just past the key or value, which never spans lines before it.
        if (it != offsets_.end()) return lineAt(it->second > 0 ? it->second - 1 : 0);
        // Drops the last step and tries again, so a path to an absent member falls back to what
        // encloses it: timeline.tracks[0].target, then timeline.tracks[0], timeline.tracks and
        // timeline.
        const std::size_t cut = path.find_last_of(".[");
        path = cut == std::string::npos ? "" : path.substr(0, cut);
    }
    return 1;
}

}  // namespace editcheck
