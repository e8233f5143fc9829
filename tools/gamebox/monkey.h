// The runner's monkey: random steps of a player who taps whatever is there, drags, presses back,
// leaves the app and comes back days later, and gets ad, payment and share results at odd times.
// Each step is a play-script command, so the steps of a run written out (--monkey-log) replay
// it. One seed fixes every choice. What the run must leave intact (the log, memory at each
// return to a start screen, the saved state, rewards) is checked by MonkeyChecks; the runner
// runs the commands.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/gamebox/finger.h"
#include "tools/gamebox/script.h"

namespace runner {

struct MonkeyStep {
    Command command;
    std::string label;              // what the trace names it by ("tap Panel_root/Button_exit")
    bool repeatsResult = false;     // a second result for an ad already answered
};

// What the monkey sees before a step.
struct MonkeyView {
    std::vector<TouchTarget> targets;    // in draw order
    float width = 0, height = 0;         // the window in screen pixels
    std::vector<std::string> games;      // flags of the game list
    std::vector<int> miniGames;          // registered mini-game types
    bool entered = false;                // a game was entered through the runner
    int lastAdId = -1;                   // the item of the last ad opened, -1: none yet
};

class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : random_(seed) {}
    MonkeyStep next(const MonkeyView& view);

private:
    double uniform(double lo, double hi);
    int below(int n);   // 0..n-1
    MonkeyStep make(const std::string& text, const std::string& label);

    std::mt19937_64 random_;
    bool inBackground_ = false;
};

// The script text of a command, as parseScript reads it back.
std::string commandText(const Command& c);

// Error-level log lines the system writes on purpose, where the player's own moves or the
// device's answers lead (see monkey.cpp); any other one fails a monkey run.
bool expectedErrorLine(const std::string& tag, const std::string& text);

// Resident memory of this process in kB (0 when it cannot be read).
long residentKb();
// What the C and C++ code of this process holds allocated from malloc, in kB (the JVM's heap and
// the script engine's own pages are not in it). Shown beside RSS, which counts them all.
long nativeHeapKb();
// A full collection of the JVM's heap, so that the RSS read next counts what is kept, not the
// garbage of the Java side's calls waiting for a collection (with the JVM's large default heap
// the first one comes late, and RSS rises by what the steps' calls allocate until then). The Java
// heap in use after it, in kB; -1 without a JVM.
long collectJavaGarbage();

// Figures of one return to a start screen.
struct MonkeyVisit {
    int step = 0;
    std::string screen;
    std::size_t ledger = 0;
    long rssKb = 0;
    std::map<std::string, std::size_t> types;   // live objects by type, named when the ledger grew
    long heapKb = -1;                             // nativeHeapKb(); -1: read by the check itself
};

// The checks between steps. Each returns an empty text when all is well, else what broke.
class MonkeyChecks {
public:
    // The ledger, RSS and native heap at a return to a start screen, against the first return to
    // it after its first visit (which fills the caches): growth beyond the bounds fails.
    std::string visit(const MonkeyVisit& v);
    // Values that only grow must not drop; the state's own problems fail.
    std::string saved(const std::map<std::string, long long>& rising, const std::vector<std::string>& problems);
    // Balances around a second result of one ad: a rise is a reward granted twice.
    static std::string once(const std::map<std::string, long long>& before, const std::map<std::string, long long>& after);

    const std::vector<MonkeyVisit>& visits() const { return visits_; }
    // RSS and heap checks; off in the sanitizer builds, whose allocators hold freed memory back
    // for a while (and are not the one the heap figure reads).
    void checkRss(bool on) { checkRss_ = on; }

    static constexpr std::size_t kLedgerSlack = 1500;   // objects
    static constexpr long kRssSlackKb = 96 * 1024;
    // What C and C++ code holds varies by a few large blocks between two returns (about 1 MB: a
    // picture being decoded, a packed file read whole), grows by about 5 MB when the measure was
    // taken before the main game's first visit filled its caches, and still creeps by about
    // 0.08 kB a step (20,000 steps of three seeds; not yet traced to one store); a leak of
    // 0.3 kB a step crosses it within 40,000 steps.
    static constexpr long kHeapSlackKb = 12 * 1024;

private:
    std::vector<MonkeyVisit> visits_;
    std::map<std::string, int> seen_;                 // visits per screen
    std::map<std::string, MonkeyVisit> baseline_;     // the second visit of each screen
    std::map<std::string, long long> highest_;
    bool checkRss_ = true;
};

}  // namespace runner
