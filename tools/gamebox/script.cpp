/*
 * Turns script text into a list of commands, and a drag into a row of points. parseScript goes
 * line by line: it looks the verb up in a table, checks the argument count, then the form of the
 * values, and appends the command. Arguments are kept as text; the numbers read while checking are
 * dropped. No state but the constant table lasts between calls.
 */
#include "tools/gamebox/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace runner {

// Stops at the first bad line. The commands of the lines before it are by then in out, which is
// appended to and not cleared here. error may be null.
bool parseScript(const std::string& text, std::vector<Command>* out, std::string* error) {
    // verb -> {minimum, maximum} argument count (-1: any)
    static const std::map<std::string, std::pair<int, int>> arity = {
        {"wait", {1, 1}},       {"touch", {2, 2}},      {"tap", {1, 1}},  {"back", {0, 0}},
        {"background", {0, 0}}, {"foreground", {0, 0}}, {"java", {2, -1}}, {"dump", {0, 1}},
        {"enter", {1, 1}},      {"minigame", {1, 1}},   {"seed", {1, 1}}, {"drag", {4, 5}},
        {"away", {1, 1}},       {"lobby", {0, 0}},      {"page", {1, 2}},
        {"shot", {1, 1}},       {"monkey", {1, 2}},     {"setting", {2, 2}},
    };
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Command c;
        c.line = number;
        // Blank and comment-only lines give no command but were counted above, so an error names
        // the line as it stands in the text.
        if (!(words >> c.verb)) continue;
        std::string w;
        while (words >> w) c.args.push_back(w);
        auto it = arity.find(c.verb);
        if (it == arity.end()) {
            if (error) *error = "line " + std::to_string(number) + ": unknown command \"" + c.verb + "\"";
            return false;
        }
        int n = static_cast<int>(c.args.size());
        // The value checks below index args directly and rely on this count check having passed.
        if (n < it->second.first || (it->second.second >= 0 && n > it->second.second)) {
            if (error) *error = "line " + std::to_string(number) + ": wrong number of arguments for " + c.verb;
            return false;
        }
        auto isNumber = [](const std::string& s) {
            char* end = nullptr;
            std::strtod(s.c_str(), &end);
            return !s.empty() && end && *end == '\0';
        };
        // A game type and a seed are whole numbers; every argument of drag is a number.
        auto isWhole = [](const std::string& s) {
            // strtoul would take "-1" and wrap it to a huge value, so signs are refused first.
            if (s.empty() || s[0] == '-' || s[0] == '+') return false;
            char* end = nullptr;
            std::strtoul(s.c_str(), &end, 10);
            return end && *end == '\0';
        };
        bool allNumbers = true;
        double ignored = 0;
        for (const std::string& a : c.args) allNumbers = allNumbers && readNumber(a, &ignored);
        // Written as !(... >= 0) so that "nan", which strtod accepts, is refused as well as
        // negative times.
        if (((c.verb == "wait" || c.verb == "away") && !(isNumber(c.args[0]) && std::strtod(c.args[0].c_str(), nullptr) >= 0)) ||
            (c.verb == "touch" && (!isNumber(c.args[0]) || !isNumber(c.args[1]))) ||
            (c.verb == "drag" && !allNumbers) ||
            (c.verb == "seed" && !isWhole(c.args[0])) ||
            (c.verb == "minigame" && !isWhole(c.args[0]) && c.args[0] != "onezero") ||
            (c.verb == "monkey" && (!isWhole(c.args[0]) || (c.args.size() > 1 && !isWhole(c.args[1]))))) {
            if (error) *error = "line " + std::to_string(number) + ": " + c.verb + " needs numbers";
            return false;
        }
        // Five characters at least: a name before ".png", and size() - 4 cannot wrap below zero.
        if (c.verb == "shot" && (c.args[0].size() < 5 || c.args[0].compare(c.args[0].size() - 4, 4, ".png") != 0)) {
            if (error) *error = "line " + std::to_string(number) + ": shot needs a .png file name";
            return false;
        }
        out->push_back(std::move(c));
    }
    return true;
}

bool readNumber(const std::string& text, double* out) {
    // strtod skips leading white space, so it is refused here; trailing text is caught by the end
    // pointer.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    if (out) *out = v;
    return true;
}

std::vector<Point> dragPath(float x1, float y1, float x2, float y2, double seconds) {
    // An hour bounds the frame count; a negative or not-a-number time counts as none.
    if (!(seconds > 0)) seconds = 0;
    // 60 points a second: 0.5 s gives 30, and 0 s still gives one, the end point.
    const long frames = std::max(1L, std::lround(std::min(seconds, 3600.0) * 60.0));
    std::vector<Point> path;
    path.reserve(static_cast<size_t>(frames));
    // Starts at 1, so the start point itself is not in the path.
    for (long i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        // The last point is copied, not computed, so rounding cannot move it off the target.
        path.push_back(i == frames ? Point{x2, y2} : Point{x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
    }
    return path;
}

}  // namespace runner
