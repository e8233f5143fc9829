// The bubble node on the sample bubble pictures and armatures: construction by kind, shot flight
// in sub-steps with its walls, top and bottom, looks and transformations, and deaths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/android/log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/effects/Armature.h"
#include "platform/random.h"
#include "tests/Classes/bubble/bubble_fixture.h"

namespace {

using engine::Armature;
using engine::Node;
using engine::Vec2;

constexpr float W = 720, H = 1280;
// Eleven cells span the screen, so a cell is 720 / 11 = 65.45 wide. kHalf, 32.73, is half of that
// and serves as the bubble's radius in the wall, top and bottom checks.
constexpr float kCell = W / 11;
constexpr float kHalf = W / 22;

// Every test gets a running scene with an empty parent node under it. Bubbles are children of that
// parent, and their death armatures and pop sprites appear beside them there, which is why tests
// count the parent's children. The base class is itself named Bubble and hides the game's class in
// here, so the game's class has to be written ::Bubble.
class BubbleNode : public bubbletest::Bubble {
protected:
    void SetUp() override {
        bubbletest::Bubble::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(gbtest::sourceDir() + "/assets/bubo/");
        // What the loading screen preloads: the bubble atlas and the pop animation.
        auto* frames = engine::SpriteFrameCache::getInstance();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on half-loaded
        // atlases. The atlas with the BallDie frames must be in the cache before the lookups by
        // name below.
        ASSERT_TRUE(frames->addSpriteFramesWithFile("Atlases/GameBubble.plist"));
        ASSERT_TRUE(frames->addSpriteFramesWithFile("Atlases/BallDie.plist"));
        std::vector<engine::SpriteFrame*> pop;
        for (int i = 0; i < 5; ++i)
            pop.push_back(frames->getSpriteFrameByName("BallDie_" + std::to_string(i) + ".png"));
        // The pop is found by this name in the animation cache; the test for missing looks removes
        // it under the same name.
        engine::AnimationCache::getInstance()->addAnimation(engine::Animation::createWithSpriteFrames(pop, 0.1f),
                                                            "BallDie");
        // Random colours are drawn modulo this count, so a scripted draw of 13 gives colour 13 % 5
        // = 3. Changing the count changes the expected types in the tests that script draws.
        BubbleDataManager::getInstance()->setColourCount(5);
        BubbleDataManager::getInstance()->setbubbleposPY(1);
        scene = gbtest::enterScene(engine::Scene::create());
        parent = Node::create();
        scene->addChild(parent);
    }
    void TearDown() override {
        // The script lives outside the fixture, so draws left over from one test must be dropped
        // here.
        platform::testing::clearRandomScript();
        bubbletest::Bubble::TearDown();
    }

    ::Bubble* make(int type, int attribute = 0, int column = 3, int row = 2) {
        ::Bubble* b = ::Bubble::create(Ball_Data(type, attribute, column, row));
        // The parent's reference is what keeps the bubble once the autorelease pool has let go. A
        // test that still reads a bubble after frames in which it may leave its parent has to
        // retain it first and release it afterwards.
        parent->addChild(b);
        return b;
    }
    // A loaded shot at a screen point, flying with its per-frame update.
    ::Bubble* shot(int type, const Vec2& at) {
        ::Bubble* b = make(type);
        // This flag is what makes a plain bubble turn at the top limit; a test that wants it to
        // fly past clears the flag again.
        b->setIsShot(true);
        b->setPosition(at);
        b->setScale(b->baseScale());
        // Flight advances in the node's update, so without this the bubble would stay put however
        // many frames run.
        b->scheduleUpdate();
        return b;
    }
    // Looks up by node name. A missing child gives null, because a dynamic_cast of null is null,
    // so tests can check for absence with the same call.
    static Armature* armature(Node* n, const std::string& name) {
        return dynamic_cast<Armature*>(n->getChildByName(name));
    }
    // Matches the armature's own name, not the node's, and returns all matches. That lets a test
    // tell one death effect from a doubled one.
    static std::vector<Armature*> armatures(Node* n, const std::string& armatureName) {
        std::vector<Armature*> out;
        for (Node* c : n->getChildren())
            if (auto* a = dynamic_cast<Armature*>(c); a && a->getArmatureName() == armatureName) out.push_back(a);
        return out;
    }
    // Sprites under n whose picture name starts with source.
    static int sprites(Node* n, const std::string& source) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test:
        // "frame:BallDie_" counts whichever frame of the pop is showing.
        int count = 0;
        for (Node* c : n->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getSourceName().rfind(source, 0) == 0) ++count;
        return count;
    }

    // Plain pointers without a reference of their own: the scene holds the parent as its child.
    engine::Scene* scene = nullptr;
    Node* parent = nullptr;
};

TEST_F(BubbleNode, SubStepsFollowTheScreenWidthInMixedPrecision) {
    // The count is also the distance of one frame: each sub-step moves the bubble by its speed
    // vector, so a unit speed covers 41 units per frame for a plain shot and 30 for a fireball.
    EXPECT_EQ(::Bubble::stepCountFor(720, 0), 41);
    EXPECT_EQ(::Bubble::stepCountFor(720, 7), 30);
    EXPECT_EQ(make(2)->stepCount(), 41);
    EXPECT_EQ(make(7)->stepCount(), 30);
    // Two lives are what let a fireball survive its first wall and end at the second.
    EXPECT_EQ(make(7)->life(), 2);
}

TEST_F(BubbleNode, PictureScaleAndLooksByKind) {
    const struct {
        int type, attribute;
        std::string source;
        float width;   // of the picture; plain colours leave out their two-pixel rim
        bool visible;
        const char* look;
    } cases[] = {
        {0, 0, "UI_Layout/UI/bubble/win_blue.png", 68 - 2, true, nullptr},
        {4, 0, "UI_Layout/UI/bubble/win_violet.png", 68 - 2, true, nullptr},
        {54, 0, "frame:blackHole01.png", 70, true, "heidong"},
        {7, 0, "frame:02_bubbleBrightness.png", 66, true, "FireBall"},
        {62, 0, "frame:Balllighting.png", 66, true, "binduqiu"},
        {8, 0, "frame:Magic_ball.png", 66, true, "MFQ_FX_Effect"},
        {50, 0, "frame:02_bubbleBrightness.png", 66, false, nullptr},
        {53, 0, "frame:02_bubbleBrightness.png", 66, false, nullptr},
    };
    // The scale fits the picture to a cell: 65.45 / 66 = 0.992 for most rows and 65.45 / 70 =
    // 0.935 for type 54. Types 7, 50 and 53 share one picture, and 50 and 53 differ from it by
    // being invisible.
    for (const auto& c : cases) {
        ::Bubble* b = make(c.type, c.attribute);
        EXPECT_EQ(b->getSourceName(), c.source) << c.type;
        EXPECT_FLOAT_EQ(b->baseScale(), kCell / c.width) << c.type;
        EXPECT_FLOAT_EQ(b->getScaleX(), kCell / c.width) << c.type;
        EXPECT_EQ(b->isVisible(), c.visible) << c.type;
        // A null look means that nothing is checked for the row, not that the bubble must have no
        // armature.
        if (c.look) {
            EXPECT_NE(armature(b, c.look), nullptr) << c.type << " " << c.look;
        }
        EXPECT_EQ(b->getLocalZOrder(), 1);
        // make() puts the bubble at column 3, row 2. The comparison is exact, so creation has to
        // give the same coordinates as this conversion.
        const Vec2 at = Algorithm::Enter_pos_Back_pos(Vec2(3, 2));
        EXPECT_EQ(b->getPosition().x, at.x);
        EXPECT_EQ(b->getPosition().y, at.y);
    }
}

TEST_F(BubbleNode, CloudBatAndColourChangingCellsDrawAPlainColour) {
    const struct {
        int type, attribute;
        int draw;   // scripted draw, taken modulo the colour count 5
        int wantType, wantAttribute;
    } cases[] = {{56, 0, 7, 2, 1}, {1, 2, 13, 3, 2}, {3, 4, 4, 4, 4}};
    for (const auto& c : cases) {
        // The colour is drawn during creation, so the script must be in place before make(). The
        // draws give 7 % 5 = 2, 13 % 5 = 3 and 4 % 5 = 4, and the type passed in is replaced by
        // the result.
        platform::testing::scriptRandom({c.draw});
        ::Bubble* b = make(c.type, c.attribute);
        EXPECT_EQ(b->type(), c.wantType) << c.type;
        EXPECT_EQ(b->attribute(), c.wantAttribute) << c.type;
        // An empty script shows that creation used up its draw; a kind that stopped drawing would
        // leave the value behind for the next bubble.
        EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0) << c.type;
        if (c.type == 56) {
            auto* cloud = dynamic_cast<engine::Sprite*>(b->getChildByName("yun"));
            ASSERT_NE(cloud, nullptr);
            EXPECT_EQ(cloud->getSourceName(), "frame:bubbleCloud.png");
            EXPECT_FLOAT_EQ(cloud->getScale(), 0.8f);
            EXPECT_FLOAT_EQ(cloud->getPositionX(), kCell / 2);
            EXPECT_EQ(cloud->getLocalZOrder(), 1);
            ASSERT_EQ(cloud->getChildrenCount(), 1u);
            EXPECT_EQ(sprites(cloud, "frame:bubbleCloudRotating.png"), 1);
            EXPECT_EQ(b->getSourceName(), "UI_Layout/UI/bubble/win_red.png");
        }
        if (c.attribute == 2) {
            EXPECT_NE(armature(b, "Dragon"), nullptr);
        }
        // The bubble's own picture is this yellow frame whatever its colour: the StepDiscolor test
        // finds the same one on type 2. It is shown at scale 1, not fitted to the cell.
        if (c.attribute == 4) {
            EXPECT_EQ(b->getSourceName(), "frame:yellow_haima_end_0.png");
            EXPECT_FLOAT_EQ(b->getScaleX(), 1);
        }
    }
}

// A fireball bounces once; it dies at the second wall or at the top, whichever it reaches first.
TEST_F(BubbleNode, FireballBouncesOnceAndDiesAtTheSecondWallOrTheTop) {
    // The limit is 0.90625 * 1280 = 1160, less half a cell, 1127.27. The checks below also take
    // half a cell off the contact point, so the shot ends when its centre reaches 1160.
    const float top = static_cast<float>(0.90625 * H - kHalf);
    const struct {
        Vec2 dir;
        bool diesAtWall;
    } cases[] = {{Vec2(-0.9f, 0.4359f), true}, {Vec2(-0.6f, 0.8f), false}};
    // Both shots start at x 360 and meet the left wall first. At slope (-0.9, 0.4359) the way to
    // the right wall takes about 364 + 727 sub-steps and ends near y 895, below the limit of 1160.
    // At (-0.6, 0.8) the top comes after 925 sub-steps, before the 1636 needed for the second
    // wall.
    for (const auto& c : cases) {
        ::Bubble* b = shot(7, Vec2(360, 420));
        // The bubble leaves its parent when it dies, and its life, speed and contact point are
        // read after that.
        b->retain();
        b->shoot(c.dir);
        int bounces = 0;
        float lastSpeed = b->speed().x;
        for (int f = 0; f < 120 && b->getParent(); ++f) {
            gbtest::frames(1);
            // A contact shows as a change of the horizontal speed between two frames. Two flips
            // inside one frame would go unseen, but crossing the screen takes more than 20 frames
            // here.
            if (b->speed().x != lastSpeed) ++bounces, lastSpeed = b->speed().x;
        }
        EXPECT_EQ(b->getParent(), nullptr);
        EXPECT_EQ(b->life(), 0);
        EXPECT_FALSE(b->isMoving());
        if (c.diesAtWall) {
            EXPECT_EQ(bounces, 2);   // the second contact flips the speed and ends the shot
            EXPECT_GE(b->contactPos().x + kHalf, W);
        } else {
            EXPECT_EQ(bounces, 1);
            // Sub-steps are at most one unit long, so the contact is caught less than one unit
            // past the limit, however far a whole frame goes.
            EXPECT_GE(b->contactPos().y - kHalf, top);
            EXPECT_LT(b->contactPos().y - kHalf, top + 1);
        }
        const auto deaths = armatures(parent, "huoyanqiu_baozha_");
        ASSERT_EQ(deaths.size(), 1u);
        // The death effect sits at the contact point, not where a full frame of flight would have
        // carried the bubble.
        EXPECT_EQ(deaths[0]->getPosition().x, b->contactPos().x);
        b->release();
        gbtest::seconds(1);   // the death armature removes itself at the end of its movement
        EXPECT_TRUE(armatures(parent, "huoyanqiu_baozha_").empty());
    }
}

TEST_F(BubbleNode, UnstoppedPlainShotTurnsAtTheTopAndDiesAtTheBottomLimit) {
    const float top = static_cast<float>(0.90625 * H - kHalf);
    ::Bubble* b = shot(1, Vec2(360, 420));
    b->retain();
    b->shoot(Vec2(0, 1));
    bool turned = false;
    float turnedAt = 0;
    // The loop watches the movement and not the parent, because a plain bubble stays on its parent
    // for a short while after the shot ends, until its pop is done.
    for (int f = 0; f < 120 && b->isMoving(); ++f) {
        gbtest::frames(1);
        // Keeps the contact point of the first frame with downward speed. That point must still be
        // the one at the limit, although the bubble may already have flown on downwards within the
        // same frame.
        if (b->speed().y < 0 && !turned) turned = true, turnedAt = b->contactPos().y;
    }
    EXPECT_TRUE(turned);
    EXPECT_GE(turnedAt - kHalf, top);
    EXPECT_LT(turnedAt - kHalf, top + 1);
    EXPECT_EQ(b->life(), 0);
    // The bottom limit is 0.1875 * 1280 = 240 for the lower edge, so the centre stops at about
    // 272.7.
    EXPECT_LE(b->contactPos().y - kHalf, 0.1875f * H);
    EXPECT_GT(b->contactPos().y - kHalf, 0.1875f * H - 1);
    gbtest::seconds(0.3);   // the plain pop
    EXPECT_EQ(b->getParent(), nullptr);
    // The pop sprite belongs to the parent and goes on playing after the bubble has left.
    EXPECT_EQ(sprites(parent, "frame:BallDie_"), 1);
    b->release();
}

TEST_F(BubbleNode, ShotWithoutStopFlagPassesTheTopAndAWallContactFlipsOnlyX) {
    // Not made for the launcher: no turn at the top limit.
    ::Bubble* b = shot(2, Vec2(360, 1100));
    // Undoes what shot() has set. Three frames of 41 units lift the bubble from 1100 to 1223, so
    // its lower edge, near 1190, is past the limit of 1160 while the speed still points up.
    b->setIsShot(false);
    b->shoot(Vec2(0, 1));
    gbtest::frames(3);
    EXPECT_GT(b->getPositionY() - kHalf, 0.90625f * H);
    EXPECT_GT(b->speed().y, 0);

    ::Bubble* w = shot(2, Vec2(kHalf + 5, 500));
    // The bubble starts 5 units from touching the left wall and moves 0.6 sideways per sub-step,
    // so the contact falls on about the ninth of the frame's 41 sub-steps.
    w->shoot(Vec2(-0.6f, 0.8f));
    gbtest::frames(1);
    EXPECT_FLOAT_EQ(w->speed().x, 0.6f);
    EXPECT_FLOAT_EQ(w->speed().y, 0.8f);
    // For a plain shot a wall contact costs no life.
    EXPECT_EQ(w->life(), 1);
}

TEST_F(BubbleNode, DownwardShootLeavesUpwards) {
    ::Bubble* b = shot(3, Vec2(360, 420));
    // A direction pointing down is negated as a whole, not just in y: (0.6, -0.8) leaves as (-0.6,
    // 0.8), along the same line.
    b->shoot(Vec2(0.6f, -0.8f));
    EXPECT_FLOAT_EQ(b->speed().x, -0.6f);
    EXPECT_FLOAT_EQ(b->speed().y, 0.8f);
    gbtest::frames(1);
    // One frame is 41 sub-steps: 420 + 32.8 = 452.8 up and 360 - 24.6 = 335.4 across. The
    // tolerance leaves room for the rounding of that many float additions.
    EXPECT_NEAR(b->getPositionY(), 420 + 41 * 0.8f, 1e-2);
    EXPECT_NEAR(b->getPositionX(), 360 - 41 * 0.6f, 1e-2);
    // The contact point does not follow the flight: after a frame without a contact it still has
    // the launch x.
    EXPECT_EQ(b->contactPos().x, 360);
}

TEST_F(BubbleNode, JustSetPosLeavesThePositionUnlessAnimated) {
    ::Bubble* b = make(0);
    b->setPosition(10, 10);
    // The cell changes at once in both forms, and the target point is returned. Without the
    // animation the node stays where it is, so a caller has to place it itself.
    const Vec2 at = b->just_setPos(Vec2(5, 4), false);
    EXPECT_EQ(b->get_m_pos().x, 5);
    EXPECT_EQ(b->getPosition().x, 10);
    EXPECT_EQ(at.x, Algorithm::Enter_pos_Back_pos(Vec2(5, 4)).x);
    b->just_setPos(Vec2(5, 4), true);
    gbtest::seconds(0.3);
    EXPECT_FLOAT_EQ(b->getPosition().x, at.x);
    EXPECT_FLOAT_EQ(b->getPosition().y, at.y);
}

TEST_F(BubbleNode, LavaChangeShowsTheLavaPictureAfterTheMovementEvent) {
    ::Bubble* b = make(2);
    // The type's final picture comes late: first a transition picture lies under the armature, and
    // the end of the armature's movement swaps in the lava picture and removes the armature.
    b->change_type(5);
    Armature* change = armature(b, "Ball_HBQ");
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->getAnimation()->getCurrentMovementID(), "bianhua");   // the second movement
    EXPECT_EQ(b->getSourceName(), "frame:14_lavaBubbleDown.png");
    EXPECT_FLOAT_EQ(b->getScaleX(), 1);
    // 0.45 s is 27 frames, still inside the 30-frame movement; the 4 frames after it make 31, just
    // past its end.
    gbtest::seconds(0.45);   // 30 frames at 60 fps
    EXPECT_EQ(b->getSourceName(), "frame:14_lavaBubbleDown.png");
    gbtest::frames(4);
    EXPECT_EQ(b->getSourceName(), "frame:RYQ_1.png");
    EXPECT_EQ(b->getChildByName("Ball_HBQ"), nullptr);
    EXPECT_FLOAT_EQ(b->getScaleX(), 1);
    EXPECT_EQ(b->type(), 5);
}

TEST_F(BubbleNode, MonsterAndBatHitsPlayTheirMovementThenTheirIdle) {
    const struct {
        int hits;
        const char* hit;
        const char* after;
    } cases[] = {{1, "diyiqiu_shouji", "diyiqiu_shouji_daiji"},
                 {2, "dierqiu_shouji", "dierqiu_shouji_daiji"},
                 {3, "disanqiu_shouji", "daiji"}};
    for (const auto& c : cases) {
        ::Bubble* b = make(57);
        // The same armature is read before and after the hit, so the change to the idle has to
        // happen on it and not on a replacement.
        Armature* monster = armature(b, "sanyanguai");
        ASSERT_NE(monster, nullptr);
        // The number of hits selects the movement. After hits 1 and 2 the monster rests in an idle
        // of its own for that stage; after the third it is back in the plain "daiji".
        b->setThreeEyeHits(c.hits);
        b->Three_eye_effect();
        EXPECT_EQ(monster->getAnimation()->getCurrentMovementID(), c.hit);
        gbtest::seconds(0.5);
        EXPECT_EQ(monster->getAnimation()->getCurrentMovementID(), c.after) << c.hits;
    }

    // Attribute 2 draws a colour at creation, so one draw is scripted to keep it fixed.
    platform::testing::scriptRandom({0});
    ::Bubble* rider = make(2, 2);
    Armature* bat = armature(rider, "Dragon");
    ASSERT_NE(bat, nullptr);
    rider->hit_by_shoot();
    EXPECT_EQ(bat->getAnimation()->getCurrentMovementID(), "shouji");
    gbtest::seconds(0.4);
    EXPECT_EQ(bat->getAnimation()->getCurrentMovementID(), "daiji");
}

TEST_F(BubbleNode, ClearingLooksKeepsTheRingTheLightningAndTheLight) {
    ::Bubble* ring = make(61);
    ::Bubble* lightning = make(52);
    ::Bubble* gear = make(63);
    ::Bubble* fire = make(7);
    ::Bubble* magic = make(8);
    const size_t ringChildren = ring->getChildrenCount();
    EXPECT_EQ(ringChildren, 4u);   // the effect sprite, the turning ring, its label and its armature
    ASSERT_NE(gear->getChildByName("chilun"), nullptr);
    ASSERT_NE(gear->getChildByName("chulun_waiq"), nullptr);
    lightning->magic_light();
    ASSERT_NE(lightning->getChildByName("light"), nullptr);
    // The inverse scale cancels the bubble's own, so the light is drawn at its natural size
    // whatever the bubble's picture width.
    EXPECT_FLOAT_EQ(lightning->getChildByName("light")->getScaleX(), 1 / lightning->getScaleX());
    magic->magic_light();   // a magic bubble is never lit
    EXPECT_EQ(magic->getChildByName("light"), nullptr);
    // The flag is set even though no light node was added, so the flag alone does not show that a
    // "light" child exists.
    EXPECT_TRUE(magic->magicLight());

    // Type 61 must keep all its children and type 52 its armature and light, while 63, 7 and 8
    // lose theirs. The light on type 52 goes only with the separate clear_magic_light() below.
    for (::Bubble* b : {ring, lightning, gear, fire, magic}) b->Clear_all_effect();
    EXPECT_EQ(ring->getChildrenCount(), ringChildren);
    EXPECT_NE(lightning->getChildByName("shandianqiu_daiji"), nullptr);
    EXPECT_NE(lightning->getChildByName("light"), nullptr);
    EXPECT_EQ(gear->getChildByName("chilun"), nullptr);
    EXPECT_EQ(gear->getChildByName("chulun_waiq"), nullptr);
    EXPECT_EQ(fire->getChildByName("FireBall"), nullptr);
    EXPECT_EQ(magic->getChildByName("MFQ_FX_Effect"), nullptr);
    EXPECT_FALSE(magic->magicLight());
    lightning->clear_magic_light();
    EXPECT_EQ(lightning->getChildByName("light"), nullptr);
}

TEST_F(BubbleNode, ColourChangingBubbleKeepsItsAttributeAmongPlainColours) {
    platform::testing::scriptRandom({3});
    ::Bubble* b = make(0, 4);
    ASSERT_EQ(b->type(), 3);
    // The list holds nothing but the bubble's present colour, so there is no other to change to
    // and the type stays.
    std::vector<int> same{3};
    b->StepDiscolor(same);
    EXPECT_EQ(b->type(), 3);

    // Shuffle draws for positions 1 and 2, then the first colour that differs.
    platform::testing::scriptRandom({0, 0});
    // Draw 0 for position 1 swaps it with position 0: {1, 3, 2}. Draw 0 for position 2 gives {2,
    // 3, 1}. The first entry other than 3 is 2. The shuffle works on the caller's own vector, so
    // its order is changed afterwards.
    std::vector<int> colours{3, 1, 2};
    b->StepDiscolor(colours);
    EXPECT_EQ(colours, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(b->type(), 2);
    EXPECT_EQ(b->attribute(), 4);
    EXPECT_EQ(b->getSourceName(), "frame:yellow_haima_end_0.png");
    EXPECT_FLOAT_EQ(b->getScaleX(), 1);

    // A plain change of type ends the colour changing: the attribute falls to 0 and the picture is
    // fitted to the cell again, 65.45 / 66.
    b->change_type(6);
    EXPECT_EQ(b->attribute(), 0);
    EXPECT_EQ(b->getSourceName(), "frame:08_rainbowBubble.png");
    EXPECT_FLOAT_EQ(b->getScaleX(), kCell / 66);
}

TEST_F(BubbleNode, ColourChangeShowsTheOldColourThenTheNewColourAtRest) {
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The fixture registers only the pop, so the two animations of this change are added here: the
    // end of the old colour, then the start of the new one. Each has 4 frames of 0.1 s.
    for (const char* name : {"green_haima_end", "red_haima_start"}) {
        std::vector<engine::SpriteFrame*> f;
        for (int i = 0; i < 4; ++i)
            f.push_back(frames->getSpriteFrameByName(std::string(name) + "_" + std::to_string(i) + ".png"));
        engine::AnimationCache::getInstance()->addAnimation(engine::Animation::createWithSpriteFrames(f, 0.1f), name);
    }
    platform::testing::scriptRandom({1});
    ::Bubble* b = make(0, 4);
    ASSERT_EQ(b->type(), 1);
    platform::testing::scriptRandom({0});
    std::vector<int> colours{1, 2};   // the shuffle swaps them: red comes first
    b->StepDiscolor(colours);
    // The type is the new colour at once, while the effect sprite still shows the old one. Code
    // that asks for the colour must use the type, not the picture.
    ASSERT_EQ(b->type(), 2);
    ASSERT_TRUE(b->effectSprite()->isVisible());
    gbtest::frames(1);
    EXPECT_EQ(b->effectSprite()->getSourceName(), "frame:green_haima_end_0.png");
    // 0.5 s is past the 0.4 s of the first animation, so the second must have taken over. Only the
    // prefix is compared, since the exact frame does not matter.
    gbtest::seconds(0.5);
    EXPECT_EQ(b->effectSprite()->getSourceName().rfind("frame:red_haima_start_", 0), 0u)
        << b->effectSprite()->getSourceName();
}

TEST_F(BubbleNode, BlackHoleTakesThreeHurts) {
    ::Bubble* b = make(54);
    EXPECT_EQ(b->life(), 3);
    EXPECT_EQ(armature(b, "heidong")->getAnimation()->getCurrentMovementID(), "daiji");
    b->swirl_hurt();
    EXPECT_EQ(b->life(), 2);
    Armature* hurt = armature(b, "heidong");
    ASSERT_NE(hurt, nullptr);
    EXPECT_FLOAT_EQ(hurt->getScale(), 1.2f);
    EXPECT_EQ(hurt->getAnimation()->getCurrentMovementID(), "shouji");
    // The hurt movement must not stack a second armature on the idle one, and the next hurt reuses
    // the armature found here.
    EXPECT_EQ(armatures(b, "heidong").size(), 1u);
    b->swirl_hurt();
    EXPECT_EQ(b->life(), 1);
    EXPECT_EQ(armature(b, "heidong"), hurt);
    b->swirl_hurt();
    // The fourth hurt finds life at 0 and must leave it there: 3, 2, 1, 0, 0.
    b->swirl_hurt();
    EXPECT_EQ(b->life(), 0);
}

TEST_F(BubbleNode, StaggeredPopsEndTheirScaleInTurn) {
    std::vector<::Bubble*> pops;
    for (int d = 0; d < 4; ++d) {
        ::Bubble* b = make(d % 5, 0, d, 3);
        // The delay counts steps of 0.08 s and not seconds: a delay of 2 ends the scale at 0.08 *
        // 3 = 0.24 s.
        b->setPopDelay(static_cast<float>(d));
        b->retain();
        pops.push_back(b);
    }
    // All four are plain colours with the same picture width, so one resting scale serves for each
    // of them.
    const float base = pops[1]->getScaleX();
    for (::Bubble* b : pops) b->die();
    // Scale ends at 0.08 (d + 1) s, when the bubble hides; it leaves its parent 0.02 s later.
    const int hiddenAt[] = {5, 10, 15, 20};   // first frame after 0.08, 0.16, 0.24, 0.32 s
    // 24 frames are 0.4 s, enough for the last bubble, which hides at 0.32 s and leaves its parent
    // at 0.34 s.
    for (int frame = 1; frame <= 24; ++frame) {
        gbtest::frames(1);
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(pops[d]->isVisible(), frame < hiddenAt[d]) << d << " at frame " << frame;
            if (frame == hiddenAt[d] && d > 0) {
                EXPECT_NEAR(pops[d]->getScaleX(), base * 1.3f, 1e-4) << d;
            }
        }
    }
    EXPECT_NEAR(pops[0]->getScaleX(), base, 1e-4);   // stagger 0 scales by 1
    for (::Bubble* b : pops) {
        EXPECT_EQ(b->getParent(), nullptr);
        EXPECT_EQ(b->life(), 0);
        b->release();
    }
}

TEST_F(BubbleNode, CellsThatStayAndDeathsThatFollowTheKind) {
    const struct {
        int type;
        bool burnt;
        bool stays;
        const char* armature;   // in the parent
    } cases[] = {
        {50, false, true, nullptr},         {53, false, true, nullptr},
        {58, true, false, "TYH_SJ_Effect"}, {58, false, false, "TY_SJ_Effect"},
        {2, true, false, "hyq_siwang"},     {54, false, false, "heidong_shouji"},
        {6, false, false, "CHQ_Effect"},    {62, false, false, "binduqiu"},
        {61, false, false, "BuChongQiu_ShouJi_Effect"},
    };
    for (const auto& c : cases) {
        ::Bubble* b = make(c.type);
        // The mark has to be set before die(), which chooses the death effect by it.
        if (c.burnt) b->markBurnt();
        b->retain();
        b->die();
        EXPECT_EQ(b->life(), 0) << c.type;
        // Read straight after die() with no frame in between: these kinds leave at once, while
        // types 50 and 53 keep their place in the parent although their life is 0.
        EXPECT_EQ(b->getParent() == parent, c.stays) << c.type;
        if (c.armature) {
            EXPECT_EQ(armatures(parent, c.armature).size(), 1u) << c.type << " " << c.armature;
        }
        // The burnt effect of type 58 is added to the usual one and does not replace it, so both
        // rows find TY_SJ_Effect.
        if (c.type == 58) {
            EXPECT_EQ(armatures(parent, "TY_SJ_Effect").size(), 1u);
        }
        if (c.type == 2) {
            EXPECT_EQ(sprites(parent, "frame:BallDie_"), 0);   // no plain pop
        }
        b->release();
        // One second lets the death armatures finish; any armature still in the parent after that
        // did not remove itself.
        gbtest::seconds(1);
        for (Node* n : parent->getChildren())
            if (dynamic_cast<Armature*>(n)) ADD_FAILURE() << c.type << ": armature left " << n->getName();
        // Clears what the row leaves behind, such as the cells that stay, so the next row's counts
        // start from nothing.
        parent->removeAllChildren();
    }
}

TEST_F(BubbleNode, LightningAndMagicGlowFirstThenBurstAfterTheirDelays) {
    AudioManager::GetInstance()->init();
    const struct {
        int type;
        float beforeGlow, glowing, gone;   // moments after die, in seconds
        const char* burst;
    } cases[] = {
        {52, 0.01f, 0.1f, 0.45f, "TY_SJ_Effect"},   // glow at 0.02 s, burst 0.4 s later
        {8, 0.02f, 0.05f, 0.1f, "MFQ_Effect"},      // glow at 0.04 s, burst 0.02 s later
    };
    for (const auto& c : cases) {
        // Earlier sounds are dropped for each row, so the count of one below belongs to this
        // bubble alone.
        engine::AudioEngine::getInstance()->clearCalls();
        ::Bubble* b = make(c.type);
        b->retain();
        b->die();
        EXPECT_EQ(b->life(), 0) << c.type;
        // The table gives moments since die(), so the waits are their differences. For type 52
        // they are 0.01, 0.09 and 0.35 s, which look before the glow at 0.02 s, during it, and
        // after the burst at 0.42 s.
        gbtest::seconds(c.beforeGlow);
        EXPECT_TRUE(armatures(b, "qiugaoguang").empty()) << c.type;
        gbtest::seconds(c.glowing - c.beforeGlow);
        ASSERT_EQ(armatures(b, "qiugaoguang").size(), 1u) << c.type;
        EXPECT_EQ(armatures(b, "qiugaoguang")[0]->getLocalZOrder(), 11);
        EXPECT_EQ(b->getParent(), parent) << c.type << ": still on the board while it glows";
        EXPECT_TRUE(armatures(parent, c.burst).empty()) << c.type;
        gbtest::seconds(c.gone - c.glowing);
        EXPECT_EQ(b->getParent(), nullptr) << c.type;
        const auto bursts = armatures(parent, c.burst);
        ASSERT_EQ(bursts.size(), 1u) << c.type;
        EXPECT_EQ(bursts[0]->getLocalZOrder(), 11);
        EXPECT_EQ(bursts[0]->getPosition(), b->getPosition());
        const auto lines = engine::AudioEngine::getInstance()->callLines();
        // Counts the calls instead of looking for one, so a sound played at both the glow and the
        // burst would fail.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("playEffect") != std::string::npos &&
                                           l.find("effect_29.mp3") != std::string::npos;
                                }),
                  1)
            << c.type;
        b->release();
        parent->removeAllChildren();
    }
}

TEST_F(BubbleNode, CloudGoesFirstWithItsPopThenTheBubbleDiesByKind) {
    platform::testing::scriptRandom({0});
    ::Bubble* b = make(56);
    b->retain();
    b->setPopDelay(0);
    b->die();
    // The cloud is gone within the call to die(), and its own pop takes its place as a child of
    // the bubble. The bubble itself stays until its plain pop ends.
    EXPECT_EQ(b->getChildByName("yun"), nullptr);
    ASSERT_NE(b->getChildByName("yundie_node"), nullptr);
    EXPECT_EQ(b->getChildByName("yundie_node")->getLocalZOrder(), 3);
    gbtest::seconds(0.2);
    EXPECT_EQ(b->getParent(), nullptr);
    b->release();
}

TEST_F(BubbleNode, MissingLooksAreLoggedAndSkipped) {
    std::vector<std::string> lines;
    // The hook writes to a local vector, so the previous hook must be back in place before this
    // test returns.
    auto previous =
        android::setLogHook([&](int, const std::string&, const std::string& text) { lines.push_back(text); });
    // The pictures and search paths are taken away before any bubble is made, because the looks
    // are loaded at creation.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("Magic_ball.png");
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("bubbleCloud.png");
    engine::AnimationCache::getInstance()->removeAnimation("BallDie");
    engine::FileUtils::getInstance()->setSearchPaths({});   // no armature files either

    ::Bubble* magic = make(8);
    platform::testing::scriptRandom({1});
    ::Bubble* cloud = make(56);
    ::Bubble* hole = make(54);
    android::setLogHook(previous);

    auto logged = [&](const std::string& word) {
        for (const auto& l : lines)
            if (l.find(word) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("Magic_ball.png"));
    EXPECT_TRUE(logged("bubbleCloud.png"));
    EXPECT_TRUE(logged("Atlases/MFQ_Effect.ExportJson"));
    EXPECT_TRUE(logged("Atlases/heidong.ExportJson"));
    EXPECT_EQ(magic->getChildByName("MFQ_FX_Effect"), nullptr);
    EXPECT_EQ(cloud->getChildByName("yun"), nullptr);
    // The bubble counts as clouded even when the cloud picture is missing; only the child node is
    // left out.
    EXPECT_EQ(cloud->attribute(), 1);
    EXPECT_EQ(hole->getChildByName("heidong"), nullptr);
    EXPECT_EQ(hole->life(), 3);
    // A look that failed to load must not be added as a null child, which would break any walk
    // over the children.
    for (::Bubble* b : {magic, cloud, hole})
        for (Node* c : b->getChildren()) EXPECT_NE(c, nullptr);
    EXPECT_EQ(magic->getScaleX(), 1);   // no picture: no scale from a zero width
    EXPECT_EQ(magic->baseScale(), 1);

    hole->die();   // no death armature: the bubble still leaves
    // Can be read without a retain, as no frame has run since the bubble was made and the
    // autorelease pool still holds it. The plain bubble below lives through frames and needs one.
    EXPECT_EQ(hole->getParent(), nullptr);
    ::Bubble* plain = make(0);
    plain->retain();
    plain->die();
    gbtest::seconds(0.3);
    EXPECT_EQ(plain->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 2u);   // only the magic and cloud bubbles: no pop sprite
    plain->release();
}

TEST_F(BubbleNode, ComboBurstsComeFromThePlayLayersPool) {
    GameLayer* layer = new GameLayer();
    layer->autorelease();
    scene->addChild(layer);
    // The bubbles lie on a board inside the play layer: the layer owns the pool of bursts, while a
    // playing burst is a child of the board.
    Node* board = Node::create();
    layer->addChild(board);
    auto pop = [&](int combo, int column) {
        ::Bubble* b = ::Bubble::create(Ball_Data(column % 5, 0, column, 4));
        board->addChild(b);
        // Joining a combo passes the present delay back unchanged and sets the group size, which
        // later names the burst's movement: size 4 plays "lianxiao_4".
        b->joinCombo(b->popDelay(), combo);
        b->Deley_die();
        return b->getPosition();
    };
    auto movement = [](Armature* a) { return a->getAnimation()->getCurrentMovementID(); };

    // Two bursts at once: two armatures, movement by the group size.
    const Vec2 first = pop(4, 1);
    pop(5, 2);
    // Four frames are 0.067 s and the two after them make 0.1 s, on either side of the 0.08 s
    // stagger.
    gbtest::frames(4);
    EXPECT_TRUE(layer->comboBursts().empty());   // the burst waits for the stagger (0.08 s)
    gbtest::frames(2);
    ASSERT_EQ(layer->comboBursts().size(), 2u);
    Armature* a = layer->comboBursts()[0];
    Armature* b = layer->comboBursts()[1];
    EXPECT_EQ(a->getParent(), board);
    EXPECT_EQ(b->getParent(), board);
    EXPECT_EQ(movement(a), "lianxiao_4");
    EXPECT_EQ(movement(b), "lianxiao_5");
    EXPECT_EQ(a->getPosition().x, first.x);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    gbtest::seconds(0.2);
    EXPECT_EQ(sprites(board, "frame:BallDie_"), 0);   // a combo member plays no plain pop
    EXPECT_EQ(board->getChildrenCount(), 2u);          // the bubbles are gone, the bursts play on

    // Finished bursts leave the board and stay in the pool; a later one reuses the first free.
    gbtest::seconds(0.6);
    // The pool keeps its own reference to a finished burst, so these pointers stay valid while the
    // armatures have no parent.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    // Leaves a tint on the free burst to show that reuse sets the colour back to white and does
    // not carry over the last look.
    a->setColor(engine::Color3B(10, 20, 30));
    pop(6, 3);
    gbtest::frames(6);
    ASSERT_EQ(layer->comboBursts().size(), 2u);
    EXPECT_EQ(a->getParent(), board);
    // The second free burst is not touched, and the pool still holds two: it grows only when no
    // burst is free.
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(movement(a), "lianxiao_6");
    EXPECT_EQ(a->getColor().r, 255);
    EXPECT_EQ(a->getColor().b, 255);
    gbtest::seconds(1);

    // Below four there is no burst, only the plain pop; a reused burst ends quietly.
    pop(3, 4);
    gbtest::seconds(0.2);
    EXPECT_EQ(layer->comboBursts().size(), 2u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(sprites(board, "frame:BallDie_"), 1);

    // The pool goes with the layer.
    layer->removeFromParent();
    // The frames let the autorelease pool drain before the ledger is read. A count above zero
    // would mean that something still holds a burst or a bubble.
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<Armature>(), 0u);
    EXPECT_EQ(engine::ledger::count<::Bubble>(), 0u);
}

TEST_F(BubbleNode, ComboWithoutAPlayLayerIsSkipped) {
    ::Bubble* b = make(2);
    b->joinCombo(b->popDelay(), 6);
    b->Deley_die();
    // The bubble still counts as a combo member when there is no layer to supply a burst, and that
    // is why no plain pop steps in.
    EXPECT_TRUE(b->comboDie());
    gbtest::seconds(0.3);
    EXPECT_EQ(parent->getChildrenCount(), 0u);   // gone, with neither a burst nor a plain pop
}

TEST_F(BubbleNode, TheParentHoldsTheOnlyReference) {
    // Two of the bubbles below draw a colour, in order of creation: type 56 takes 1 and the one
    // with attribute 2 takes 2.
    platform::testing::scriptRandom({1, 2});
    for (int type : {0, 7, 54, 56, 62, 63}) make(type);
    make(2, 2);
    gbtest::frames(1);   // the autorelease pool has let go
    // A count above 1 would point to a node that holds itself or is held by its own effects, and
    // it would then outlive the removal below.
    for (Node* c : parent->getChildren()) EXPECT_EQ(c->getReferenceCount(), 1u) << static_cast<::Bubble*>(c)->type();
    parent->removeAllChildren();
    EXPECT_EQ(engine::ledger::count<::Bubble>(), 0u);
    EXPECT_EQ(engine::ledger::count<Armature>(), 0u);
}

}  // namespace
