// The game box tests' device: packaged assets and a writable folder handed to the Java side, the
// engine's writable path on it, the kit's hop through the engine's main queue, a window, and a
// writer of game lists.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/FileUtils.h"
#include "core/Thread.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "tests/support/device.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace gamebox {

using Dict = std::map<std::string, std::string>;

// A property-list array of dictionaries of texts.
inline std::string plist(const std::vector<Dict>& entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (const auto& d : entries) {
        out += "<dict>";
        for (const auto& kv : d) out += "<key>" + kv.first + "</key><string>" + kv.second + "</string>";
        out += "</dict>";
    }
    return out + "</array></plist>\n";
}

inline Dict game(const std::string& flag, const std::string& type = "js", const std::string& size = "720,1280",
                 const std::string& main = "0", const std::string& index = "1") {
    return Dict{{"gameFlag", flag},      {"gameName", flag},          {"gameType", type},
                {"gameSize", size},      {"beganJs", "start.js"},     {"designResolution", "2"},
                {"isGameMain", main},    {"index", index},            {"resPath", "games/" + flag}};
}

// The analytics events that reached Java, as "id label".
inline std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const auto& c : gbtest::journalOf("com/libTJ/DataTJManagerNative")) {
        if (c.method != "event" && c.method != "eventMapValue") continue;
        std::string line = c.args.empty() ? "" : c.args[0];
        for (std::size_t i = 1; i < c.args.size(); ++i) line += " " + c.args[i];
        out.push_back(line);
    }
    return out;
}

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class Box : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start(float w = 720, float h = 1280) {
        device.start();
        zelto::FileUtils::getInstance();   // the kit's file layer carries the engine's archive mounts
        engine::FileUtils::getInstance()->setWritablePath(device.writable.path() + "/");
        zelto::Thread::setOnRequestAppMainThreadCallback([](zelto::Thread::Task task) {
            engine::Director::getInstance()->getScheduler()->runOnMainThread(task);
        });
        gbtest::ensureView(w, h);
    }

    void writeList(const std::vector<Dict>& entries) { device.assets.write("xml/gameItem.xml", plist(entries)); }

    gbtest::Device device;
};

}  // namespace gamebox
