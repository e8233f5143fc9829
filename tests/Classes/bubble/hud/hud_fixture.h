// The heads-up layers' tests: the bubble shooter's device with the game's own folder of sample
// assets on the search path (or, for the cases about missing files, a copy of it without some
// files), and a running scene to hold the layers so that their actions and animations run.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace hudtest {

inline std::string sampleFolder() { return gbtest::sourceDir() + "/assets/bubo/"; }

class Hud : public bubbletest::Bubble {
protected:
    void SetUp() override {
        Bubble::SetUp();
        scene = engine::Scene::create();
        gbtest::enterScene(scene);
    }

    // The sample folder as the game box mounts it.
    void useSampleAssets() { engine::FileUtils::getInstance()->addSearchPath(sampleFolder()); }

    // The sample files copied to the packaged assets, except those whose path ends with one of
    // the given names.
    void useSampleAssetsWithout(const std::set<std::string>& missing) {
        copyAssetsWithout(sampleFolder(), missing);
    }

    template <class T>
    T* add(T* layer, int z = 0) {
        if (layer) scene->addChild(layer, z);
        return layer;
    }

    engine::Scene* scene = nullptr;
};

}  // namespace hudtest
