// The cross-promotion tests' device: the online kit device with the kit's main-thread hop going
// through the engine's queue (so frames drive everything), the engine's writable folder on the
// device's, a window and a running scene, and small file fixtures.
#pragma once
#include <string>
#include <vector>

#include "core/Thread.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "tests/services/online.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace xyx {

inline gbtest::LoopbackServer::Reply pngReply(int w, int h) {
    gbtest::LoopbackServer::Reply r = online::reply(200, gbtest::pngHeader(w, h));
    r.contentType = "image/png";
    return r;
}

// A configuration document: "ad" elements given as their attribute text, then any further text.
inline std::string configDocument(const std::vector<std::string>& ads, const std::string& rest = "") {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><adlist>";
    for (const auto& a : ads) doc += "<ad " + a + "/>";
    return doc + "</adlist>" + rest + "</root>";
}

class Device : public online::Kit {
protected:
    void SetUp() override { start(720, 1280); }

    void start(float width, float height) {
        online::Kit::SetUp();
        zelto::Thread::setOnRequestAppMainThreadCallback([](zelto::Thread::Task task) {
            engine::Director::getInstance()->getScheduler()->runOnMainThread(task);
        });
        engine::FileUtils::getInstance()->setWritablePath(device.writable.path() + "/");
        gbtest::ensureView(width, height);
        scene = gbtest::enterScene(engine::Scene::create());
    }

    // Steps frames until pred holds (bounded).
    bool framesUntil(const std::function<bool()>& pred) {
        return gbtest::waitUntil(pred, std::chrono::seconds(5), [] { gbtest::frames(1); });
    }

    engine::Scene* scene = nullptr;
};

}  // namespace xyx
