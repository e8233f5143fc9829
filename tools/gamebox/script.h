// Play scripts of the runner: one command a line, "#" starts a comment.
//   wait SECONDS | touch X Y | tap NAME | back | background | foreground
//   java CLASS METHOD ARGS... | dump
#pragma once
#include <string>
#include <vector>

namespace runner {

struct Command {
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
};

// Parses a script; returns false with a message naming the line on the first bad command.
bool parseScript(const std::string& text, std::vector<Command>* out, std::string* error);

}  // namespace runner
