#include "tools/gamebox/script.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace runner {

bool parseScript(const std::string& text, std::vector<Command>* out, std::string* error) {
    // verb -> {minimum, maximum} argument count (-1: any)
    static const std::map<std::string, std::pair<int, int>> arity = {
        {"wait", {1, 1}},       {"touch", {2, 2}},      {"tap", {1, 1}},  {"back", {0, 0}},
        {"background", {0, 0}}, {"foreground", {0, 0}}, {"java", {2, -1}}, {"dump", {0, 0}},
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
        if (!(words >> c.verb)) continue;
        std::string w;
        while (words >> w) c.args.push_back(w);
        auto it = arity.find(c.verb);
        if (it == arity.end()) {
            if (error) *error = "line " + std::to_string(number) + ": unknown command \"" + c.verb + "\"";
            return false;
        }
        int n = static_cast<int>(c.args.size());
        if (n < it->second.first || (it->second.second >= 0 && n > it->second.second)) {
            if (error) *error = "line " + std::to_string(number) + ": wrong number of arguments for " + c.verb;
            return false;
        }
        auto isNumber = [](const std::string& s) {
            char* end = nullptr;
            std::strtod(s.c_str(), &end);
            return !s.empty() && end && *end == '\0';
        };
        if ((c.verb == "wait" && !isNumber(c.args[0])) ||
            (c.verb == "touch" && (!isNumber(c.args[0]) || !isNumber(c.args[1])))) {
            if (error) *error = "line " + std::to_string(number) + ": " + c.verb + " needs numbers";
            return false;
        }
        out->push_back(std::move(c));
    }
    return true;
}

}  // namespace runner
