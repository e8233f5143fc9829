// The core script module's test device: the online kit device (JVM, loopback services, manual
// clock), the kit's main-thread hop going through the engine's queue so that frames deliver
// callbacks (each hand-over counted), a window and a running scene, and the script host with
// the module jsbCore.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "core/Thread.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "script/jsb_core.h"
#include "tests/services/online.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

namespace coretest {

// Hand-overs to the main thread so far (the hop may run on any thread).
inline std::atomic<int>& hops() {
    static std::atomic<int> n{0};
    return n;
}

class Module : public online::Kit {
protected:
    void SetUp() override {
        online::Kit::SetUp();
        zelto::Thread::setOnRequestAppMainThreadCallback([](zelto::Thread::Task task) {
            engine::Director::getInstance()->getScheduler()->runOnMainThread(task);
            hops().fetch_add(1);   // counted once queued, so the next frame runs it
        });
        engine::FileUtils::getInstance()->setWritablePath(device.writable.path() + "/");
        gbtest::ensureView(720, 1280);
        gbtest::enterScene(engine::Scene::create());
        host = gbtest::startScriptHost({register_all_jsbCore});
    }

    // Steps frames until pred holds (bounded).
    bool framesUntil(const std::function<bool()>& pred) {
        return gbtest::waitUntil(pred, std::chrono::seconds(5), [] { gbtest::frames(1); });
    }
    bool jsTrue(const std::string& code) { return gbtest::js(code) == "true"; }

    engine::script::ScriptHost* host = nullptr;
};

}  // namespace coretest
