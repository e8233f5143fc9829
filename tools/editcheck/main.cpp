// editcheck FILE...: checks editor files (node files, legacy layouts, armatures, skeletons) against
// the format of docs/asset-formats.md and prints what they hold: the node tree with kinds and
// names, animations, armatures and movements. Exit status 1 when any file is wrong.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/editor/EditorFormat.h"

using namespace engine::editor;

namespace {

void printNode(const NodeDesc& n, int depth) {
    std::printf("%*s%s \"%s\"", depth * 2, "", n.type.c_str(), n.name.c_str());
    if (n.tag != -1) std::printf(" tag=%d", n.tag);
    if (n.actionTag) std::printf(" actionTag=%d", n.actionTag);
    if (n.position) std::printf(" pos=(%g, %g)", n.position->x, n.position->y);
    if (n.size) std::printf(" size=%gx%g", n.size->width, n.size->height);
    if (!n.image.empty()) std::printf(" image=\"%s\"%s", n.image.file.c_str(), n.image.plist ? " (frame)" : "");
    if (n.hasText) std::printf(" text=\"%s\"", n.text.c_str());
    if (!n.file.empty()) std::printf(" file=\"%s\"", n.file.c_str());
    if (n.touchEnabled) std::printf(" touch=%s", *n.touchEnabled ? "on" : "off");
    if (!n.visible) std::printf(" hidden");
    std::printf("\n");
    for (const auto& c : n.children) printNode(c, depth + 1);
}

bool check(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::string error;
    const std::string kind = fileKind(text, &error);
    if (kind.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("%s: %s\n", path.c_str(), kind.c_str());
    if (kind == "node" || kind == "legacyLayout") {
        NodeFileDesc d;
        if (!parseNodeFile(text, d, &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        printNode(d.root, 1);
        if (d.timeline.present) {
            std::printf("  timeline: %g fps, speed %g, %d frames\n", d.timeline.fps, d.timeline.speed, d.timeline.duration);
            for (const auto& a : d.timeline.animations)
                std::printf("    animation \"%s\" %d-%d\n", a.name.c_str(), a.start, a.end);
        }
        for (const auto& a : d.legacyAnimations)
            std::printf("  animation \"%s\" %gs%s\n", a.name.c_str(), a.time, a.loop ? " loop" : "");
    } else if (kind == "armature") {
        ArmatureFileDesc d;
        if (!parseArmatureFile(text, d, &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        for (const auto& a : d.armatures) {
            std::printf("  armature \"%s\" size=%gx%g anchor=(%g, %g)\n", a.name.c_str(), a.size.width, a.size.height,
                        a.anchor.x, a.anchor.y);
            for (const auto& b : a.bones) std::printf("    bone \"%s\"%s\n", b.name.c_str(), b.displayType.empty() ? "" : (" " + b.displayType).c_str());
            int i = 0;
            for (const auto& m : a.movements)
                std::printf("    movement %d \"%s\" %gs%s\n", i++, m.name.c_str(), m.duration, m.loop ? " loop" : "");
        }
    } else {
        SkeletonFileDesc d;
        if (!parseSkeletonFile(text, d, &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        for (const auto& a : d.animations) std::printf("  animation \"%s\" %gs\n", a.name.c_str(), a.duration);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: editcheck FILE...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) ok = check(argv[i]) && ok;
    return ok ? 0 : 1;
}
