// gamebox: runs the game box headless on an asset folder, the way the phone would: the Java side
// in a real JVM loads the library, then frames of 1/60 s, touches and app switches follow.
// It prints a trace of scenes entered, Java calls, log lines and files written.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/log.h"
#include "platform/android/properties.h"
#include "platform/android/saves.h"
#include "platform/clock.h"
#include "platform/http_trace.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/render/Render.h"
#include "core/KitSettings.h"
#include "platform/workers.h"
#include "tools/gamebox/driver.h"
#include "tools/gamebox/frame_times.h"
#include "tools/gamebox/games.h"
#include "tools/gamebox/monkey.h"
#include "tools/gamebox/script.h"
#include "tools/gamebox/services.h"
#include "tools/host/jvm_host.h"
#include "tools/host/sanitizer_defaults.h"
#include "tools/host/service_addresses.h"

namespace {

struct Options {
    std::string assets = GAMEBOX_DEFAULT_ASSETS;
    std::string script;
    std::string writable;
    int frames = -1;
    double seconds = -1;
    bool realTime = false;
    std::int64_t startWall = -1;   // --date; else the real time at start
    bool dumpTree = false;
    std::string shotsDir = ".";   // where shot pictures go (relative names)
    std::string shotAtEnd;
    double shotScale = 1;
    int logLevel = android::LOG_INFO;
    long monkeySteps = -1;        // --monkey N after the script
    std::uint64_t monkeySeed = 1;
    std::string monkeyLog;        // the monkey's steps as a play script
    std::string monkeyGames;      // what the monkey may switch to (default: every registered game)
    bool realServices = false;   // --services real: the configured addresses, no stand-ins
    std::string frameTimes;      // --frame-times FILE (tools/gamebox/frame_times.h)
};

void usage() {
    std::puts(
        "usage: gamebox [options]\n"
        "  --assets DIR        packaged assets (default: the sample assets)\n"
        "  --script FILE       play script (wait S, touch X Y, tap NAME, back, background,\n"
        "                      foreground, java CLASS METHOD ARGS..., dump, enter FLAG,\n"
        "                      minigame TYPE, lobby, page NAME [N], drag X1 Y1 X2 Y2 [S], seed N, shot FILE.png,\n"
        "                      setting NAME VALUE)\n"
        "  --frames N          run N frames after the script (default 120 without a script)\n"
        "  --seconds S         run S seconds of virtual time after the script\n"
        "  --real-time         pace frames at 1/60 s of wall time\n"
        "  --date YYYY-MM-DDTHH:MM:SS\n"
        "                      the wall clock at start, in UTC (default: now); it then follows\n"
        "                      the frames, and the script's \"away S\" jumps it S seconds\n"
        "  --dump-tree         print the node tree at the end\n"
        "  --shots DIR         folder of the script's shot pictures (default: the current one)\n"
        "  --shot-at-end FILE  a picture of the last frame (PNG, under --shots when relative)\n"
        "  --shot-scale S      pictures at S times the frame size (default 1)\n"
        "  --frame-times FILE  a line a frame: number, CPU and wall us of its update and input,\n"
        "                      script line and command; the last line names the worst frame\n"
        "  --writable DIR      the app's writable folder (default: a fresh temporary folder)\n"
        "  --log LEVEL         V, D, I, W, E or F: log lines shown in the trace (default I)\n"
        "  --prop NAME=VALUE   a system property of the device\n"
        "  --behaviour K=V     how the device answers (see the Java side's Behaviour)\n"
        "  --monkey N          N random steps after the script (also the script's \"monkey N [SEED]\")\n"
        "  --seed S            the monkey's seed (default 1); it fixes the whole run\n"
        "  --monkey-log FILE   the monkey's steps as a play script that replays the run\n"
        "  --monkey-games LIST the games the monkey may switch to: flags of the game list and\n"
        "                      mini-game types, comma-separated (default: every registered one)\n"
        "  --services MODE     stand-in (default): every online service answered on loopback from\n"
        "                      the sample replies of assets/services/; real: the configured addresses");
}

int levelOf(const std::string& s) {
    static const std::map<char, int> m = {{'V', android::LOG_VERBOSE}, {'D', android::LOG_DEBUG},
                                          {'I', android::LOG_INFO},    {'W', android::LOG_WARN},
                                          {'E', android::LOG_ERROR},   {'F', android::LOG_FATAL}};
    auto it = s.empty() ? m.end() : m.find(static_cast<char>(std::toupper(static_cast<unsigned char>(s[0]))));
    return it == m.end() ? -1 : it->second;
}

// Files in the writable folder with their sizes, to report what the game wrote.
std::map<std::string, std::uintmax_t> snapshot(const std::string& dir) {
    std::map<std::string, std::uintmax_t> out;
    std::error_code ec;
    if (dir.empty() || !std::filesystem::exists(dir, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec)) {
            auto t = std::filesystem::last_write_time(it->path(), ec).time_since_epoch().count();
            out[std::filesystem::relative(it->path(), dir, ec).string()] =
                it->file_size(ec) ^ static_cast<std::uintmax_t>(t);
        }
    }
    return out;
}

// "YYYY-MM-DDTHH:MM:SS" in UTC as seconds since the epoch; -1 when it is not such a date.
std::int64_t utcSeconds(const std::string& text) {
    std::tm t{};
    char tail = 0;
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                                         &t.tm_hour, &t.tm_min, &t.tm_sec, &tail) != 6)
        return -1;
    const int year = t.tm_year, month = t.tm_mon, day = t.tm_mday;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59) return -1;
    const std::time_t at = timegm(&t);
    // timegm rolls 31 February over into March: a date that does not round-trip is refused
    std::tm back{};
    gmtime_r(&at, &back);
    if (back.tm_mday != day || back.tm_mon != month - 1) return -1;
    return static_cast<std::int64_t>(at);
}

// Before the exit handlers: the stand-ins stop (a transfer to them ends at once), then the kit's
// workers are told to stop and waited for, so none touches freed statics during exit.
bool stopBackgroundWork() {
    android::saves::settle();   // the saves on their way land first, as at the app's exit
    platform::setHttpObserver({});   // the trace has ended: a transfer let go now is not in it
    host::stopLoopbackServers();
    const auto bound = std::chrono::seconds(30);
    if (platform::stopWorkers(bound)) return true;
    std::fprintf(stderr, "gamebox: %d of the kit's workers still run %lld s after they were told to stop\n",
                 platform::runningWorkers(), static_cast<long long>(bound.count()));
    return false;
}

class Trace {
public:
    explicit Trace(std::string writable) : writable_(std::move(writable)), files_(snapshot(writable_)) {}

    void step(const runner::Driver& d) {
        // A scene is printed once, when it is entered, with what it holds then.
        std::string scene = d.runningSceneLabel();
        const std::string serial = scene.substr(0, scene.find(' '));
        if (serial != scene_) {
            scene_ = serial;
            std::printf("[scene] %s\n", scene.c_str());
        }
        // Only the calls made since the last step cross the bridge.
        for (auto& call : host::journal(seen_)) {
            std::printf("[java] %s\n", call.line().c_str());
            ++seen_;
        }
        // What the step handed the save writer lands first, so a [file] line comes at the same
        // step on any machine.
        android::saves::settle();
        auto files = snapshot(writable_);
        for (auto& f : files) {
            auto it = files_.find(f.first);
            if (it == files_.end() || it->second != f.second) std::printf("[file] %s\n", f.first.c_str());
        }
        files_ = std::move(files);
        std::fflush(stdout);
    }

private:
    std::string writable_;
    std::map<std::string, std::uintmax_t> files_;
    std::string scene_;
    size_t seen_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::pair<std::string, std::string>> behaviours;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "gamebox: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--assets") o.assets = value("--assets");
        else if (a == "--script") o.script = value("--script");
        else if (a == "--writable") o.writable = value("--writable");
        else if (a == "--frames" || a == "--seconds") {
            const std::string v = value(a.c_str());
            double n = 0;
            const bool whole = a == "--frames";
            if (!runner::readNumber(v, &n) || n < 0 || (whole && (n != std::floor(n) || n > 1e9))) {
                std::fprintf(stderr, "gamebox: %s needs %s, not \"%s\"\n", a.c_str(),
                             whole ? "a whole number of frames from 0" : "a number of seconds from 0", v.c_str());
                return 2;
            }
            if (whole) o.frames = static_cast<int>(n);
            else o.seconds = n;
        } else if (a == "--date") {
            const std::string v = value("--date");
            o.startWall = utcSeconds(v);
            if (o.startWall < 0) {
                std::fprintf(stderr, "gamebox: --date needs YYYY-MM-DDTHH:MM:SS (UTC), not \"%s\"\n", v.c_str());
                return 2;
            }
        }
        else if (a == "--shots") o.shotsDir = value("--shots");
        else if (a == "--frame-times") o.frameTimes = value("--frame-times");
        else if (a == "--shot-at-end") o.shotAtEnd = value("--shot-at-end");
        else if (a == "--shot-scale") {
            const std::string v = value("--shot-scale");
            if (!runner::readNumber(v, &o.shotScale) || !(o.shotScale > 0)) {
                std::fprintf(stderr, "gamebox: --shot-scale needs a number above 0, not \"%s\"\n", v.c_str());
                return 2;
            }
        }
        else if (a == "--monkey" || a == "--seed") {
            const std::string v = value(a.c_str());
            double n = 0;
            if (!runner::readNumber(v, &n) || n < 0 || n != std::floor(n) || n > 1e12) {
                std::fprintf(stderr, "gamebox: %s needs a whole number from 0, not \"%s\"\n", a.c_str(), v.c_str());
                return 2;
            }
            if (a == "--monkey") o.monkeySteps = static_cast<long>(n);
            else o.monkeySeed = static_cast<std::uint64_t>(n);
        }
        else if (a == "--monkey-log") o.monkeyLog = value("--monkey-log");
        else if (a == "--monkey-games") o.monkeyGames = value("--monkey-games");
        else if (a == "--real-time") o.realTime = true;
        else if (a == "--dump-tree") o.dumpTree = true;
        else if (a == "--log") {
            o.logLevel = levelOf(value("--log"));
            if (o.logLevel < 0) {
                std::fprintf(stderr, "gamebox: unknown log level\n");
                return 2;
            }
        } else if (a == "--prop" || a == "--behaviour") {
            std::string kv = value(a.c_str());
            size_t eq = kv.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "gamebox: %s needs NAME=VALUE\n", a.c_str());
                return 2;
            }
            if (a == "--prop") android::setSystemProperty(kv.substr(0, eq), kv.substr(eq + 1));
            else behaviours.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (a == "--services") {
            const std::string v = value("--services");
            if (v != "real" && v != "stand-in") {
                std::fprintf(stderr, "gamebox: --services needs \"stand-in\" or \"real\", not \"%s\"\n", v.c_str());
                return 2;
            }
            o.realServices = v == "real";
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "gamebox: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }

    std::vector<runner::Command> commands;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "gamebox: cannot read %s\n", o.script.c_str());
            return 2;
        }
        std::stringstream s;
        s << in.rdbuf();
        std::string error;
        if (!runner::parseScript(s.str(), &commands, &error)) {
            std::fprintf(stderr, "gamebox: %s: %s\n", o.script.c_str(), error.c_str());
            return 2;
        }
    }
    std::error_code ec;
    o.assets = std::filesystem::absolute(o.assets, ec).string();
    if (!std::filesystem::is_directory(o.assets)) {
        std::fprintf(stderr, "gamebox: no asset folder %s\n", o.assets.c_str());
        return 2;
    }
    bool ownWritable = false;
    if (o.writable.empty()) {
        char tmpl[] = "/tmp/gamebox-XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        o.writable = tmpl;
        ownWritable = true;   // a fresh folder per run, removed at the end
    } else {
        // A folder named but not there yet is made, as the phone has the app's folder before start.
        std::filesystem::create_directories(o.writable, ec);
        if (!std::filesystem::is_directory(o.writable, ec)) {
            std::fprintf(stderr, "gamebox: cannot make the writable folder %s\n", o.writable.c_str());
            return 2;
        }
    }
    setenv("GAMEBOX_WRITABLE", o.writable.c_str(), 1);

    // The maker's services, at home: unless real ones are asked for, every service address points
    // at stand-ins on loopback, answering from the sample replies (the asset folder's own, else
    // the sample's).
    runner::ServiceStandIns standIns;
    std::string servicesLine;
    if (o.realServices) {
        servicesLine = "real, the configured addresses:";
        for (const auto& name : host::serviceAddressVariables()) {
            std::string setting = name.substr(sizeof "ZELTO_" - 1);   // "CONFIG_SERVICE" -> "config.service"
            for (char& c : setting) c = c == '_' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            servicesLine += " " + setting + " " + zelto::KitSettings::get(setting);
        }
    } else {
        std::string folder = o.assets + "/services";
        if (!std::filesystem::exists(folder + "/routes.txt", ec)) folder = std::string(GAMEBOX_DEFAULT_ASSETS) + "/services";
        std::string why;
        if (!standIns.start(folder, &why)) {
            std::fprintf(stderr, "gamebox: the services' stand-ins: %s\n", why.c_str());
            if (ownWritable) std::filesystem::remove_all(o.writable, ec);
            return 2;
        }
        host::pointServicesAt(standIns.base());
        servicesLine = "stand-ins on " + standIns.base() + ", " + std::to_string(standIns.routes().size()) +
                       " routes from " + folder + " (--services real: the configured addresses)";
    }

    // Log lines at the chosen level are part of the trace (stderr stays quiet). The game's own
    // log (the engine's tag, where scripts write too) is written at debug priority: it is shown
    // one level below the chosen one.
    android::setStderrLevel(android::LOG_FATAL + 1);
    const int level = o.logLevel;
    // Error-level lines that are not on the monkey's list of expected ones, for its check.
    static std::mutex errorMutex;
    static std::vector<std::string> errorLines;
    // Every error-level line of the main thread while the app starts (a boot script that cannot
    // be read): such a start is no start, and the run ends when it is over. A worker's line (a
    // service that does not answer) is the run's business, not the start's.
    static bool startingUp = true;
    static const std::thread::id mainThread = std::this_thread::get_id();
    static std::vector<std::string> startupErrors;
    android::setLogHook([level](int p, const std::string& tag, const std::string& text) {
        const int shown = static_cast<int>(text.size()) - (!text.empty() && text.back() == '\n' ? 1 : 0);
        if (p >= android::LOG_ERROR) {
            const std::string line = std::string(1, android::priorityLetter(p)) + "/" + tag + ": " +
                                     text.substr(0, static_cast<std::size_t>(shown));
            std::lock_guard<std::mutex> lock(errorMutex);
            if (startingUp && std::this_thread::get_id() == mainThread) startupErrors.push_back(line);
            if (!runner::expectedErrorLine(tag, text)) errorLines.push_back(line);
        }
        if (p >= level || (tag == "engine" && p + 1 >= level)) std::printf("[log] %c/%s: %.*s\n", android::priorityLetter(p), tag.c_str(), shown, text.c_str());
    });

    runner::traceToasts();
    platform::setHttpObserver([](const std::string& method, const std::string& url) {
        std::printf("[http] %s %s\n", method.c_str(), url.c_str());
        std::fflush(stdout);
    });

    // One clock: the wall-clock seam follows the frames' virtual time from here on, so lives,
    // days and countdowns move as the script's waits say. Kit workers sleep on the same clock.
    platform::testing::useManualClock(o.startWall >= 0 ? o.startWall : platform::clock::wallSeconds());
    std::int64_t framesRun = 0;
    auto advanceOneFrame = [&] {
        // whole nanoseconds per frame without drift: the n-th frame ends at n / 60 s
        ++framesRun;
        platform::testing::advanceNanos(framesRun * 1000000000LL / 60 - (framesRun - 1) * 1000000000LL / 60);
    };

    // In a scripted run the kit's workers take turns, settled after each frame (settleFrame).
    if (!o.realTime) platform::setWorkersSettle(true);

    host::JvmOptions jo;
    jo.libraryPath = GAMEBOX_LIBRARY_PATH;
    jo.classPath = {GAMEBOX_JAR_PATH};
    jo.assetRoot = o.assets;
    std::string error;
    if (!host::startJvm(jo, &error)) {
        std::fprintf(stderr, "gamebox: %s\n", error.c_str());
        return 1;
    }
    for (auto& b : behaviours) host::setBehaviour(b.first, b.second);
    {
        const std::tm at = platform::clock::utcTime(platform::clock::wallSeconds());
        char clockText[32];
        std::strftime(clockText, sizeof clockText, "%Y-%m-%dT%H:%M:%S", &at);
        std::printf("[start] assets %s, writable %s, clock %s UTC\n", o.assets.c_str(), o.writable.c_str(), clockText);
        std::printf("[services] %s\n", servicesLine.c_str());
    }

    auto driver = runner::makeDriver();
    Trace trace(o.writable);
    // A picture of the frame as it stands after the last step; nothing runs for it.
    auto shoot = [&](const std::string& file, int line) {
        const std::filesystem::path path = std::filesystem::path(file).is_absolute() ? std::filesystem::path(file)
                                                                                   : std::filesystem::path(o.shotsDir) / file;
        engine::render::Frame frame;
        std::string why;
        std::error_code dirError;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), dirError);
        if (!engine::render::drawRunningScene(static_cast<float>(o.shotScale), &frame, &why) ||
            !engine::render::writePng(frame, path.string(), &why)) {
            if (line > 0) std::printf("[error] line %d: shot %s: %s\n", line, file.c_str(), why.c_str());
            else std::printf("[error] shot %s: %s\n", file.c_str(), why.c_str());
            return;
        }
        std::printf("[shot] %s %dx%d\n", file.c_str(), frame.width, frame.height);
        std::fflush(stdout);
    };
    // The device's answers, too, wait for the frame's end in a scripted run: held while a frame
    // or a command runs, they go out, in order, when it settles (answerDevice). A script that
    // holds them itself ("Behaviour set device.hold 1") decides alone when they go.
    bool scriptHolds = false;
    auto holdDevice = [&](bool on) {
        if (!o.realTime && !scriptHolds) host::setBehaviour("device.hold", on ? "1" : "0");
    };
    auto answerDevice = [&](bool evenHeld) {
        holdDevice(false);
        if (evenHeld) host::settleDevice();
        else host::settleScheduledAnswers();
        holdDevice(true);
    };
    holdDevice(true);
    driver->launch();
    trace.step(*driver);
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        startingUp = false;
    }
    if (!startupErrors.empty()) {
        std::printf("[error] the start-up logged %zu error line(s), the first: %s; the run stops here\n[end]\n",
                    startupErrors.size(), startupErrors.front().c_str());
        std::fflush(stdout);
        stopBackgroundWork();
        if (ownWritable) std::filesystem::remove_all(o.writable, ec);
        return 1;
    }

    // What a frame started is answered before the next frame, so a scripted run is a function of
    // its script, seed, date and assets: the kit's workers (a transfer to the stand-ins, a retry
    // after a sleep) run in turn to their end or their next sleep, then the device's answers (an
    // ad's or a payment's result), then the workers those started, and so on while either side
    // starts more (a few rounds at most: a chain that long is a loop, left to the next frame).
    auto settleFrame = [&] {
        const auto bound = std::chrono::seconds(5);
        platform::settleWorkers(bound);
        for (int round = 0; round < 8; ++round) {
            answerDevice(false);
            int turns = 0;
            platform::settleWorkers(bound, &turns);
            if (turns == 0) break;
        }
    };

    runner::FrameTimes frameTimes;
    if (!o.frameTimes.empty() && !frameTimes.open(o.frameTimes)) {
        std::fprintf(stderr, "gamebox: cannot write the frame times to %s\n", o.frameTimes.c_str());
        return 2;
    }
    const float dt = 1.0f / 60.0f;
    double longestFrameMs = 0;   // a figure for the monkey's report, not a check
    auto runFrames = [&](long n) {
        for (long i = 0; i < n && !driver->ended(); ++i) {
            auto t0 = std::chrono::steady_clock::now();   // pacing and the figure: real time on purpose
            advanceOneFrame();
            frameTimes.frameStarts();
            driver->frame(dt);
            frameTimes.frameEnds(framesRun);
            if (!o.realTime) settleFrame();
            longestFrameMs = std::max(longestFrameMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            trace.step(*driver);
            if (o.realTime) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        }
    };
    std::function<int(long, std::uint64_t)> runMonkey;
    // Runs one command and the frame after it; -1 to go on, else the runner's exit status.
    std::function<int(const runner::Command&)> execute = [&](const runner::Command& c) -> int {
        std::printf("[cmd] %s", c.verb.c_str());
        for (auto& a : c.args) std::printf(" %s", a.c_str());
        std::printf("\n");
        frameTimes.command(c.line, c.verb, runner::commandText(c));
        if (c.verb == "shot") {   // no frame runs for a picture
            shoot(c.args[0], c.line);
            return -1;
        }
        if (c.verb == "monkey")
            return runMonkey(std::strtol(c.args[0].c_str(), nullptr, 10),
                             c.args.size() > 1 ? std::strtoull(c.args[1].c_str(), nullptr, 10) : o.monkeySeed);
        if (c.verb == "wait") {
            // The device's answers to what came before (a video's or a payment's result) arrive
            // within a wait's seconds, as on a phone, not at whatever frame the host's pace gives.
            answerDevice(true);
            runFrames(std::lround(std::atof(c.args[0].c_str()) * 60.0));
        }
        else if (c.verb == "touch") driver->touch(std::strtof(c.args[0].c_str(), nullptr), std::strtof(c.args[1].c_str(), nullptr));
        else if (c.verb == "tap") {
            runner::TapPick pick;
            const bool tapped = driver->tap(c.args[0], &pick);
            if (!pick.warning.empty()) std::printf("[warn] line %d: %s\n", c.line, pick.warning.c_str());
            if (tapped) std::printf("[touch] tap %g %g (%s)\n", pick.screen.x, pick.screen.y, pick.path.c_str());
            else {
                // a tap that hits nothing makes the rest of the script meaningless
                std::printf("[error] line %d: %s; the script stops here\n[end]\n", c.line, pick.error.c_str());
                std::fflush(stdout);
                return 1;
            }
        } else if (c.verb == "away") {
            // The player leaves: the app goes to the background, the clock jumps with no frames,
            // and the app comes back.
            driver->background();
            trace.step(*driver);
            platform::testing::advanceNanos(std::llround(std::strtod(c.args[0].c_str(), nullptr) * 1e9));
            driver->foreground();
        } else if (c.verb == "back") driver->back();
        else if (c.verb == "background") driver->background();
        else if (c.verb == "foreground") driver->foreground();
        else if (c.verb == "java") {
            std::vector<std::string> args(c.args.begin() + 2, c.args.end());
            if (c.args[1] == "set" && args.size() == 2 && args[0] == "device.hold" && c.args[0] == "gamebox/device/Behaviour")
                scriptHolds = args[1] == "1";
            std::string result;
            // the call itself runs as a device answer: it may not wait behind the hold
            holdDevice(false);
            const bool invoked = host::invokeJava(c.args[0], c.args[1], args, &result, &error);
            holdDevice(true);
            if (!invoked)
                std::printf("[error] line %d: %s\n", c.line, error.c_str());
        } else if (c.verb == "dump") {
            std::string out;
            if (c.args.empty()) std::printf("%s", driver->dumpTree().c_str());
            else if (driver->dumpNode(c.args[0], &out)) std::printf("%s", out.c_str());
            else std::printf("[error] line %d: no node named \"%s\" to dump\n", c.line, c.args[0].c_str());
        }
        else if (c.verb == "enter") {
            if (!runner::enterGame(c.args[0], &error)) std::printf("[error] line %d: %s\n", c.line, error.c_str());
        } else if (c.verb == "minigame") {
            std::string state;
            if (runner::startMiniGameWord(c.args[0], &state, &error)) std::printf("[minigame] %s\n", state.c_str());
            else std::printf("[error] line %d: %s\n", c.line, error.c_str());
        } else if (c.verb == "lobby") {
            if (runner::enterLobby(&error)) std::printf("[lobby] entered\n");
            else std::printf("[error] line %d: %s\n", c.line, error.c_str());
        } else if (c.verb == "page") {
            if (runner::openPage(c.args[0], c.args.size() > 1 ? c.args[1] : "", &error)) std::printf("[page] %s\n", c.args[0].c_str());
            else std::printf("[error] line %d: %s\n", c.line, error.c_str());
        } else if (c.verb == "setting") zelto::KitSettings::set(c.args[0], c.args[1]);
        else if (c.verb == "seed") runner::seedRandom(static_cast<unsigned int>(std::strtoul(c.args[0].c_str(), nullptr, 10)));
        else if (c.verb == "drag") {
            // A press, a move each frame, a release on the last point (screen pixels).
            const float x1 = std::strtof(c.args[0].c_str(), nullptr), y1 = std::strtof(c.args[1].c_str(), nullptr);
            const double s = c.args.size() > 4 ? std::strtod(c.args[4].c_str(), nullptr) : runner::kDefaultDragSeconds;
            const auto path = runner::dragPath(x1, y1, std::strtof(c.args[2].c_str(), nullptr),
                                               std::strtof(c.args[3].c_str(), nullptr), s);
            driver->press(x1, y1);
            std::printf("[touch] press %g %g\n", x1, y1);
            for (const auto& p : path) {
                runFrames(1);
                frameTimes.frameStarts();   // the move's dispatch counts with the next frame
                driver->move(p.x, p.y);
                std::printf("[touch] move %g %g\n", p.x, p.y);
            }
            frameTimes.frameStarts();
            driver->release(path.back().x, path.back().y);
            std::printf("[touch] release %g %g\n", path.back().x, path.back().y);
        }
        runFrames(1);
        return -1;
    };

    // The monkey: random steps, each run as the script command it is, with its checks between.
    runMonkey = [&](long steps, std::uint64_t seed) -> int {
        runner::Monkey monkey(seed);
        runner::MonkeyChecks checks;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        checks.checkRss(false);
        std::printf("[monkey] RSS is shown, not checked: a sanitizer's allocator holds freed memory back\n");
#endif
        std::ofstream log;
        if (!o.monkeyLog.empty()) {
            log.open(o.monkeyLog);
            const std::tm at = platform::clock::utcTime(platform::clock::wallSeconds());
            char clockText[32];
            std::strftime(clockText, sizeof clockText, "%Y-%m-%dT%H:%M:%S", &at);
            log << "# monkey of seed " << seed << ", " << steps << " steps, from " << clockText << " UTC; replay with\n"
                << "#   gamebox --date " << clockText << " --script THIS_FILE (after the same script, if any)\n";
        }
        // What the monkey may switch to.
        std::vector<std::string> games = runner::gameFlags();
        std::vector<int> miniGames = runner::miniGameTypes();
        if (!o.monkeyGames.empty()) {
            std::vector<std::string> allowedGames;
            std::vector<int> allowedTypes;
            std::stringstream list(o.monkeyGames);
            std::string item;
            while (std::getline(list, item, ',')) {
                double type = 0;
                if (runner::readNumber(item, &type)) {
                    if (std::find(miniGames.begin(), miniGames.end(), static_cast<int>(type)) != miniGames.end())
                        allowedTypes.push_back(static_cast<int>(type));
                } else if (std::find(games.begin(), games.end(), item) != games.end()) {
                    allowedGames.push_back(item);
                }
            }
            games = allowedGames;
            miniGames = allowedTypes;
        }
        std::printf("[monkey] seed %llu, %ld steps; games:", static_cast<unsigned long long>(seed), steps);
        for (const std::string& g : games) std::printf(" %s", g.c_str());
        for (int t : miniGames) std::printf(" minigame%d", t);
        std::printf("\n");
        auto fail = [&](long step, const std::string& what) {
            std::printf("[monkey] FAIL at step %ld: %s\n[end]\n", step, what.c_str());
            std::fflush(stdout);
            return 1;
        };
        // The game's own draws follow the monkey's seed too.
        runner::Command seedCommand;
        seedCommand.verb = "seed";
        seedCommand.args = {std::to_string(seed % 4294967296ULL)};
        if (log.is_open()) log << runner::commandText(seedCommand) << "\n";
        execute(seedCommand);
        if (framesRun < 180) {   // the start-up and the main game's start screen first
            runner::Command boot;
            boot.verb = "wait";
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.4f", static_cast<double>(180 - framesRun) / 60.0);
            boot.args = {seconds};
            if (log.is_open()) log << runner::commandText(boot) << "\n";
            execute(boot);
        }
        std::size_t errorsSeen = 0;
        {
            std::lock_guard<std::mutex> lock(errorMutex);
            errorsSeen = errorLines.size();
        }
        std::size_t journalSeen = 0;
        int lastAdId = -1;
        std::string lastScene;
        longestFrameMs = 0;
        const auto t0 = std::chrono::steady_clock::now();   // for the steps-per-second figure
        long done = 0;
        for (long k = 1; k <= steps && !driver->ended(); ++k) {
            auto* director = engine::Director::getInstance();
            runner::MonkeyView view;
            if (const engine::GLView* glView = director->getOpenGLView()) {
                view.targets = runner::touchTargets(director->getRunningScene(), *glView);
                view.width = glView->getFrameSize().width;
                view.height = glView->getFrameSize().height;
            }
            view.games = games;
            view.miniGames = miniGames;
            view.entered = runner::gameEntered();
            for (const auto& call : host::journal(journalSeen)) {
                ++journalSeen;
                if (call.method != "openAd" || call.args.empty()) continue;
                // the item's "id" entry (not the "ad_sid" one)
                const std::string item = "," + call.args[0];
                const std::size_t id = item.find(",id=");
                if (id != std::string::npos) lastAdId = std::atoi(item.c_str() + id + 4);
            }
            view.lastAdId = lastAdId;
            const runner::MonkeyStep step = monkey.next(view);
            std::printf("[monkey] %ld %s\n", k, step.label.c_str());
            std::map<std::string, long long> before;
            if (step.repeatsResult) {
                // The device's own answer to the open goes first (its thread, then a frame), so
                // that what the repeat does is all that changes the balances.
                answerDevice(true);
                runner::Command settle;
                settle.verb = "wait";
                settle.args = {"0.0167"};
                if (log.is_open()) log << runner::commandText(settle) << "   # " << k << " the device's answers first\n";
                execute(settle);
                before = runner::readBalances();
            }
            if (log.is_open()) log << runner::commandText(step.command) << "   # " << k << " " << step.label << "\n";
            const int status = execute(step.command);
            if (status >= 0) return fail(k, "the step stopped the runner (status " + std::to_string(status) + ")");
            done = k;
            if (step.repeatsResult) {
                const std::string twice = runner::MonkeyChecks::once(before, runner::readBalances());
                if (!twice.empty()) return fail(k, twice);
            }
            {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (errorLines.size() > errorsSeen) return fail(k, "error-level log line " + errorLines[errorsSeen]);
            }
            // A return to the start screen of a game or to the lobby: memory must not creep.
            const std::string scene = driver->runningSceneLabel();
            const std::string serial = scene.substr(0, scene.find(' '));
            if (serial != lastScene) {
                lastScene = serial;
                for (const char* screen : {"StartLayer", "MainScene"})
                    if (scene.find(std::string(" ") + screen) != std::string::npos) {
                        const long javaKb = runner::collectJavaGarbage();
                        const runner::MonkeyVisit v{static_cast<int>(k), screen, engine::ledger::total(), runner::residentKb(),
                                                    engine::ledger::byType()};
                        std::printf("[monkey] %ld return %s ledger %zu rss %ld kB heap %ld kB java %ld kB\n", k, screen, v.ledger,
                                    v.rssKb, runner::nativeHeapKb(), javaKb);
                        const std::string grew = checks.visit(v);
                        if (!grew.empty()) return fail(k, grew);
                    }
            }
            if (step.command.verb == "away" || k == steps) {
                const runner::SavedState s = runner::readSavedState(o.writable);
                const std::string broken = checks.saved(s.rising, s.problems);
                if (!broken.empty()) return fail(k, broken);
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("[monkey] done %ld steps in %.1f s (%.0f steps/s), longest frame %.1f ms, %zu returns to a start screen\n",
                    done, seconds, seconds > 0 ? static_cast<double>(done) / seconds : 0.0, longestFrameMs, checks.visits().size());
        std::fflush(stdout);
        return -1;
    };
    for (auto& c : commands) {
        const int status = execute(c);
        if (status >= 0) {
            stopBackgroundWork();
            if (ownWritable) std::filesystem::remove_all(o.writable, ec);
            return status;
        }
    }
    if (o.monkeySteps >= 0) {
        const int status = runMonkey(o.monkeySteps, o.monkeySeed);
        if (status >= 0) {
            stopBackgroundWork();
            if (ownWritable) std::filesystem::remove_all(o.writable, ec);
            return status;
        }
    }
    long tail = o.frames >= 0 ? o.frames : o.seconds >= 0 ? std::lround(o.seconds * 60.0) : (commands.empty() ? 120 : 0);
    runFrames(tail);
    if (!o.shotAtEnd.empty()) shoot(o.shotAtEnd, 0);
    if (o.dumpTree) {
        std::printf("[tree]\n%s", driver->dumpTree().c_str());
    }
    std::printf("[end]\n");
    std::fflush(stdout);
    const bool stopped = stopBackgroundWork();
    if (ownWritable) std::filesystem::remove_all(o.writable, ec);
    return stopped ? 0 : 1;
}
