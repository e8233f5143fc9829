// The map's build: its container, the scroll to the focus level, the consumed last-played level,
// and the page decorations that follow the page in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/engine/Log.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace {

class MapBuild : public maptest::Map {};

TEST_F(MapBuild, InnerContainerAndTheScrollToTheFocusButton) {
    struct Case {
        int L, focus, expectedFocus;
    };
    for (const Case c : {Case{100, 5, 5}, Case{100, 0, 100}, Case{1, 0, 1}}) {
        SCOPED_TRACE(c.focus);
        ASSERT_NE(enterMap(c.L, c.L, c.focus), nullptr);
        EXPECT_EQ(data()->getReturnLevel(), 0) << "the last played level is consumed";
        const engine::Size inner = map->scrollView()->getInnerContainerSize();
        EXPECT_FLOAT_EQ(inner.width, 720);
        EXPECT_FLOAT_EQ(inner.height, 10400);
        const float H = 568 + 1280 * 7;   // at a visible width of 720
        const float y = buttonOf(c.expectedFocus)->getPositionY();
        const float percent = std::clamp((H - y + 365) / H * 100, 0.0f, 100.0f);
        EXPECT_NEAR(map->scrollView()->getScrolledPercentVertical(), percent, 0.01);
    }
}

TEST_F(MapBuild, DecorationsFollowThePageInView) {
    // Page 1: an armature, a row of kind 0 (nothing, tag kept free), a particle; pages 2-7 one
    // armature each.
    std::string env = "env\nname,file,movement,x,y,kind,page,a,b,end\n";
    env += "fish,Map/env/fish.ExportJson,Animation1,100,300,1,1,0,0,0\n";
    env += "none,Map/env/fish.ExportJson,Animation1,100,300,0,1,0,0,0\n";
    env += "stars,Particle/map/stars.plist,,200,400,2,1,0,0,0\n";
    env += "odd,Map/env/fish.ExportJson,Animation1,100,300,3,1,0,0,0\n";
    for (int p = 2; p <= 7; ++p) env += "bird,Map/env/bird.ExportJson,Animation1,300,500,1," + std::to_string(p) + ",0,0,0\n";
    own.write("env.csv", env);
    ASSERT_NE(enterMap(1, 1), nullptr);
    map->unschedule(engine::selector(&SelectLevel::updateGold));   // the offsets below are set by hand

    auto pages = [this] {
        std::set<int> out;
        for (const auto& d : map->decorations()) {
            out.insert(d.second + 1);
            EXPECT_NE(map->scrollView()->getChildByTag(d.first), nullptr) << d.first;
        }
        return out;
    };
    struct Case {
        int offset;
        std::set<int> pages;
    };
    // v = offset + 90 and P = v / 1280 toward zero; pages P + 1 (while v > -2560 and P <= 5) and P.
    const Case cases[] = {{0, {1, 2}},      {1190, {2, 3}},   {7590, {7}},     {8870, {}},
                          {-91, {1, 2}},    {-1369, {1, 2}},  {-1370, {1}},    {-2649, {1}},
                          {-2650, {}},      {1190, {2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        map->forgetLoadedDecor();   // each case loads afresh
        map->InitAnimation(c.offset);
        EXPECT_EQ(pages(), c.pages);
    }
    map->forgetLoadedDecor();
    map->InitAnimation(0);
    // Kinds other than 1 and 2 place nothing and keep no tag from the rows after them.
    EXPECT_NE(map->scrollView()->getChildByTag(330000), nullptr);
    EXPECT_EQ(map->scrollView()->getChildByTag(330001), nullptr);
    EXPECT_NE(map->scrollView()->getChildByTag(330002), nullptr);
    EXPECT_EQ(map->scrollView()->getChildByTag(330003), nullptr);
    EXPECT_EQ(map->decorations().size(), 3u);   // page 1: two, page 2: one

    // -8888 reads the container's own offset: 1190 above the bottom is pages 2 and 3.
    map->scrollView()->setInnerContainerPosition(engine::Vec2(0, -1190));
    map->InitAnimation(SelectLevel::kCurrentOffset);
    EXPECT_EQ(pages(), (std::set<int>{2, 3}));
    // Same page again: nothing is rebuilt.
    const auto before = map->decorations();
    map->InitAnimation(SelectLevel::kCurrentOffset);
    EXPECT_EQ(map->decorations(), before);
}

TEST_F(MapBuild, DecorationRowsOutsideThePagesOrPastAPageAreSkippedAndLogged) {
    std::string env = "env\nname,file,movement,x,y,kind,page,a,b,end\n";
    env += "fish,Map/env/fish.ExportJson,Animation1,100,300,1,0,0,0,0\n";
    env += "fish,Map/env/fish.ExportJson,Animation1,100,300,1,8,0,0,0\n";
    for (int j = 0; j < 101; ++j) env += "bird,Map/env/bird.ExportJson,Animation1,10,20,1,2,0,0,0\n";
    own.write("env.csv", env);
    gbtest::LogCapture log;
    ASSERT_NE(enterMap(1, 1), nullptr);
    ASSERT_EQ(map->decorRowsByPage().size(), 7u);
    EXPECT_EQ(map->decorRowsByPage()[1].size(), 100u);
    std::size_t all = 0;
    for (const auto& page : map->decorRowsByPage()) all += page.size();
    EXPECT_EQ(all, 100u);
    EXPECT_TRUE(log.contains("env.csv row 0 names page 0; skipped"));
    EXPECT_TRUE(log.contains("env.csv row 1 names page 8; skipped"));
    EXPECT_TRUE(log.contains("env.csv row 102 is past 100 rows of page 2; skipped"));
    // No decoration of page 2 takes a tag of page 3.
    for (const auto& d : map->decorations()) EXPECT_LT(d.first, 330000 + 2 * 100);
}

TEST_F(MapBuild, LeavingTheStageSavesTheOnlineCountdown) {
    ASSERT_NE(enterMap(1, 1), nullptr);
    data()->setItemTime(77);
    gbtest::enterScene(engine::Scene::create());
    EXPECT_FLOAT_EQ(data()->GetOnlineTime(), 77);
}

}  // namespace
