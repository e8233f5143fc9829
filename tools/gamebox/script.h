// Play scripts of the runner: one command a line, "#" starts a comment.
//   wait SECONDS | touch X Y | tap NAME | back | background | foreground | away SECONDS
//   java CLASS METHOD ARGS... | dump [NAME]
//   enter FLAG | minigame TYPE | lobby | drag X1 Y1 X2 Y2 [SECONDS] | seed N
//   shot FILE.png (a picture of the frame as it stands)
//   monkey N [SEED] (N random steps, see monkey.h)
//   setting NAME VALUE (a kit setting, as its ZELTO_ environment entry would give it)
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

// A whole decimal number, nothing before or after it (no "abc", "5s", "" or "nan").
bool readNumber(const std::string& text, double* out);

// The finger's points of a drag, one a frame after the press at (x1, y1): evenly spaced, the last
// on (x2, y2). A drag of no time still moves once, onto its end.
struct Point {
    float x = 0, y = 0;
};
std::vector<Point> dragPath(float x1, float y1, float x2, float y2, double seconds);
constexpr double kDefaultDragSeconds = 0.25;

}  // namespace runner
