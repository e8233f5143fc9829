// The folders' order, kept true: every include line of the system's own code names a folder below
// its own, by the order of the folder diagram in docs/layers.md (lowest first; the architecture's
// diagram is the same) and, inside a game's folder, the order its README.md gives ("lowest first:
// `a/` → `b/` → ..."). Folders joined by "+" on one line are one layer whose folders call each
// other. A folder on no list fails too, so a new folder is placed before its first include counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cc" || ext == ".cpp";
}

// A folder's place: its rank in the diagram, and inside a game with a README, its rank there
// (the game's own top files rank above its folders).
struct Place {
    std::string top;     // the diagram's folder (a game's folder for its sub-folders)
    int rank = 0;
    int subRank = 0;
    bool mutual = false;   // the folders of this rank may use each other
};

struct Layering {
    std::map<std::string, Place> units;   // folder path (no trailing '/') -> place
    std::vector<std::string> problems;

    // The folder a repository path belongs to: the longest unit that is a prefix of it.
    const std::string* unitOf(const std::string& path) const {
        const std::string* best = nullptr;
        for (const auto& [unit, place] : units) {
            if (path.size() > unit.size() && path.compare(0, unit.size(), unit) == 0 && path[unit.size()] == '/' &&
                (!best || unit.size() > best->size()))
                best = &unit;
        }
        return best;
    }
};

// The first fenced block after the "## Layers and folders" heading: one folder line per rank,
// lowest first; the folders of one line are siblings; an indented folder line is a folder inside
// the first folder of the last line with less indent (two spaces a level).
std::vector<std::vector<std::string>> diagramRanks(const std::string& design, std::vector<std::string>& problems,
                                                   std::vector<bool>* mutual = nullptr) {
    std::vector<std::vector<std::string>> ranks;
    const size_t heading = design.find("## Layers and folders");
    const size_t open = heading == std::string::npos ? heading : design.find("```", heading);
    const size_t close = open == std::string::npos ? open : design.find("```", open + 3);
    if (close == std::string::npos) {
        problems.push_back("the design has no folder diagram under \"## Layers and folders\"");
        return ranks;
    }
    std::istringstream lines(design.substr(open + 3, close - open - 3));
    std::string line;
    std::vector<std::string> parents;   // parents[level]: the first folder of the last line at that level
    while (std::getline(lines, line)) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || indent >= 8) continue;   // blank, or a description's next line
        const size_t level = std::min(indent / 2, parents.size());
        const std::string parent = level == 0 ? std::string() : parents[level - 1] + "/";
        std::istringstream words(line.substr(indent));
        std::vector<std::string> folders;
        std::string word;
        bool joined = false;
        while (words >> word && (word == "+" || (word.size() > 1 && word.back() == '/'))) {
            if (word == "+") {
                joined = true;
                continue;
            }
            word.pop_back();
            folders.push_back(parent + word);
        }
        if (folders.empty()) continue;
        parents.resize(level);
        parents.push_back(folders.front());
        ranks.push_back(folders);
        if (mutual) mutual->push_back(joined);
    }
    return ranks;
}

// A game's README order: the backticked folders after "lowest first:", ranks split by arrows.
std::vector<std::vector<std::string>> readmeRanks(const std::string& readme) {
    std::vector<std::vector<std::string>> ranks;
    const size_t start = readme.find("lowest first:");
    if (start == std::string::npos) return ranks;
    size_t end = readme.find("\n\n", start);
    std::string text = readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
    end = text.find(". ");   // the order ends with its sentence
    if (end != std::string::npos) text.resize(end);
    text = std::regex_replace(text, std::regex("->"), "→");
    size_t from = 0;
    while (from <= text.size()) {
        size_t arrow = text.find("→", from);
        const std::string segment = text.substr(from, arrow == std::string::npos ? std::string::npos : arrow - from);
        std::vector<std::string> folders;
        static const std::regex tick("`([^`/]+)/`");
        for (std::sregex_iterator it(segment.begin(), segment.end(), tick), done; it != done; ++it)
            folders.push_back((*it)[1]);
        if (!folders.empty()) ranks.push_back(folders);
        if (arrow == std::string::npos) break;
        from = arrow + std::string("→").size();
    }
    return ranks;
}

// The repository's top folders, without hidden ones and build folders.
std::vector<fs::path> topFolders(const fs::path& root) {
    std::vector<fs::path> tops;
    for (const auto& e : fs::directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory() && name[0] != '.' && name.rfind("build", 0) != 0) tops.push_back(e.path());
    }
    return tops;
}

bool hasSources(const fs::path& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && isSource(e.path())) return true;
    return false;
}

Layering readOrder(const fs::path& root, const std::string& design) {
    Layering order;
    std::vector<bool> mutual;
    const auto ranks = diagramRanks(design, order.problems, &mutual);
    for (size_t r = 0; r < ranks.size(); ++r) {
        for (const std::string& folder : ranks[r]) {
            std::vector<std::string> expanded;
            if (folder.size() > 2 && folder.compare(folder.size() - 2, 2, "/*") == 0) {
                const fs::path base = root / folder.substr(0, folder.size() - 2);
                if (fs::is_directory(base))
                    for (const auto& e : fs::directory_iterator(base))
                        if (e.is_directory() && !order.units.count(fs::relative(e.path(), root).generic_string()))
                            expanded.push_back(fs::relative(e.path(), root).generic_string());   // a folder placed above keeps its place
            } else {
                expanded.push_back(folder);
            }
            for (const std::string& unit : expanded)
                order.units[unit] = Place{unit, static_cast<int>(r), 0, mutual[r]};
        }
    }
    // A folder whose inner folders the diagram lists: an inner folder with code left off the list
    // would pass for its parent's files unchecked.
    for (const auto& [unit, place] : order.units) {
        const std::string inner = unit + "/";
        const bool listsInner = std::any_of(order.units.begin(), order.units.end(),
                                            [&](const auto& u) { return u.first.rfind(inner, 0) == 0; });
        if (!listsInner || !fs::is_directory(root / unit)) continue;
        for (const auto& e : fs::directory_iterator(root / unit)) {
            const std::string name = inner + e.path().filename().string();
            if (e.is_directory() && !order.units.count(name) && hasSources(e.path()))
                order.problems.push_back(name + "/ is in no line of the folder diagram");
        }
    }
    // A game's folder with a README order: its listed folders become units of their own.
    std::vector<std::pair<std::string, Place>> games(order.units.begin(), order.units.end());
    for (const auto& [unit, place] : games) {
        const fs::path readme = root / unit / "README.md";
        if (!fs::is_regular_file(readme)) continue;
        const auto sub = readmeRanks(readFile(readme));
        if (sub.empty()) continue;
        order.units[unit].subRank = INT_MAX;   // the game's own top files: above its folders
        for (size_t r = 0; r < sub.size(); ++r)
            for (const std::string& folder : sub[r])
                order.units[unit + "/" + folder] = Place{unit, place.rank, static_cast<int>(r)};
        for (const auto& e : fs::directory_iterator(root / unit)) {
            if (!e.is_directory() || !hasSources(e.path())) continue;
            const std::string name = e.path().filename().string();
            if (!order.units.count(unit + "/" + name))
                order.problems.push_back(unit + "/" + name + "/ is in no order of " + unit + "/README.md");
        }
    }
    // A top folder with code that the diagram does not place.
    for (const fs::path& top : topFolders(root)) {
        const std::string name = top.filename().string();
        const bool placed = std::any_of(order.units.begin(), order.units.end(), [&](const auto& u) {
            return u.first == name || u.first.rfind(name + "/", 0) == 0;
        });
        if (!placed && hasSources(top)) order.problems.push_back(name + "/ is in no line of the folder diagram");
    }
    return order;
}

// Every problem of the tree: unplaced folders, then upward and sideways includes.
std::vector<std::string> checkLayering(const fs::path& root, const std::string& design) {
    Layering order = readOrder(root, design);
    std::vector<std::string> problems = order.problems;
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<fs::path> files;
    for (const fs::path& top : topFolders(root))
        for (const auto& e : fs::recursive_directory_iterator(top))
            if (e.is_regular_file() && isSource(e.path())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        const std::string* from = order.unitOf(rel);
        if (!from) continue;
        std::istringstream text(readFile(file));
        std::string line;
        int number = 0;
        while (std::getline(text, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, includeLine)) continue;
            std::string target = m[1];
            if (target.find('/') == std::string::npos) continue;   // beside the including file
            if (target.rfind("../", 0) == 0 || target.rfind("./", 0) == 0)
                target = (fs::path(rel).parent_path() / target).lexically_normal().generic_string();
            const std::string* to = order.unitOf(target);
            if (!to || *to == *from) continue;   // a library's header, or the same folder
            const Place& a = order.units.at(*from);
            const Place& b = order.units.at(*to);
            const bool below = a.top == b.top ? b.subRank < a.subRank : b.rank < a.rank || (a.mutual && b.rank == a.rank);
            if (!below)
                problems.push_back(rel + ":" + std::to_string(number) + " includes " + m[1].str() + ": " + *from +
                                   "/ may use only folders below it, not " + *to + "/");
        }
    }
    return problems;
}

// A small tree with the diagram's and a README's forms and one planted fault of each kind.
TEST(Layering, ReportsUpwardSidewaysAndUnplacedFolders) {
    gbtest::TempDir tree("layering");
    const std::string design =
        "# Design\n\n## Layers and folders\n\n```\n"
        "base/                  the lowest\n"
        "  sub/                 a folder inside base\n"
        "    deep/ side/        two folders inside base/sub, above its files\n"
        "  top/                 inside base again, above base/sub\n"
        "left/ right/\n"
        "                       two siblings\n"
        "host/ + pages/         one layer that calls itself\n"
        "games/common/          what the games share\n"
        "games/*/               one folder per game\n"
        "```\n";
    tree.write("base/a.h", "#pragma once\n");
    tree.write("base/sub/b.h", "#include \"base/a.h\"\n");
    tree.write("base/low.h", "#include \"base/sub/b.h\"\n");                         // upward: base below base/sub
    tree.write("base/sub/deep/d.h", "#include \"base/sub/b.h\"\n#include \"base/sub/side/s.h\"\n");   // sideways
    tree.write("base/sub/up.h", "#include \"base/sub/deep/d.h\"\n");                 // upward: its own inner folder
    tree.write("base/top/t.h", "#include \"base/sub/deep/d.h\"\n");                  // fine: below
    tree.write("base/odd/o.cpp", "\n");                                                // inner, unlisted
    tree.write("left/l.cpp", "#include \"base/sub/b.h\"\n#include <right/r.h>\n");   // fine: below, or not ours
    tree.write("right/r.cpp", "#include \"left/l.h\"\n");                            // sideways
    tree.write("games/one/README.md", "Folders, lowest first: `data/` → `play/` → `app/`. Nothing else.\n");
    tree.write("games/one/entry.cpp", "#include \"games/one/app/d.h\"\n");
    tree.write("games/one/data/s.cpp", "#include \"base/a.h\"\n#include \"games/one/play/p.h\"\n");   // upward
    tree.write("games/one/play/p.cpp", "#include \"../data/s.h\"\n#include \"games/one/entry.h\"\n");  // entry is top
    tree.write("games/one/app/d.cpp", "#include \"games/one/play/p.h\"\n#include \"games/two/x.h\"\n");  // sibling game
    tree.write("games/one/extra/e.cpp", "\n");
    tree.write("games/two/x.cpp", "#include \"games/one/data/s.h\"\n");   // sibling game
    tree.write("stray/s.cpp", "\n");
    tree.write("games/common/c.cpp", "#include \"base/a.h\"\n#include \"games/two/x.h\"\n");   // upward into a game
    tree.write("games/two/y.cpp", "#include \"games/common/c.h\"\n");                             // fine: below
    tree.write("host/h.cpp", "#include \"pages/p.h\"\n#include \"left/l.h\"\n");   // fine: one layer, and below
    tree.write("pages/p.cpp", "#include \"host/h.h\"\n#include \"games/one/entry.h\"\n");   // upward
    tree.write("build-x/gen.cpp", "#include \"games/one/app/d.h\"\n");     // build output: not ours

    std::vector<std::string> problems = checkLayering(tree.path(), design);
    std::sort(problems.begin(), problems.end());
    const std::vector<std::string> expected = {
        "base/low.h:1 includes base/sub/b.h: base/ may use only folders below it, not base/sub/",
        "base/odd/ is in no line of the folder diagram",
        "base/sub/deep/d.h:2 includes base/sub/side/s.h: base/sub/deep/ may use only folders below it, not "
        "base/sub/side/",
        "base/sub/up.h:1 includes base/sub/deep/d.h: base/sub/ may use only folders below it, not base/sub/deep/",
        "games/common/c.cpp:2 includes games/two/x.h: games/common/ may use only folders below it, not games/two/",
        "games/one/app/d.cpp:2 includes games/two/x.h: games/one/app/ may use only folders below it, not "
        "games/two/",
        "games/one/data/s.cpp:2 includes games/one/play/p.h: games/one/data/ may use only folders below it, not "
        "games/one/play/",
        "games/one/extra/ is in no order of games/one/README.md",
        "games/one/play/p.cpp:2 includes games/one/entry.h: games/one/play/ may use only folders below it, not "
        "games/one/",
        "games/two/x.cpp:1 includes games/one/data/s.h: games/two/ may use only folders below it, not games/one/data/",
        "pages/p.cpp:2 includes games/one/entry.h: pages/ may use only folders below it, not games/one/",
        "right/r.cpp:1 includes left/l.h: right/ may use only folders below it, not left/",
        "stray/ is in no line of the folder diagram",
    };
    EXPECT_EQ(problems, expected);
}

TEST(Layering, TheTreeFollowsTheDesignAndEachGamesOrder) {
    const fs::path root = gbtest::sourceDir();
    const fs::path designPath = root / "docs" / "layers.md";
    ASSERT_TRUE(fs::is_regular_file(designPath)) << "the folder order is read from " << designPath;
    const std::string design = readFile(designPath);
    const Layering order = readOrder(root, design);
    // The order is really read: the kit's base below its modules, the game's dispatch above its screens.
    ASSERT_TRUE(order.units.count("channel") && order.units.count("ad"));
    EXPECT_LT(order.units.at("channel").rank, order.units.at("ad").rank);
    ASSERT_TRUE(order.units.count("Classes/bubble/app") && order.units.count("Classes/bubble/map"));
    EXPECT_LT(order.units.at("Classes/bubble/map").subRank, order.units.at("Classes/bubble/app").subRank);
    // The engine's folders are placed one by one, above the engine's own files.
    ASSERT_TRUE(order.units.count("platform/engine/format") && order.units.count("platform/engine/editor"));
    EXPECT_LT(order.units.at("platform/engine").rank, order.units.at("platform/engine/format").rank);
    EXPECT_LT(order.units.at("platform/engine/format").rank, order.units.at("platform/engine/editor").rank);

    std::ostringstream all;
    for (const std::string& p : checkLayering(root, design)) all << "\n  " << p;
    EXPECT_EQ(all.str(), "") << "folders used from below:";
}

}  // namespace
