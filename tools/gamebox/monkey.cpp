#include "tools/gamebox/monkey.h"

#include <jni.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "tools/host/jvm_host.h"

namespace runner {
namespace {

std::string number(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string pointText(float x, float y) { return number("%.1f", x) + " " + number("%.1f", y); }

// How often each kind of step comes, out of the sum.
struct Weights {
    int tapTarget = 45, tapPoint = 10, drag = 6, back = 4, leave = 3, away = 2, java = 6, wait = 20, game = 4;
};

}  // namespace

double Monkey::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }

int Monkey::below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }

MonkeyStep Monkey::make(const std::string& text, const std::string& label) {
    MonkeyStep s;
    std::vector<Command> parsed;
    std::string error;
    // The step is run from its own text, so that a replay of the log runs exactly what ran here.
    if (parseScript(text, &parsed, &error) && parsed.size() == 1) s.command = parsed[0];
    s.label = label;
    return s;
}

MonkeyStep Monkey::next(const MonkeyView& view) {
    if (inBackground_) {   // back from the background at the next step
        inBackground_ = false;
        return make("foreground", "foreground");
    }
    const Weights w;
    const int total = w.tapTarget + w.tapPoint + w.drag + w.back + w.leave + w.away + w.java + w.wait + w.game;
    int roll = below(total);
    auto pickKind = [&roll](int weight) {
        const bool hit = roll >= 0 && roll < weight;
        roll -= weight;
        return hit;
    };
    const bool tapTarget = pickKind(w.tapTarget);
    if (tapTarget && !view.targets.empty()) {
        // Weighted to what is on top: an uncovered node counts six times a covered one, and the
        // later a node is drawn, the more it counts.
        std::vector<double> weight;
        double sum = 0;
        for (std::size_t i = 0; i < view.targets.size(); ++i) {
            const double rank = 1.0 + static_cast<double>(i) / static_cast<double>(view.targets.size());
            weight.push_back((view.targets[i].covered ? 1.0 : 6.0) * rank);
            sum += weight.back();
        }
        double at = uniform(0, sum);
        std::size_t pick = 0;
        while (pick + 1 < weight.size() && at >= weight[pick]) at -= weight[pick++];
        const TouchTarget& t = view.targets[pick];
        return make("touch " + pointText(t.screen.x, t.screen.y), "tap " + (t.path.empty() ? std::string("(unnamed)") : t.path));
    }
    if (pickKind(w.tapPoint) || tapTarget) {   // also when there is no node to tap
        const std::string p = pointText(static_cast<float>(uniform(0, view.width)), static_cast<float>(uniform(0, view.height)));
        return make("touch " + p, "touch " + p);
    }
    if (pickKind(w.drag)) {
        const float x1 = static_cast<float>(uniform(0, view.width)), y1 = static_cast<float>(uniform(0, view.height));
        const float x2 = std::clamp(x1 + static_cast<float>(uniform(-150, 150)), 0.0f, view.width);
        const float y2 = std::clamp(y1 + static_cast<float>(uniform(-150, 150)), 0.0f, view.height);
        const std::string text = "drag " + pointText(x1, y1) + " " + pointText(x2, y2) + " " + number("%.2f", uniform(0.05, 0.6));
        return make(text, text);
    }
    if (pickKind(w.back)) return make("back", "back");
    if (pickKind(w.leave)) {
        inBackground_ = true;
        return make("background", "background");
    }
    if (pickKind(w.away)) {
        // Mostly a short break; now and then up to two days, across midnights.
        const double seconds = below(2) == 0 ? uniform(1, 3600) : uniform(3600, 2 * 86400);
        const std::string text = "away " + number("%.0f", seconds);
        return make(text, text);
    }
    if (pickKind(w.java)) {
        const char* const kAd[] = {"0", "1"};   // how the next ads end: shown, failed
        const char* const kPay[] = {"paid", "failed", "cancelled"};
        switch (below(5)) {
        case 0: {
            const std::string how = kAd[below(2)];
            return make("java gamebox/device/Behaviour set ad.open " + how, std::string("ads ") + (how == "0" ? "shown" : "failed"));
        }
        case 1: {
            const std::string how = kPay[below(3)];
            return make("java gamebox/device/Behaviour set pay.result " + how, "payments " + how);
        }
        case 2: return make("java com/libShare/ShareManagerNative nativeOnShareResult 0 done", "share done");
        default:
            if (view.lastAdId >= 0) {
                // The device reports the last ad's result once more: it was answered already.
                MonkeyStep s = make("java com/libAD/ADManagerNative nativeOpenResult " + std::to_string(view.lastAdId) + " 0",
                                    "ad " + std::to_string(view.lastAdId) + " result again");
                s.repeatsResult = true;
                return s;
            }
            return make("java gamebox/device/Behaviour set share.result done", "shares done");
        }
    }
    if (pickKind(w.wait)) {
        // A few frames to a few seconds.
        const int frames = below(3) == 0 ? 1 + below(300) : 1 + below(20);
        const std::string text = "wait " + number("%.4f", frames / 60.0);
        return make(text, text);
    }
    // A switch of game: a game of the list, a mini-game, or the lobby.
    std::vector<std::string> choices;
    for (const std::string& g : view.games) choices.push_back("enter " + g);
    if (view.entered) {
        for (int t : view.miniGames) choices.push_back("minigame " + std::to_string(t));
        choices.push_back("lobby");
    }
    if (choices.empty()) return make("wait 0.0167", "wait 0.0167");
    const std::string text = choices[static_cast<std::size_t>(below(static_cast<int>(choices.size())))];
    return make(text, text);
}

std::string commandText(const Command& c) {
    std::string text = c.verb;
    for (const std::string& a : c.args) text += " " + a;
    return text;
}

// Error-level lines written on purpose, each where a player may lead: nothing here is a fault
// of the game box. Matched by tag and the start of the text.
bool expectedErrorLine(const std::string& tag, const std::string& text) {
    struct Line {
        const char* tag;
        const char* start;
    };
    static const Line kExpected[] = {
        // a level of the map whose file the assets lack: its start is refused with a notice
        {"engine", "StartLevel: level "},
        {"engine", "LockLevel: level "},
        {"engine", "GameLayer: level "},
    };
    for (const Line& l : kExpected)
        if (tag == l.tag && text.compare(0, std::char_traits<char>::length(l.start), l.start) == 0) return true;
    return false;
}

long residentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long collectJavaGarbage() {
    JNIEnv* e = host::env();
    if (!e) return -1;
    jclass system = e->FindClass("java/lang/System");
    jclass runtimeClass = e->FindClass("java/lang/Runtime");
    if (!system || !runtimeClass) {
        e->ExceptionClear();
        return -1;
    }
    e->CallStaticVoidMethod(system, e->GetStaticMethodID(system, "gc", "()V"));
    jobject runtime =
        e->CallStaticObjectMethod(runtimeClass, e->GetStaticMethodID(runtimeClass, "getRuntime", "()Ljava/lang/Runtime;"));
    long used = -1;
    if (runtime) {
        const jlong total = e->CallLongMethod(runtime, e->GetMethodID(runtimeClass, "totalMemory", "()J"));
        const jlong free = e->CallLongMethod(runtime, e->GetMethodID(runtimeClass, "freeMemory", "()J"));
        used = static_cast<long>((total - free) / 1024);
        e->DeleteLocalRef(runtime);
    }
    if (e->ExceptionCheck()) e->ExceptionClear();
    e->DeleteLocalRef(system);
    e->DeleteLocalRef(runtimeClass);
    return used;
}

long nativeHeapKb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

std::string MonkeyChecks::visit(const MonkeyVisit& visit) {
    MonkeyVisit v = visit;
    if (v.heapKb < 0) v.heapKb = nativeHeapKb();
    visits_.push_back(v);
    visits_.back().types.clear();   // only the measure keeps its types: a run has thousands of visits
    const int n = ++seen_[v.screen];
    if (n == 1) return "";   // the first visit fills the caches of what the screen shows
    if (n == 2) {
        baseline_[v.screen] = v;
        return "";
    }
    const MonkeyVisit& base = baseline_[v.screen];
    if (v.ledger > base.ledger + kLedgerSlack) {
        // What grew most, so the failure says what was kept.
        std::vector<std::pair<long, std::string>> grown;
        for (const auto& t : v.types) {
            const auto was = base.types.find(t.first);
            const long more = static_cast<long>(t.second) - (was == base.types.end() ? 0L : static_cast<long>(was->second));
            if (more > 0) grown.emplace_back(more, t.first);
        }
        std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::string most;
        for (std::size_t i = 0; i < grown.size() && i < 6; ++i)
            most += (i ? ", " : "") + grown[i].second + " +" + std::to_string(grown[i].first);
        return "the object ledger at " + v.screen + " grew from " + std::to_string(base.ledger) + " (step " +
               std::to_string(base.step) + ") to " + std::to_string(v.ledger) + (most.empty() ? "" : " (" + most + ")");
    }
    if (checkRss_ && v.rssKb > base.rssKb + kRssSlackKb)
        return "RSS at " + v.screen + " grew from " + std::to_string(base.rssKb) + " kB (step " + std::to_string(base.step) +
               ") to " + std::to_string(v.rssKb) + " kB";
    if (checkRss_ && v.heapKb > base.heapKb + kHeapSlackKb)
        return "native heap at " + v.screen + " grew from " + std::to_string(base.heapKb) + " kB (step " +
               std::to_string(base.step) + ") to " + std::to_string(v.heapKb) + " kB";
    return "";
}

std::string MonkeyChecks::saved(const std::map<std::string, long long>& rising, const std::vector<std::string>& problems) {
    if (!problems.empty()) return problems.front();
    for (const auto& r : rising) {
        auto it = highest_.find(r.first);
        if (it != highest_.end() && r.second < it->second)
            return r.first + " dropped from " + std::to_string(it->second) + " to " + std::to_string(r.second);
        highest_[r.first] = it == highest_.end() ? r.second : std::max(it->second, r.second);
    }
    return "";
}

std::string MonkeyChecks::once(const std::map<std::string, long long>& before, const std::map<std::string, long long>& after) {
    for (const auto& a : after) {
        auto it = before.find(a.first);
        if (it != before.end() && a.second > it->second)
            return "a repeated result granted " + a.first + " again (" + std::to_string(it->second) + " -> " +
                   std::to_string(a.second) + ")";
    }
    return "";
}

}  // namespace runner
