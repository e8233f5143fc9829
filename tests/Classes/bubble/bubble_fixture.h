// The bubble shooter tests' device: packaged assets and a writable folder, the engine's writable
// path on it (the settings file lives there), a 720 × 1280 window, the kit's hop through the
// engine's main queue, and fresh data singletons per case.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "core/FileUtils.h"
#include "core/Thread.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "tests/support/device.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace bubbletest {

class Bubble : public ::testing::Test {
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
    void TearDown() override {
        BubbleDataManager::deleteInstance();
        BUBBLESaveManage::deleteInstance();
    }

    gbtest::Device device;
};

}  // namespace bubbletest
