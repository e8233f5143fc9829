// editcheck [--assets DIR]... [--size WxH] [FILE...]: checks editor files (node files, legacy
// layouts, armatures, skeletons) written by hand against docs/asset-formats.md and prints what they
// hold: the node tree with kinds, names, file positions and laid-out positions, animations,
// armatures and movements. Without FILE it checks every editor file under the asset folders.
// Each problem is printed as "FILE:LINE: PATH: message" on stderr; the exit status is 1 when any
// file has one, 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/format/EditorFormat.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "tools/editcheck/checks.h"

using namespace engine::editor;
namespace fs = std::filesystem;

namespace {

// Goes to stdout when asked for and to stderr on a usage error. The default size named here
// repeats the one in Options, so change both together.
const char* const kUsage =
    "usage: editcheck [--assets DIR]... [--size WxH] [FILE...]\n"
    "  Checks editor files and prints their content; without FILE, every editor file under the\n"
    "  --assets folders (.csb, .ExportJson, and .json files that name an editor kind).\n"
    "  --assets DIR  folder that file references resolve against (repeatable; default: the\n"
    "                current folder), as the engine's search paths\n"
    "  --size WxH    give the root of a node file this content size before the layout pass,\n"
    "                as the game does with the visible size (the view is WxH too; default 720x1280)\n";

struct Options {
    // Absolute forms of the --assets folders, in the order given, which is also the search order.
    // With no --assets this becomes the current folder while givenRoots stays empty.
    std::vector<std::string> roots;
    std::vector<std::string> givenRoots;  // as typed, so a folder's files print as the user names them
    // Separate from size because size has a default that always shapes the view, while the root
    // node is resized only on request.
    bool resize = false;
    engine::Size size{720, 1280};
    std::vector<std::string> files;
};

// Reads in binary mode so that the bytes, and the offsets counted in them, are those of the file.
// When it cannot be opened, out is left as it was.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Checks files one after another. path_, lines_ and problems_ belong to the file in hand and are
// replaced by the next check(), while the options are shared by reference and must outlive the
// checker. Content goes to stdout as it is read, and problems are collected and printed to stderr
// at the end.
class Checker {
public:
    explicit Checker(const Options& o) : options_(o) {}

    // False when the file has any problem.
    bool check(const std::string& path) {
        path_ = path;
        problems_.clear();
        std::string text;
        if (!readFile(path, text)) {
            std::fprintf(stderr, "%s: cannot read\n", path.c_str());
            return false;
        }
        std::size_t offset = 0;
        std::string why;
        // Comes before any format parsing because report() needs the line table. A syntax error
        // has an offset and no member path, so it is printed directly through lineAt instead of
        // through fail().
        if (!lines_.build(text, &offset, &why)) {
            std::fprintf(stderr, "%s:%d: not JSON: %s\n%s: 1 problem\n", path.c_str(), lines_.lineAt(offset), why.c_str(),
                         path.c_str());
            return false;
        }
        const std::string kind = fileKind(text, &why);
        if (kind.empty()) return fail(why);
        std::printf("%s: %s\n", path.c_str(), kind.c_str());
        // The parsers list members they do not know here instead of returning an error for them.
        std::vector<std::string> unknown;
        if (kind == "node" || kind == "legacyLayout") {
            NodeFileDesc d;
            if (!parseNodeFile(text, d, &why, &unknown)) return fail(why);
            add(editcheck::checkNodeFile(d, exists(), kindOf()));
            printNodeFile(d);
        } else if (kind == "armature") {
            ArmatureFileDesc d;
            if (!parseArmatureFile(text, d, &why, &unknown)) return fail(why);
            add(editcheck::checkArmatureFile(d, exists()));
            printArmatures(d);
        } else {
            // Whatever kind is left lands here and is parsed as a skeleton, so a new kind needs
            // its own branch above.
            SkeletonFileDesc d;
            if (!parseSkeletonFile(text, d, &why, &unknown)) return fail(why);
            add(editcheck::checkSkeletonFile(d));
            for (const auto& a : d.animations) std::printf("  animation \"%s\" %gs\n", a.name.c_str(), a.duration);
        }
        // Unknown members count as problems, so a file whose content printed in full can still
        // fail.
        for (const auto& u : unknown) problems_.push_back({u, "unknown member"});
        report();
        return problems_.empty();
    }

private:
    // A format error: "path: reason" from the parser.
    bool fail(const std::string& error) {
        const std::size_t colon = error.find(": ");
        // A format error stands alone: anything collected earlier is dropped, and unknown members
        // gathered before it are not shown.
        problems_.clear();
        if (colon == std::string::npos)
            problems_.push_back({"", error});
        else
            problems_.push_back({error.substr(0, colon), error.substr(colon + 2)});
        report();
        return false;
    }

    void add(std::vector<editcheck::Finding> found) {
        problems_.insert(problems_.end(), found.begin(), found.end());
    }

    void report() {
        std::vector<std::pair<int, const editcheck::Finding*>> byLine;
        // Stores pointers into problems_, so that vector must not change until the loop below has
        // printed them.
        for (const auto& p : problems_) byLine.push_back({lines_.lineOf(p.path), &p});
        // Findings arrive grouped by check, not by place in the file. The stable sort puts them in
        // line order and keeps those on the same line as they were found.
        std::stable_sort(byLine.begin(), byLine.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [line, p] : byLine) {
            if (p->path.empty())
                std::fprintf(stderr, "%s:%d: %s\n", path_.c_str(), line, p->message.c_str());
            else
                std::fprintf(stderr, "%s:%d: %s: %s\n", path_.c_str(), line, p->path.c_str(), p->message.c_str());
        }
        if (!problems_.empty())
            std::fprintf(stderr, "%s: %zu problem%s\n", path_.c_str(), problems_.size(), problems_.size() == 1 ? "" : "s");
    }

    // Tries the asset folders in order and returns the first hit, or an empty string when there is
    // none. An absolute name is tested as it stands and ignores the folders.
    std::string find(const std::string& name) const {
        if (fs::path(name).is_absolute()) return fs::exists(name) ? name : "";
        for (const auto& root : options_.roots) {
            fs::path p = fs::path(root) / name;
            if (fs::exists(p)) return p.string();
        }
        return "";
    }
    editcheck::FileExists exists() const {
        // Captures this, so the callback must not outlive the checker; check() uses it only for
        // the length of one call.
        return [this](const std::string& name) { return !find(name).empty(); };
    }
    editcheck::KindOf kindOf() const {
        return [this](const std::string& name) {
            std::string text;
            // For a name that was not found, find gives an empty path; opening that fails, and the
            // result is an empty kind.
            if (!readFile(find(name), text)) return std::string();
            return fileKind(text);
        };
    }

    // The file's tree as written, and beside each node where the engine puts it: the loader's
    // layouts (relative and linear parameters, list and page views) and the layout pass.
    void printNodeFile(const NodeFileDesc& d) {
        // Keyed by the address of each description, so printNode must walk the same objects of d
        // by reference; a copied node would not be found.
        std::map<const NodeDesc*, engine::Node*> built;
        engine::Node* root = buildNode(d.root, [&](const NodeDesc& desc, engine::Node* n) { built[&desc] = n; });
        // Holds the tree through layout and printing. The map has bare pointers into it, so they
        // are not to be used after the release below.
        root->retain();
        // Set before the layout pass, so that the positions printed follow from the new size.
        if (options_.resize) root->setContentSize(options_.size);
        engine::ui::Helper::doLayout(root);
        printNode(d.root, 1, built);
        root->release();
        if (d.timeline.present) {
            std::printf("  timeline: %g fps, speed %g, %d frames\n", d.timeline.fps, d.timeline.speed, d.timeline.duration);
            for (const auto& a : d.timeline.animations)
                std::printf("    animation \"%s\" %d-%d\n", a.name.c_str(), a.start, a.end);
        }
        for (const auto& a : d.legacyAnimations)
            std::printf("  animation \"%s\" %gs%s\n", a.name.c_str(), a.time, a.loop ? " loop" : "");
    }

    void printNode(const NodeDesc& n, int depth, const std::map<const NodeDesc*, engine::Node*>& built) {
        // Pads with an empty string to a width of two columns per level, so depth 3 is indented by
        // six spaces.
        std::printf("%*s%s \"%s\"", depth * 2, "", n.type.c_str(), n.name.c_str());
        // A tag of -1 and an actionTag of 0 are treated as unset and left out.
        if (n.tag != -1) std::printf(" tag=%d", n.tag);
        if (n.actionTag) std::printf(" actionTag=%d", n.actionTag);
        if (n.position) std::printf(" pos=(%g, %g)", n.position->x, n.position->y);
        if (n.size) std::printf(" size=%gx%g", n.size->width, n.size->height);
        if (!n.image.empty()) std::printf(" image=\"%s\"%s", n.image.file.c_str(), n.image.plist ? " (frame)" : "");
        if (n.hasText) std::printf(" text=\"%s\"", n.text.c_str());
        if (!n.file.empty()) std::printf(" file=\"%s\"", n.file.c_str());
        if (n.touchEnabled) std::printf(" touch=%s", *n.touchEnabled ? "on" : "off");
        if (!n.visible) std::printf(" hidden");
        // Everything before the arrow is as written in the file; the position and size after it
        // are read from the built node. A description with no entry in the map prints without that
        // part.
        auto it = built.find(&n);
        if (it != built.end()) {
            const engine::Node* b = it->second;
            std::printf(" -> (%g, %g) %gx%g", b->getPosition().x, b->getPosition().y, b->getContentSize().width,
                        b->getContentSize().height);
        }
        std::printf("\n");
        for (const auto& c : n.children) printNode(c, depth + 1, built);
    }

    void printArmatures(const ArmatureFileDesc& d) {
        for (const auto& a : d.armatures) {
            std::printf("  armature \"%s\" size=%gx%g anchor=(%g, %g)\n", a.name.c_str(), a.size.width, a.size.height,
                        a.anchor.x, a.anchor.y);
            for (const auto& b : a.bones)
                std::printf("    bone \"%s\"%s%s\n", b.name.c_str(), b.displayType.empty() ? "" : " ", b.displayType.c_str());
            // Movements are numbered from 0 in file order, starting over for each armature.
            int i = 0;
            for (const auto& m : a.movements)
                std::printf("    movement %d \"%s\" %gs%s\n", i++, m.name.c_str(), m.duration, m.loop ? " loop" : "");
        }
    }

    const Options& options_;
    std::string path_;
    editcheck::PathLines lines_;
    std::vector<editcheck::Finding> problems_;
};

// The editor files under a folder, in name order. A .json file may be a table or a reply of the
// game's own; it counts when it names an editor kind, or when it is not JSON at all (a damaged
// editor file must not pass unseen).
std::vector<std::string> editorFilesUnder(const std::string& root) {
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code forms report trouble instead of throwing. If the folder cannot be opened or
    // the walk cannot go on, the loop ends and keeps what it has found.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = it->path().extension().string();
        const std::string path = it->path().string();
        if (ext == ".csb" || ext == ".ExportJson") {
            found.push_back(path);
        } else if (ext == ".json") {
            std::string text, why;
            if (!readFile(path, text)) continue;
            // The reason tells two empty kinds apart: one starting with kind: passes the file
            // over, and any other keeps it so that check() reports it. This depends on the wording
            // fileKind gives its reason.
            if (!fileKind(text, &why).empty() || why.rfind("kind:", 0) != 0) found.push_back(path);
        }
    }
    // Directory iteration has no defined order, so sorting keeps the output the same from run to
    // run.
    std::sort(found.begin(), found.end());
    return found;
}

bool parseSize(const std::string& s, engine::Size& out) {
    float w = 0, h = 0;
    char x = 0, rest = 0;
    // The fourth conversion catches trailing text: 720x1280 gives three and passes, 720x1280px
    // gives four and 720x gives two, and both are refused. Zero and negative sizes are refused
    // too, with out left unchanged.
    if (std::sscanf(s.c_str(), "%f%c%f%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w <= 0 || h <= 0)
        return false;
    out = engine::Size(w, h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--assets" && i + 1 < argc) {
            o.givenRoots.push_back(argv[++i]);
            o.roots.push_back(fs::absolute(o.givenRoots.back()).string());
        } else if (a == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], o.size)) {
                std::fprintf(stderr, "editcheck: --size wants WxH, e.g. 720x1280\n");
                return 2;
            }
            o.resize = true;
        } else if (a.rfind("--", 0) == 0) {
            // Also reached when --assets or --size is the last argument, with no value after it.
            std::fprintf(stderr, "editcheck: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.empty()) {
        if (o.roots.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        // Walks the folders as typed, not the absolute forms, so the printed paths start the way
        // the user wrote them.
        for (const auto& root : o.givenRoots) {
            if (!fs::is_directory(root)) {
                std::fprintf(stderr, "editcheck: %s is not a folder\n", root.c_str());
                return 2;
            }
            for (auto& f : editorFilesUnder(root)) o.files.push_back(std::move(f));
        }
        if (o.files.empty()) {
            std::fprintf(stderr, "editcheck: no editor files under the asset folders\n");
            // Finding nothing to check counts as failure, so a wrongly chosen folder does not look
            // like a success.
            return 1;
        }
    }
    // Comes after the file search on purpose: filled in earlier, it would defeat the test that
    // prints the usage when neither folders nor files are given.
    if (o.roots.empty()) o.roots.push_back(fs::current_path().string());
    // The engine's own warnings (a missing image again) only when asked for with GAMEBOX_LOG.
    if (!std::getenv("GAMEBOX_LOG")) android::setStderrLevel(android::LOG_FATAL + 1);
    // The engine finds images, fonts and nested files where the game would: in the asset folders.
    engine::FileUtils::getInstance()->setSearchPaths(o.roots);
    engine::Director::getInstance()->setOpenGLView(
        engine::GLView::createWithRect("editcheck", engine::Rect(0, 0, o.size.width, o.size.height)));
    Checker checker(o);
    bool ok = true;
    // check() stands on the left so that it runs for each file; with ok first, the first failure
    // would skip the rest.
    for (const auto& f : o.files) ok = checker.check(f) && ok;
    return ok ? 0 : 1;
}
