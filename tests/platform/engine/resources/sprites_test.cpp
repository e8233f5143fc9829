// Sprite content sizes from files, frames and rects; re-initialising live sprites; sprite sheets;
// nine-slice sizes; frame animations.
#include <gtest/gtest.h>

#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Sprite.h"
#include "tests/support/harness.h"

namespace {

using namespace engine;

// Checks sprites, sprite frames and frame animations by their sizes, rects and current frame,
// never by drawn pixels. The fixture copies pictures and sheets into a temporary asset root under
// the names the tests use. A frame name resolves only once its sheet has been added to the frame
// cache, so tests that need one load the sheet first. Actions are started and stepped by hand at a
// sixtieth of a second, which makes the moment of each frame change exact.
std::string fixture(const std::string& name) {
    return FileUtils::getInstance()->getDataFromFile(gbtest::sourceDir() + "/tests/platform/engine/resources/fixtures/" +
                                                     name);
}

// A trimmed sprite sheet in the format-2 layout, and one in the oldest layout (format 0).
const char* kSheet = R"(<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>ball_red.png</key><dict>
      <key>frame</key><string>{{2,3},{30,18}}</string><key>offset</key><string>{1,-1}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{34,20}</string></dict>
    <key>ball_blue.png</key><dict>
      <key>frame</key><string>{{0,0},{10,12}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/><key>sourceSize</key><string>{10,12}</string></dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet_tex.png</string></dict>
</dict></plist>)";

// Here each number has its own key and no texture is named. The negative originalHeight must come
// out as 14, and the second entry repeats a name from the other sheet with a 1 x 1 size to show
// which of the two is kept.
const char* kOldSheet = R"(<plist><dict><key>frames</key><dict>
    <key>old.png</key><dict><key>x</key><integer>1</integer><key>y</key><integer>2</integer>
      <key>width</key><integer>20</integer><key>height</key><integer>10</integer>
      <key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>
      <key>originalWidth</key><integer>24</integer><key>originalHeight</key><integer>-14</integer></dict>
    <key>ball_red.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>
      <key>width</key><integer>1</integer><key>height</key><integer>1</integer></dict>
  </dict></dict></plist>)";

// Every test gets its own folder with the same set of files, so names can be reused freely between
// tests.
class SpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.write("pic.png", fixture("w37h21.png"));
        assets.write("photo.jpg", fixture("w45h30.jpg"));
        // This file exists but cannot be decoded, a different failure from a missing file.
        assets.write("bad.png", "not a picture");
        assets.write("ui/sheet.plist", kSheet);
        // The sheet names just "sheet_tex.png"; the texture is looked up beside the plist, which
        // makes its key "ui/sheet_tex.png".
        assets.write("ui/sheet_tex.png", fixture("w37h21.png"));
        assets.write("old.plist", kOldSheet);
        // The old sheet names no texture, so a picture of the plist's own name is expected next to
        // it. The bytes are a JPEG despite the extension.
        assets.write("old.png", fixture("w45h30.jpg"));
        FileUtils::getInstance()->setAssetRoot(assets.path());
    }
    // Objects left in the pool by a test are let go here and do not reach into the next one.
    void TearDown() override { AutoreleasePool::getInstance()->drain(); }
    gbtest::TempDir assets;
};

TEST_F(SpritesTest, ContentSizesFollowFileFrameAndRect) {
    // Must come before the table, whose rows already create sprites by frame name.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));
    struct Case {
        const char* what;
        Sprite* sprite;
        Size size;
    };
    // The trimmed frame holds 30 x 18 pixels of a 34 x 20 picture and reports the full size, so
    // layouts do not shift when a picture is trimmed. The rotated one reports 10 x 12, with the
    // sides not swapped.
    const std::vector<Case> table = {
        {"png file", Sprite::create("pic.png"), Size(37, 21)},
        {"jpeg file", Sprite::create("photo.jpg"), Size(45, 30)},
        {"file with rect", Sprite::create("pic.png", Rect(1, 1, 5, 6)), Size(5, 6)},
        {"trimmed frame: the untrimmed size", Sprite::createWithSpriteFrameName("ball_red.png"), Size(34, 20)},
        {"rotated frame", Sprite::createWithSpriteFrameName("ball_blue.png"), Size(10, 12)},
        {"texture", Sprite::createWithTexture(TextureCache::getInstance()->addImage("photo.jpg")), Size(45, 30)},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(c.sprite->getContentSize(), c.size);
    }
    // Picked by position: rows 3 and 4 are the trimmed and the rotated frame, so a row added above
    // them shifts these indices.
    Sprite* red = table[3].sprite;
    // The texture rect is the trimmed part alone, unlike the content size.
    EXPECT_EQ(red->getTextureRect().size, Size(30, 18));
    EXPECT_EQ(red->getTexture(), TextureCache::getInstance()->getTextureForKey("ui/sheet_tex.png"));
    EXPECT_TRUE(table[4].sprite->isTextureRectRotated());
}

// Creation reports failure by null and loading a sheet by false, so callers have to test the
// result before using it.
TEST_F(SpritesTest, MissingOrUndecodableGivesNull) {
    EXPECT_EQ(Sprite::create("splash.png"), nullptr);
    EXPECT_EQ(Sprite::create("bad.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(NineSliceSprite::create("missing.png"), nullptr);
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("missing.plist"));
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("nope.png"), nullptr);
}

// Initialising again changes the look, the content size and the anchor. Transform, colour, tag,
// name, children and running actions belong to the node and stay.
TEST_F(SpritesTest, ReinitialisingKeepsNodeStateAndResetsTheAnchor) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
    Sprite* s = Sprite::create("pic.png");
    ASSERT_NE(s, nullptr);
    Node* child = Node::create();
    s->addChild(child);
    s->setPosition(10, 20);
    s->setScale(2, -1);
    s->setRotation(30);
    s->setOpacity(100);
    s->setColor(Color3B::YELLOW);
    s->setTag(7);
    s->setName("bubble");
    // Moved off the middle so that the reset to (0.5, 0.5) can be seen.
    s->setAnchorPoint(Vec2(0, 1));
    // Repeats without end, so the count of 1 after the change can only mean that the action was
    // left running.
    s->runAction(RepeatForever::create(RotateBy::create(1, 90)));

    ASSERT_TRUE(s->initWithSpriteFrameName("ball_red.png"));
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(s->getContentSize(), Size(34, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getPosition(), Vec2(10, 20));
    EXPECT_EQ(s->getScaleY(), -1);
    EXPECT_EQ(s->getRotation(), 30);
    EXPECT_EQ(s->getOpacity(), 100);
    EXPECT_EQ(s->getColor(), Color3B::YELLOW);
    EXPECT_EQ(s->getTag(), 7);
    EXPECT_EQ(s->getName(), "bubble");
    EXPECT_EQ(s->getChildrenCount(), 1u);

    ASSERT_TRUE(s->initWithFile("photo.jpg"));
    EXPECT_EQ(s->getContentSize(), Size(45, 30));
    EXPECT_FALSE(s->initWithFile("missing.png"));   // a failed re-init leaves the look as it was
    EXPECT_EQ(s->getContentSize(), Size(45, 30));
}

TEST_F(SpritesTest, TextureRectAndFrameSetters) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
    Sprite* s = Sprite::create("pic.png");
    ASSERT_NE(s, nullptr);
    // A rect unlike either whole picture, 37 x 21 or 45 x 30, so that keeping it and resetting it
    // can be told apart below.
    s->setTextureRect(Rect(0, 0, 8, 9));
    EXPECT_EQ(s->getContentSize(), Size(8, 9));
    // A texture object keeps the rect and size; a file resets them to the whole image.
    s->setTexture(TextureCache::getInstance()->addImage("photo.jpg"));
    EXPECT_EQ(s->getContentSize(), Size(8, 9));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 8, 9));
    s->setTexture("photo.jpg");
    EXPECT_EQ(s->getContentSize(), Size(45, 30));
    // The cast selects the texture overload, since setTexture also takes a file name. A null
    // texture is accepted here.
    s->setTexture(static_cast<Texture*>(nullptr));
    EXPECT_EQ(s->getTexture(), nullptr);

    s->setSpriteFrame("ball_red.png");
    EXPECT_EQ(s->getContentSize(), Size(34, 20));
    EXPECT_EQ(s->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("ball_red.png"));
    // An unknown name leaves the sprite as it was, and the description below still names the last
    // good frame.
    s->setSpriteFrame("unknown.png");
    EXPECT_EQ(s->getContentSize(), Size(34, 20));
    std::string d;
    s->describe(d);
    EXPECT_EQ(d, "file=frame:ball_red.png");
}

TEST_F(SpritesTest, FrameCacheKeepsTheFirstFrameOfAName) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The order of the two loads matters: both sheets define "ball_red.png", and the first to
    // arrive wins.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("old.plist"));   // texture: the plist's name with .png
    // The second sheet loads successfully but does not replace the known name, which would have
    // made this 1 x 1.
    EXPECT_EQ(cache->getSpriteFrameByName("ball_red.png")->getOriginalSize(), Size(34, 20));
    SpriteFrame* old = cache->getSpriteFrameByName("old.png");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->getRect(), Rect(1, 2, 20, 10));
    // The sheet says 24 and -14; the sign of the height is dropped.
    EXPECT_EQ(old->getOriginalSize(), Size(24, 14));
    EXPECT_EQ(old->getTexture(), TextureCache::getInstance()->getTextureForKey("old.png"));

    // Frames made by code: five 50 x 60 cuts of one picture.
    for (int i = 0; i < 5; ++i) {
        // The cuts start at x 0, 50, 100, 150 and 200 although the picture is only 37 x 21. A
        // frame keeps the rect it was given and does not clip it to the texture.
        SpriteFrame* f = SpriteFrame::create("pic.png", Rect(50.0f * i, 0, 50, 60));
        cache->addSpriteFrame(f, "skill4_" + std::to_string(i) + ".png");
    }
    // The name is taken, so this 1 x 1 frame is ignored and the 50 x 60 one stays.
    cache->addSpriteFrame(SpriteFrame::create("pic.png", Rect(0, 0, 1, 1)), "skill4_0.png");
    // Emptying the pool leaves the frames with the cache's own references alone, so the lookups
    // below also show that the cache holds on to them.
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(cache->getSpriteFrameByName("skill4_0.png")->getRect().size, Size(50, 60));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("skill4_3.png")->getContentSize(), Size(50, 60));
    cache->removeSpriteFrameByName("skill4_3.png");
    EXPECT_EQ(cache->getSpriteFrameByName("skill4_3.png"), nullptr);
}

// Preferred size and content size are one value seen from two sides: setting either changes the
// other.
TEST_F(SpritesTest, NineSliceContentSizeIsThePreferredSize) {
    NineSliceSprite* n = NineSliceSprite::create("pic.png");
    ASSERT_NE(n, nullptr);
    // Until a size is set, it is that of the whole picture.
    EXPECT_EQ(n->getContentSize(), Size(37, 21));
    n->setPreferredSize(Size(250, 60));
    EXPECT_EQ(n->getContentSize(), Size(250, 60));
    n->setContentSize(Size(640, 900));
    EXPECT_EQ(n->getPreferredSize(), Size(640, 900));
    // With a rect, the starting size is the rect's 20 x 20. The insets are given relative to the
    // rect and leave 5 on each side.
    NineSliceSprite* capped = NineSliceSprite::create("pic.png", Rect(0, 0, 20, 20), Rect(5, 5, 10, 10));
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->getContentSize(), Size(20, 20));
    EXPECT_EQ(capped->getCapInsets(), Rect(5, 5, 10, 10));
}

TEST_F(SpritesTest, AnimateShowsFrameIAtIDelaysAndRestoresTheOriginal) {
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::create("pic.png", Rect(10.0f * i, 0, 10, 10)));
    // Three frames of 0.15 s make 0.45 s for one pass. The animation reports that, and the action
    // made from it reports both loops, 0.9 s.
    Animation* anim = Animation::createWithSpriteFrames(frames, 0.15f, 2);
    anim->setRestoreOriginalFrame(true);
    AnimationCache::getInstance()->addAnimation(anim, "BallDie");
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("BallDie"), anim);
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("UI_KBMS"), nullptr);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.45f);
    EXPECT_EQ(anim->getFrames().at(0), frames[0]);

    Sprite* s = Sprite::create("photo.jpg");
    ASSERT_NE(s, nullptr);
    Animate* animate = Animate::create(anim);
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.9f);
    // The action is driven by hand and not by a node, so the test holds its own reference until
    // the release below.
    animate->retain();
    animate->startWithTarget(s);
    // At 60 frames a second, 0.15 s is 9 frames: frame i from frame 9·i on, across both loops.
    std::vector<int> shown;
    int frame = 0;
    while (!animate->isDone()) {
        animate->step(1.0f / 60);
        ++frame;
        // Samples the step before each change and the step of the change: steps 8 and 9 give 0 and
        // 1, 17 and 18 give 1 and 2, 26 and 27 give 2 and 0 as the second loop begins. The last
        // step, 54, still gives 2 and does not wrap to 0.
        if (frame % 9 == 0 || frame % 9 == 8) shown.push_back(animate->getCurrentFrameIndex());
        if (frame == 1) {
            // The first frame shows from the first step on, not after the first delay.
            EXPECT_TRUE(s->isFrameDisplayed(frames[0]));
        }
        // Ends the loop with a failure if the action never reports that it is done. The expected
        // count is 0.9 × 60 = 54.
        ASSERT_LT(frame, 100);
    }
    EXPECT_EQ(frame, 54);
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(s->getContentSize(), Size(45, 30));   // the original picture is back
    // The size check above comes before this call, so it is finishing, not stopping, that restored
    // the picture.
    animate->stop();
    animate->release();
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

// Inside a sequence the action is not stepped itself, so it has to work out its frame from the
// progress it is handed.
TEST_F(SpritesTest, AnimateInsideASequenceAdvancesItsFramesToo) {
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::create("pic.png", Rect(10.0f * i, 0, 10, 10)));
    Animate* animate = Animate::create(Animation::createWithSpriteFrames(frames, 0.15f));
    Sprite* s = Sprite::create("photo.jpg");
    // The delay takes 6 steps and the animation 27, so the whole runs 0.55 s or 33 steps. The call
    // at the end takes no time.
    auto* seq = Sequence::create({DelayTime::create(0.1f), animate, CallFunc::create([] {})});
    seq->retain();
    seq->startWithTarget(s);
    // The sequence hands its children t, not steps: frame i still shows from 0.1 + i × 0.15 s on.
    std::vector<int> shown;
    for (int frame = 1; frame <= 33; ++frame) {
        seq->step(1.0f / 60);
        // The second frame is due at 0.25 s, step 15, and the third at 0.4 s, step 24. Step 14
        // shows that the change does not come early, and step 7 is the first one after the delay.
        if (frame == 7 || frame == 14 || frame == 15 || frame == 24) shown.push_back(animate->getCurrentFrameIndex());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2}));
    seq->release();
}

}  // namespace
