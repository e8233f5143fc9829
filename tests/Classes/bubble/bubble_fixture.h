// The bubble shooter tests' device: packaged assets and a writable folder, the engine's writable
// path on it (the settings file lives there), a 720 × 1280 window, the kit's hop through the
// engine's main queue, and fresh data singletons per case.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "core/FileUtils.h"
#include "core/Thread.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/ui/Layout.h"
#include "tests/support/device.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace bubbletest {

// The field "key=value" of a journal argument in the ad layer's "key=value,key=value" form.
inline std::string fieldOf(const std::string& text, const std::string& key) {
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (part.rfind(key + "=", 0) == 0) return part.substr(key.size() + 1);
    return "";
}

class Bubble : public ::testing::Test {
public:
    // Lookups and taps of the widgets of a layout, shared by the fixtures that drive dialogs.
    template <class T = engine::ui::Widget>
    static T* widget(engine::Node* root, const std::string& name) {
        return root ? dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name)) : nullptr;
    }

    // The world point at the centre of a node.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }

    // A tap at the node's centre; false when there is no such node.
    static bool tapOn(const engine::Node* node) {
        if (!node) return false;
        gbtest::tap(centreOf(node));
        return true;
    }

protected:
    void SetUp() override {
        device.start();
        zelto::FileUtils::getInstance();
        engine::FileUtils::getInstance()->setWritablePath(device.writable.path() + "/");
        zelto::Thread::setOnRequestAppMainThreadCallback([](zelto::Thread::Task task) {
            engine::Director::getInstance()->getScheduler()->runOnMainThread(task);
        });
        gbtest::ensureView(720, 1280);
    }
    // The files below the folder copied to the packaged assets, except those whose path ends with
    // one of the given names (the missing-asset cases).
    void copyAssetsWithout(const std::string& folder, const std::set<std::string>& missing) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string rel = fs::relative(entry.path(), folder).generic_string();
            bool skip = false;
            for (const auto& m : missing)
                skip = skip || (rel.size() >= m.size() && rel.compare(rel.size() - m.size(), m.size(), m) == 0);
            if (skip) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            device.assets.write(rel, bytes.str());
        }
    }
    void TearDown() override {
        BubbleDataManager::deleteInstance();
        BUBBLESaveManage::deleteInstance();
    }

    gbtest::Device device;
};

}  // namespace bubbletest
