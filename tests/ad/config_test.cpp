// The ad configuration document: which texts make a configuration, the scalars and their
// limits, source names, placement order, positions, and when two configurations are the same.
#include <gtest/gtest.h>

#include "ad/ADConfig.h"
#include "tests/ad/ad_fixture.h"

namespace {

using zelto::ad::ADConfig;
using zelto::ad::ADSource;
using adtest::document;

// Small documents are parsed, or a source is built directly, and the resulting fields are checked
// without a manager or a clock. createFromXml() gives null for a text it refuses, so the tests
// assert on its result before they look inside. Reading goes through the document in order, which
// is why the place of a bad value decides whether the text is refused or only its later values are
// lost. The adtest helpers assemble the text from sources, positions and scalars.
TEST(AdConfig, SourceNamesDropTheRepeatSuffix) {
    // The cases fit one rule: a run of three equal digits anywhere costs the name its last three
    // characters. "ab555c" therefore loses "55c" and becomes "ab5", while "gdt66" has no such run
    // and stays whole.
    struct Case {
        const char* name;
        const char* agent;
    } cases[] = {{"gdt666", "gdt"}, {"ab555c", "ab5"}, {"666", ""}, {"gdt66", "gdt66"}, {"x999yz", "x99"}, {"", ""}};
    for (const Case& c : cases) {
        ADSource s(c.name, "i", "k");
        EXPECT_EQ(c.agent, s.agent) << c.name;
        // The full name survives in fixagent, so two repeats of one agent can still be told apart.
        EXPECT_EQ(c.name, s.fixagent);
        const auto map = s.getValueMap();
        EXPECT_EQ(4u, map.size());
        EXPECT_EQ(c.agent, map.at("agent"));
        EXPECT_EQ("k", map.at("appkey"));
    }
}

TEST(AdConfig, PlacementsKeepPriorityOrderWithinTheirType) {
    // The video placements are written with priorities 0, 2, 1 and 1, so document order and
    // expected order differ.
    auto config = ADConfig::createFromXml(document(
        adtest::source("gdt", adtest::placement("video", 0, "", "v0") + adtest::placement("video", 2, "", "v2") +
                                  adtest::placement("video", 1, "", "v1") + adtest::placement("video", 1, "", "v1b") +
                                  adtest::placement("banner", 1, "", "b1")) +
            adtest::source("plain", adtest::placement("plaque") + adtest::placement("msg")),
        ""));
    ASSERT_TRUE(config);
    const auto& gdt = *config->adSources.geADSource("gdt");
    std::vector<std::string> order;
    for (const auto& p : gdt.placements) order.push_back(p->ad_sid);
    // Lower numbers come first, but 0 means no priority and goes last in its type. The two
    // placements with priority 1 keep their document order.
    EXPECT_EQ((std::vector<std::string>{"v1", "v1b", "v2", "v0", "b1"}), order);
    EXPECT_TRUE(gdt.hasVideoPriority);
    EXPECT_TRUE(gdt.hasBannerPriority);
    EXPECT_FALSE(gdt.hasPlaquePriority);
    const auto& plain = *config->adSources.geADSource("plain");
    // These placements use the helper's default priority, and that raises none of the flags.
    EXPECT_FALSE(plain.hasBannerPriority || plain.hasPlaquePriority || plain.hasVideoPriority || plain.hasMsgPriority);
    // The sum is 2 because gdt is listed once in spite of its four video placements, and plain
    // once for msg.
    EXPECT_EQ(2u, config->adSources.getSourceList("video").size() + config->adSources.getSourceList("msg").size());
    // Names are matched with their case, and an unknown one gives null.
    EXPECT_EQ(nullptr, config->adSources.geADSource("GDT"));
}

TEST(AdConfig, WhichDocumentsAreConfigurations) {
    const std::string lists = "<adsources/><adpositions/>";
    std::string deep;
    // Each pass wraps the text once more, giving 200 nested elements.
    for (int i = 0; i < 200; ++i) deep = "<x>" + deep + "</x>";
    // Both lists must be present, though they may be empty. A bad scalar ends the reading: after
    // the lists nothing required is lost, but before the positions that list is not reached and
    // the text is refused.
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty text", "", false},
        {"not XML", "<root><adsources>", false},
        {"another document element", "<config>" + lists + "</config>", false},
        {"no positions", "<root><adsources/></root>", false},
        {"no sources", "<root><adpositions/></root>", false},
        {"empty lists", "<root>" + lists + "</root>", true},
        {"bad scalar after the lists", "<root>" + lists + "<VideoLimitNum>many</VideoLimitNum></root>", true},
        {"bad scalar before the positions", "<root><adsources/><VideoLimitNum></VideoLimitNum><adpositions/></root>",
         false},
        // Nested past any real configuration (the reader would recurse once per level).
        {"deep element", "<root>" + lists + deep + "</root>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid, ADConfig::createFromXml(c.text) != nullptr) << c.what;
}

TEST(AdConfig, ScalarsTheirLimitsAndABadOneEndsTheReading) {
    // The first row shows the defaults. Zero and negative intervals leave them in place, blanks
    // around a number are accepted, and of two valid VideoLimitNum values the later one, 7, wins.
    struct Case {
        const char* scalars;
        int plaque, splash, update, video, reload;
        const char* md5;
    } cases[] = {
        {"", 2, 2, 300, -1, -1, ""},
        {"<PlaqueLimitInterval>0</PlaqueLimitInterval><SplashLimitInterval>-5</SplashLimitInterval>", 2, 2, 300, -1, -1, ""},
        {"<PlaqueLimitInterval> 5 </PlaqueLimitInterval><update>600</update><md5>abc</md5>", 5, 2, 600, -1, -1, "abc"},
        {"<update>0</update><update>-1</update><md5></md5>", 2, 2, 300, -1, -1, ""},
        {"<VideoLimitNum>5</VideoLimitNum><VideoLimitNum>7</VideoLimitNum><ReloadInterval>12</ReloadInterval>", 2, 2,
         300, 7, 12, ""},
        // The bad VideoLimitNum stops the walk: the later scalars keep their defaults.
        {"<VideoLimitNum>5x</VideoLimitNum><update>600</update><PlaqueLimitInterval>9</PlaqueLimitInterval>", 2, 2,
         300, -1, -1, ""},
    };
    for (const Case& c : cases) {
        auto config = ADConfig::createFromXml(document("", "", c.scalars));
        // Even the row with "5x" must give a configuration, because the lists have been read by
        // then.
        ASSERT_TRUE(config) << c.scalars;
        EXPECT_EQ(c.plaque, config->PlaqueLimitInterval) << c.scalars;
        EXPECT_EQ(c.splash, config->SplashLimitInterval) << c.scalars;
        EXPECT_EQ(c.update, config->update) << c.scalars;
        EXPECT_EQ(c.video, config->VideoLimitNum) << c.scalars;
        EXPECT_EQ(c.reload, config->ReloadInterval) << c.scalars;
        EXPECT_EQ(c.md5, config->md5) << c.scalars;
        // None of the rows sets this limit, so it keeps its default of 0.
        EXPECT_EQ(0, config->clickLimitNum);
    }
}

TEST(AdConfig, SourcesPositionsAndTheirParameters) {
    const std::string text =
        "<root><adsources>"
        "<adsource agent=\"a\" appid=\"1\"><placement type=\"video\" code=\"c\" priority=\"x\" limitname=\"p1,p2\">"
        "<extraparam type=\"mine\" k=\"v\"/><extraparam k=\"second\"/></placement><note/></adsource>"
        "<adsource/><other agent=\"x\"/>"
        "</adsources><adsources><adsource agent=\"b\"><placement type=\"video\" limitname=\"p1, p2\"/>"
        "<placement type=\"video\" limitname=\"\"/></adsource></adsources>"
        "<adpositions><adposition name=\"video\" type=\"video\" agent=\"a,b,c\" agentpecent=\"60, 30abc\" "
        "rate=\"r\" delaydays=\" 2 \"><extraparam startLevel=\"3\"/></adposition><adposition/></adpositions></root>";
    auto config = ADConfig::createFromXml(text);
    ASSERT_TRUE(config);
    // The second adsources block adds to the first. The adsource without an agent and the element
    // with another name are left out, which leaves a and b.
    ASSERT_EQ(2u, config->adSources.size());
    const auto a = config->adSources.geADSource("a");
    ASSERT_EQ(1u, a->placements.size());
    const auto& p = *a->placements[0];
    // A priority that is not a number reads as 0 and does not cost the placement.
    EXPECT_EQ(0, p.priority);
    EXPECT_EQ("", a->appkey);
    EXPECT_EQ("video", p.type);
    const auto map = p.getValueMap();
    EXPECT_EQ("mine", map.at("type"));   // the extra parameter hides the field in the map
    // Two extra parameters use the key k, and the first one is kept.
    EXPECT_EQ("v", map.at("k"));
    EXPECT_EQ("c", map.at("code"));
    // A field missing from the document is still in the map, as an empty text, so at() does not
    // throw.
    EXPECT_EQ("", map.at("ad_sid"));

    // limitname pieces are not trimmed: " p2" does not serve "p2"; an empty one serves all.
    EXPECT_EQ(a->placements[0], a->getPlacement("video", "p2"));
    const auto b = config->adSources.geADSource("b");
    EXPECT_EQ(b->placements[0], b->getPlacement("video", "p1"));
    EXPECT_EQ(b->placements[1], b->getPlacement("video", "p2"));
    // The type has to match as well, even for a placement that serves all names.
    EXPECT_EQ(nullptr, b->getPlacement("plaque", "p1"));

    // The position without a name is dropped.
    ASSERT_EQ(1u, config->adPositions.size());
    const auto pos = config->adPositions.getAdPosition("video");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), pos->agents);
    // Percentages are read more loosely than scalars: "30abc" counts as 30. The list is not filled
    // up to the three agents.
    EXPECT_EQ((std::vector<int>{60, 30}), pos->agentPercents);
    // A rate that is not a number becomes 0, and blanks around delaydays are ignored.
    EXPECT_EQ(0, pos->rate);
    EXPECT_EQ(2, pos->delaydays);
    EXPECT_EQ("3", pos->getValue("startLevel"));
    EXPECT_EQ("", pos->getValue("endLevel"));
}

TEST(AdConfig, EqualByMd5OrElseByText) {
    const std::string a = document("", "", "<md5>m1</md5>");
    const std::string b = document("", "<adposition name=\"x\"/>", "<md5>m1</md5>");
    const std::string c = document("", "");
    const std::string d = document("", "", "<md5></md5>");
    // The md5 decides when both sides have one, so a and b are equal despite their different
    // positions. c and d have no md5 value and are compared as text, where the empty element makes
    // the difference. With an md5 on one side only they differ, in either direction.
    struct Case {
        std::string left, right;
        bool equal;
    } cases[] = {{a, a, true}, {a, b, true}, {c, c, true}, {c, d, false}, {a, c, false}, {c, a, false}};
    for (const Case& k : cases) {
        auto l = ADConfig::createFromXml(k.left), r = ADConfig::createFromXml(k.right);
        ASSERT_TRUE(l && r);
        EXPECT_EQ(k.equal, l->isConfigEqual(*r)) << k.left << " / " << k.right;
    }
}

}  // namespace
