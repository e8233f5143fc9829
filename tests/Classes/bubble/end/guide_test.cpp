// The guide shown when play starts on the guide levels.
#include "Classes/bubble/ui/LeadLayer.h"
#include "tests/Classes/bubble/end/end_fixture.h"

namespace {

using endtest::End;

// Searches only the layer's direct children by dynamic type and returns the first match. Null
// stands for "no guide shown", which the second play below expects.
LeadLayer* guideOf(GameLayer* layer) {
    for (engine::Node* child : layer->getChildren())
        if (auto* lead = dynamic_cast<LeadLayer*>(child)) return lead;
    return nullptr;
}

// The login flag is set once, before the loop, and not again: the first FBguide call shows the
// lesson and leaves the flag false, so the second play of the same level finds it cleared and adds
// no LeadLayer.
TEST_F(End, FirstLessonShowsOnLevelOneOfTheFirstLoginOnly) {
    data()->setFirstLogin(true);
    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE(play);
        installLevel(1, endtest::levelFile("short.csv"));
        GameLayer* layer = open(1);
        ASSERT_NE(layer, nullptr);
        layer->stopAllActions();
        layer->FBguide();
        LeadLayer* lead = guideOf(layer);
        if (play == 1) {
            ASSERT_NE(lead, nullptr);
            EXPECT_EQ(lead->getLeadType(), LEAD_FIRST);
            EXPECT_EQ(lead->getLocalZOrder(), 153);
            EXPECT_EQ(layer->shotQueue().front()->type(), 2) << "the front shot turns red";
        } else {
            EXPECT_EQ(lead, nullptr);
        }
        EXPECT_FALSE(data()->isFirstLogin());
    }
}

TEST_F(End, GuideLevelsShowTheirStep) {
    struct Case {
        int level;
        int step;
        bool skipTouch;
    };
    for (const Case& k : {Case{4, LEAD_GHOST, true}, Case{11, LEAD_SAVE, true}, Case{21, LEAD_BOSS, true}}) {
        SCOPED_TRACE(k.level);
        installLevel(k.level, endtest::levelFile("short.csv"));
        GameLayer* layer = open(k.level);
        ASSERT_NE(layer, nullptr);
        layer->stopAllActions();
        // Called directly on a layer whose actions were stopped. Afterwards hasGuide must be
        // false, while skipsNextTouch stays set for the next tap.
        layer->FBguide();
        LeadLayer* lead = guideOf(layer);
        ASSERT_NE(lead, nullptr);
        EXPECT_EQ(lead->getLeadType(), k.step);
        EXPECT_EQ(layer->skipsNextTouch(), k.skipTouch);
        EXPECT_FALSE(layer->hasGuide());
    }
}

}  // namespace
