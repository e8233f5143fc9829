// What editcheck finds in a file beyond its format: references to files that are not there, names
// that point at nothing, duplicate animation names, ranges past the last frame. Each finding
// carries the member path it is about ("timeline.tracks[0].target"); PathLines turns a path into
// the line it sits on.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/format/EditorFormat.h"

namespace editcheck {

struct Finding {
    std::string path;      // member path in the file, "" for the whole file
    std::string message;
};

// Whether a file the asset refers to exists (as the engine would find it).
using FileExists = std::function<bool(const std::string& name)>;
// The "kind" of a referenced editor file, "" when it cannot be read or has none.
using KindOf = std::function<std::string(const std::string& name)>;

std::vector<Finding> checkNodeFile(const engine::editor::NodeFileDesc& file, const FileExists& exists,
                                   const KindOf& kindOf);
std::vector<Finding> checkArmatureFile(const engine::editor::ArmatureFileDesc& file, const FileExists& exists);
std::vector<Finding> checkSkeletonFile(const engine::editor::SkeletonFileDesc& file);

// Lines of the members of a JSON text, by the paths the format's messages use.
class PathLines {
public:
    // False when the text is not JSON: then errorOffset and error say where and why.
    bool build(const std::string& text, std::size_t* errorOffset, std::string* error);
    // The line of the member, else of its nearest enclosing member, else 1.
    int lineOf(std::string path) const;
    int lineAt(std::size_t offset) const;

private:
    std::map<std::string, std::size_t> offsets_;
    std::vector<std::size_t> lineStarts_;
};

}  // namespace editcheck
