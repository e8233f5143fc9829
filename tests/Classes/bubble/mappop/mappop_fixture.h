// The map's popups and side buttons: the map device of the map tests in a fixed time zone east of
// UTC (so local dates and UTC dates part at night), local calendar times for the clock, and
// lookups of the popups the map opened.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Classes/bubble/popups/GetProps.h"
#include "platform/clock.h"
#include "platform/engine/ui/Layout.h"
#include "platform/random.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace mappoptest {

class MapPopups : public maptest::Map {
protected:
    void SetUp() override {
        Map::SetUp();
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Map::TearDown();
    }

    // Seconds since the epoch of a local calendar time.
    static std::int64_t local(int year, int month, int day, int hour = 12, int minute = 0) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_isdst = -1;
        return static_cast<std::int64_t>(std::mktime(&tm));
    }

    // Fails the case where the shared tap would only report a missing node.
    static void tapOn(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        gbtest::tap(centreOf(node));
    }
    // A side button of the map's layout, pressed and released through the touch dispatch. The
    // sample layout's side column lies under the prize-wheel icon, which is moved aside for it.
    void press(const std::string& name) {
        if (map->wheelIcon()) map->wheelIcon()->setPosition(-500, -500);
        tapOn(widget(map->layoutRoot(), name));
    }

    // The map's children of a kind.
    template <class T>
    std::vector<T*> childrenOf(engine::Node* parent) const {
        std::vector<T*> out;
        for (engine::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    std::size_t count() const {
        return childrenOf<T>(map).size();
    }

    // The pictures of the prize popups on the map, in the order they came.
    std::vector<std::string> prizes() const {
        std::vector<std::string> out;
        for (GetProps* p : childrenOf<GetProps>(map))
            if (auto* picture = widget<engine::ui::ImageView>(p, "Image_fire_ball")) out.push_back(picture->getFile());
        return out;
    }
};

}  // namespace mappoptest
