// The start screen's and the level map's tests: the bubble shooter's device with the game's
// sample folder on the search path behind a folder of the case's own files (tables, layouts), a
// manual clock in a fixed time zone, and helpers that build a map for a given player state.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Classes/bubble/data/LevelData.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "platform/clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace maptest {

constexpr std::int64_t kNow = 1767225600 + 12 * 3600;   // 2026-01-01 12:00 UTC

inline std::string sampleFolder() { return gbtest::sourceDir() + "/assets/bubo/"; }

class Map : public bubbletest::Bubble {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        platform::testing::useManualClock(kNow);
        Bubble::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({own.path() + "/", sampleFolder()});
    }
    void TearDown() override {
        LevelHeaders::deleteInstance();
        AudioManager::deleteInstance();
        Bubble::TearDown();
        platform::testing::useRealClock();
    }

    BubbleDataManager* data() { return BubbleDataManager::getInstance(); }

    // The tables the start screen reads before any map is built.
    void readTables() {
        data()->ReadButtonList();
        data()->ReadArmatureList();
        LevelHeaders::getInstance()->readJson();
    }

    // A map scene running for a player whose highest level is L and whose shown level is S.
    SelectLevel* enterMap(int L, int S, int focus = 0) {
        readTables();
        data()->setLevelLock(L);
        data()->setShowMapLevel(S);
        data()->setReturnLevel(focus);
        engine::Scene* scene = SelectLevel::scene();
        gbtest::enterScene(scene);
        map = dynamic_cast<SelectLevel*>(scene->getChildByName("SelectLevel"));
        return map;
    }

    engine::ui::Button* buttonOf(int level) {
        return dynamic_cast<engine::ui::Button*>(map->scrollView()->getChildByTag(level + SelectLevel::kButtonTagBase));
    }

    gbtest::TempDir own{"maptest"};
    SelectLevel* map = nullptr;
};

}  // namespace maptest
