// Off-screen pictures of small scenes, checked by a few pixel probes and the box of the ink.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Texture.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ext/TableView.h"
#include "platform/engine/render/Render.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace {

using namespace engine;
using render::Frame;

constexpr std::uint32_t RED = 0xFF0000FF, GREEN = 0xFF00FF00, BLUE = 0xFFFF0000, WHITE = 0xFFFFFFFF,
                        BLACK = 0xFF000000, YELLOW = 0xFF00FFFF;

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // [x0, x1) x [y0, y1), rows from the top
    bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x0 << "," << b.x1 << ")x[" << b.y0 << "," << b.y1 << ")";
}

// Every pixel that is not the black of the cleared frame.
Box inkBox(const Frame& f) {
    Box b{f.width, f.height, 0, 0};
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.pixel(x, y) != BLACK) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
            }
    return b.x1 == 0 ? Box{} : b;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setAssetRoot(assets.path());
        gbtest::ensureView(100, 100);
    }
    void TearDown() override { AutoreleasePool::getInstance()->drain(); }

    // A PNG of the assets painted by colour(x, y) (0xAABBGGRR, y from the top).
    std::string picture(const std::string& name, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
        Frame f;
        f.width = w, f.height = h;
        f.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    f.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>(colour(x, y) >> (8 * c));
        std::string why;
        EXPECT_TRUE(render::writePng(f, assets.file(name), &why)) << why;
        return name;
    }
    std::string flat(const std::string& name, int w, int h, std::uint32_t c) {
        return picture(name, w, h, [c](int, int) { return c; });
    }
    Frame draw(Node* root, float scale = 1) {
        Frame f;
        std::string why;
        EXPECT_TRUE(render::drawTree(root, scale, &f, &why)) << why;
        return f;
    }

    gbtest::TempDir assets;
};

TEST_F(RenderTest, SmallScenes) {
    const std::string red = flat("red.png", 10, 10, RED);
    // 20 x 10: left half red, right half blue.
    const std::string halves = picture("halves.png", 20, 10, [](int x, int) { return x < 10 ? RED : BLUE; });
    // A sheet: green square, blue square; and at x 40 a frame stored turned a quarter clockwise
    // (10 wide, 20 high in the sheet: its top half is the picture's left half).
    const std::string sheet = picture("sheet.png", 50, 20, [](int x, int y) {
        if (x < 20) return GREEN;
        if (x < 40) return BLUE;
        return y < 10 ? RED : BLUE;
    });
    struct Case {
        const char* name;
        std::function<Node*()> scene;
        Box ink;
        std::vector<std::tuple<int, int, std::uint32_t>> probes;
    };
    const std::vector<Case> table = {
        {"at a position", [&] {
             auto* s = Sprite::create(red);
             s->setPosition(30, 70);
             return s;
         }, {25, 25, 35, 35}, {{30, 30, RED}}},
        {"rotated a quarter clockwise", [&] {
             auto* s = Sprite::create(halves);
             s->setPosition(50, 50);
             s->setRotation(90);
             return s;
         }, {45, 40, 55, 60}, {{50, 43, RED}, {50, 57, BLUE}}},
        {"scaled", [&] {
             auto* s = Sprite::create(red);
             s->setPosition(50, 50);
             s->setScale(2, 3);
             return s;
         }, {40, 35, 60, 65}, {{41, 36, RED}}},
        {"anchored at its corner", [&] {
             auto* s = Sprite::create(red);
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(10, 10);
             return s;
         }, {10, 80, 20, 90}, {}},
        {"inside a scaled parent", [&] {
             auto* parent = Node::create();
             parent->setPosition(50, 50);
             parent->setScale(2);
             auto* s = Sprite::create(red);
             s->setPosition(5, 5);
             parent->addChild(s);
             return parent;
         }, {50, 30, 70, 50}, {{60, 40, RED}}},
        {"a sheet frame", [&] {
             Texture* t = TextureCache::getInstance()->addImage(sheet);
             auto* s = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(t, Rect(20, 0, 20, 20)));
             s->setPosition(50, 50);
             return s;
         }, {40, 40, 60, 60}, {{41, 41, BLUE}, {58, 58, BLUE}}},
        {"a frame rotated in its sheet", [&] {
             Texture* t = TextureCache::getInstance()->addImage(sheet);
             auto* f = SpriteFrame::createWithTexture(t, Rect(40, 0, 20, 10), true, Vec2(), Size(20, 10));
             auto* s = Sprite::createWithSpriteFrame(f);
             s->setPosition(50, 50);
             return s;
         }, {40, 45, 60, 55}, {{42, 50, RED}, {57, 50, BLUE}}},
        {"a trimmed frame keeps its offset", [&] {
             Texture* t = TextureCache::getInstance()->addImage(sheet);
             // 20 x 20 of a 40 x 40 picture, 10 right of centre.
             auto* f = SpriteFrame::createWithTexture(t, Rect(0, 0, 20, 20), false, Vec2(10, 0), Size(40, 40));
             auto* s = Sprite::createWithSpriteFrame(f);
             s->setPosition(50, 50);
             return s;
         }, {50, 40, 70, 60}, {{60, 50, GREEN}}},
        {"a nine-slice picture stretched", [&] {
             // 30 x 30: a red frame 10 wide round a blue centre; corners and frame keep 10.
             const std::string framed = picture("framed.png", 30, 30, [](int x, int y) {
                 return x >= 10 && x < 20 && y >= 10 && y < 20 ? BLUE : RED;
             });
             auto* n = NineSliceSprite::create(framed, Rect(), Rect(10, 10, 10, 10));
             n->setAnchorPoint(Vec2(0, 0));
             n->setPosition(20, 30);
             n->setPreferredSize(Size(60, 40));
             return n;
         }, {20, 30, 80, 70}, {{29, 50, RED}, {30, 50, BLUE}, {69, 50, BLUE}, {70, 50, RED}, {50, 39, RED}, {50, 40, BLUE}, {50, 60, RED}}},
        {"a bar progress timer at half, from the left", [&] {
             auto* p = ProgressTimer::create(Sprite::create(flat("red20.png", 20, 20, RED)));
             p->setType(ProgressTimer::Type::BAR);
             p->setMidpoint(Vec2(0, 0.5f));
             p->setBarChangeRate(Vec2(1, 0));
             p->setPercentage(50);
             p->setPosition(50, 50);
             return p;
         }, {40, 40, 50, 60}, {}},
        {"a radial progress timer at a quarter", [&] {
             auto* p = ProgressTimer::create(Sprite::create(flat("red20.png", 20, 20, RED)));
             p->setPercentage(25);
             p->setPosition(50, 50);
             return p;
         }, {50, 40, 60, 50}, {}},
        {"a drawing node's circle", [&] {
             auto* d = DrawNode::create();
             d->drawSolidCircle(Vec2(50, 50), 20, 0, 32, Color4F(1, 0, 0, 1));
             return d;
         }, {30, 30, 70, 70}, {{50, 50, RED}, {33, 50, RED}, {34, 34, BLACK}}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Frame f = draw(c.scene());
        ASSERT_EQ(f.width, 100);
        EXPECT_EQ(inkBox(f), c.ink);
        for (auto& [x, y, colour] : c.probes) EXPECT_EQ(f.pixel(x, y), colour) << "at " << x << "," << y;
    }
}

TEST_F(RenderTest, OrderOfDrawing) {
    // A parent under its children with z >= 0 and over those with z < 0; equal z by arrival;
    // invisible subtrees are not drawn.
    auto* parent = Sprite::create(flat("yellow.png", 40, 40, YELLOW));
    parent->setAnchorPoint(Vec2(0, 0));
    auto square = [&](std::uint32_t c, float x, int z) {
        auto* s = Sprite::create(flat(std::to_string(c) + ".png", 20, 20, c));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, 0);
        parent->addChild(s, z);
        return s;
    };
    square(GREEN, 0, -1);          // under the parent: hidden
    square(RED, 10, 1);
    square(BLUE, 20, 1);           // same z, later: over red
    square(WHITE, 30, 0)->setVisible(false);
    Frame f = draw(parent);
    EXPECT_EQ(f.pixel(5, 95), YELLOW);
    EXPECT_EQ(f.pixel(15, 95), RED);
    EXPECT_EQ(f.pixel(25, 95), BLUE);
    EXPECT_EQ(f.pixel(35, 95), BLUE);
    EXPECT_EQ(f.pixel(45, 95), BLACK);   // the white square is invisible

    // Changing z re-sorts the children: green now over everything.
    parent->getChildren().at(0)->setLocalZOrder(5);
    EXPECT_EQ(draw(parent).pixel(5, 95), GREEN);
}

TEST_F(RenderTest, OpacityAndColourCascade) {
    const std::string white = flat("white.png", 100, 100, WHITE);
    auto* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    auto* child = Sprite::create(white);
    child->setPosition(50, 50);
    parent->addChild(child);
    EXPECT_EQ(draw(parent).pixel(50, 50), WHITE);   // no cascade: the child's own look
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    const std::uint32_t p = draw(parent).pixel(50, 50);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 1);
    EXPECT_EQ((p >> 8) & 0xFF, 0u);
    child->setOpacity(0);
    EXPECT_EQ(draw(parent).pixel(50, 50), BLACK);
}

TEST_F(RenderTest, Clipping) {
    const std::string white = flat("white.png", 100, 100, WHITE);
    // A stencil of the left half: drawn inside it, or outside when inverted.
    auto* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(50, 100), Color4F(1, 1, 1, 1));
    auto* clip = ClippingNode::create(stencil);
    auto* content = Sprite::create(white);
    content->setPosition(50, 50);
    clip->addChild(content);
    EXPECT_EQ(inkBox(draw(clip)), (Box{0, 0, 50, 100}));
    clip->setInverted(true);
    EXPECT_EQ(inkBox(draw(clip)), (Box{50, 0, 100, 100}));

    // With an alpha threshold, transparent texels of a sprite stencil leave the content out.
    clip->setInverted(false);
    clip->setAlphaThreshold(0.5f);
    auto* holed = Sprite::create(picture("holed.png", 100, 100, [](int x, int) { return x < 30 ? WHITE : 0u; }));
    holed->setPosition(50, 50);
    clip->setStencil(holed);
    EXPECT_EQ(inkBox(draw(clip)), (Box{0, 0, 30, 100}));
    clip->setAlphaThreshold(1);   // every covered pixel counts
    EXPECT_EQ(inkBox(draw(clip)), (Box{0, 0, 100, 100}));

    // A clipping layout cuts its children at its world rectangle (here scaled by its parent).
    auto* parent = Node::create();
    parent->setScale(2);
    auto* layout = ui::Layout::create();
    layout->setContentSize(Size(10, 10));
    layout->setPosition(Vec2(5, 5));
    layout->setClippingEnabled(true);
    auto* big = Sprite::create(white);
    layout->addChild(big);
    parent->addChild(layout);
    EXPECT_EQ(inkBox(draw(parent)), (Box{10, 70, 30, 90}));

    // An offset scroll view (a table view's base) shows its container through its view size
    // only, wherever the container has scrolled to.
    auto* rows = Sprite::create(white);   // 100 x 100, far larger than the view
    rows->setAnchorPoint(Vec2(0, 0));
    auto* view = ext::ScrollView::create(Size(30, 20), rows);
    view->setPosition(Vec2(10, 10));
    view->setContentOffset(Vec2(0, -40));
    EXPECT_EQ(inkBox(draw(view)), (Box{10, 70, 40, 90}));
}

TEST_F(RenderTest, LabelInkStaysInItsBox) {
    auto* label = Label::createWithTTF("Hello", "no-such-font.ttf", 20, Size(80, 40), TextHAlignment::CENTER,
                                       TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 255, 0, 255));
    label->setPosition(50, 50);   // box 10..90 x 30..70
    Frame f = draw(label);
    const Box ink = inkBox(f);
    ASSERT_GT(ink.x1, ink.x0);
    EXPECT_GE(ink.x0, 10);
    EXPECT_LE(ink.x1, 90);
    EXPECT_GE(ink.y0, 30);
    EXPECT_LE(ink.y1, 70);
    // Centred: about as much room left as right, and the ink is the text colour.
    EXPECT_NEAR(ink.x0 - 10, 90 - ink.x1, 3);
    bool yellow = false;
    for (int y = ink.y0; y < ink.y1; ++y)
        for (int x = ink.x0; x < ink.x1; ++x) yellow = yellow || f.pixel(x, y) == YELLOW;
    EXPECT_TRUE(yellow);
    // A second line goes below the first.
    label->setString("Hello\nHello");
    const Box two = inkBox(draw(label));
    EXPECT_GT(two.y1 - two.y0, 2 * (ink.y1 - ink.y0) - 2);
}

// A text widget sized by its own measurement holds its text on one line at any picture scale (the
// shop's "60" once drew as "6" over "0").
TEST_F(RenderTest, MeasuredTextsDrawOnOneLine) {
    for (const char* text : {"60", "6.00", "x14", "120", "29.00"})
        for (float scale : {1.0f, 0.6f, 0.75f}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(scale));
            auto* t = ui::Text::create(text, "", 24);
            ASSERT_NE(t, nullptr);
            t->setPosition(Vec2(50, 50));
            const Box ink = inkBox(draw(t, scale));
            ASSERT_GT(ink.x1, ink.x0);
            EXPECT_LE(ink.y1 - ink.y0, static_cast<int>(std::ceil(24 * scale)) + 1);
            EXPECT_GT(ink.x1 - ink.x0, static_cast<int>(t->getContentSize().width * scale * 0.6f));
        }
}

// Chinese characters come from the CJK font: each its own glyph, not the missing-glyph box.
TEST_F(RenderTest, ChineseTextsDrawTheirGlyphs) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"))
        GTEST_SKIP() << "no CJK font (fonts-droid-fallback)";
    auto pixels = [this](const char* text) {
        auto* l = Label::createWithSystemFont(text, "", 40);
        l->setPosition(50, 50);
        return draw(l).rgba;
    };
    const auto missing = pixels("\xF4\x8F\xBF\xBD");   // U+10FFFD: in no font
    const auto zhong = pixels("中"), guo = pixels("国");
    EXPECT_NE(zhong, missing);
    EXPECT_NE(guo, missing);
    EXPECT_NE(zhong, guo);
}

TEST_F(RenderTest, BitmapFontsDrawFromTheirPagesWhenThoseHoldPixels) {
    const std::string fnt =
        "info face=\"digits\" size=10\n"
        "common lineHeight=10 base=10 scaleW=20 scaleH=10 pages=1\n"
        "page id=0 file=\"digits.png\"\n"
        "chars count=2\n"
        "char id=48 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=10 page=0\n"
        "char id=49 x=10 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=12 page=0\n";
    assets.write("fonts/digits.fnt", fnt);
    assets.write("fonts/blank.fnt", std::string(fnt).replace(fnt.find("digits.png"), 10, "blank.png"));
    picture("fonts/digits.png", 20, 10, [](int x, int) { return x < 10 ? RED : BLUE; });
    flat("fonts/blank.png", 20, 10, 0);   // pixels, all transparent
    auto* label = Label::createWithBMFont("fonts/digits.fnt", "10");
    ASSERT_NE(label, nullptr);
    label->setPosition(50, 50);   // 22 x 10: "1" at 39..49, a gap of 2, "0" at 51..61
    Frame f = draw(label);
    EXPECT_EQ(inkBox(f), (Box{39, 45, 61, 55}));
    EXPECT_EQ(f.pixel(44, 50), BLUE);
    EXPECT_EQ(f.pixel(50, 50), BLACK);
    EXPECT_EQ(f.pixel(55, 50), RED);
    // A page without pixels: the default font draws the digits (white, not the page's colours).
    auto* fallback = Label::createWithBMFont("fonts/blank.fnt", "10");
    fallback->setPosition(50, 50);
    Frame g = draw(fallback);
    const Box ink = inkBox(g);
    ASSERT_GT(ink.x1, ink.x0);
    EXPECT_NE(g.pixel(44, 50), BLUE);
}

TEST_F(RenderTest, PicturesWithoutPixelsArePlaceholders) {
    // A header-only picture: a flat colour stable for the name with a darker border, no log.
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x14\0\0\0\x14\x08\x06\0\0\0\0\0\0\0", 33);
    assets.write("shell.png", header);
    std::string corruptPng = FileUtils::getInstance()->getDataFromFile(assets.file(flat("bad.png", 20, 20, RED)));
    corruptPng.replace(corruptPng.find("IDAT") + 6, 8, "garbage!");
    assets.write("bad.png", corruptPng);
    std::string jpeg =
        FileUtils::getInstance()->getDataFromFile(gbtest::sourceDir() + "/tests/platform/engine/resources/fixtures/w45h30.jpg");
    // Cut off a little after the start of its scan, the rest garbage.
    const std::size_t scan = jpeg.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    assets.write("bad.jpg", jpeg.substr(0, scan + 20) + std::string(64, '\x55'));
    struct Case {
        const char* file;
        bool logged;
    };
    for (const Case& c : {Case{"shell.png", false}, Case{"bad.png", true}, Case{"bad.jpg", true}}) {
        SCOPED_TRACE(c.file);
        gbtest::LogCapture log;
        auto* s = Sprite::create(c.file);
        ASSERT_NE(s, nullptr);
        s->setPosition(50, 50);
        Frame f = draw(s);
        draw(s);   // decoded once: one line at most
        const int w = static_cast<int>(s->getContentSize().width), h = static_cast<int>(s->getContentSize().height);
        // Pixels whose centres fall inside the picture.
        const int left = static_cast<int>(std::ceil(50 - w / 2.0 - 0.5)), top = static_cast<int>(std::ceil(50 - h / 2.0 - 0.5));
        const std::uint32_t inside = f.pixel(left + w / 2, top + h / 2), edge = f.pixel(left, top + h / 2);
        EXPECT_NE(inside, BLACK);
        EXPECT_LT(edge & 0xFF, inside & 0xFF);   // darker border
        EXPECT_EQ(f.pixel(left + 1, top + 1), inside);
        EXPECT_EQ(inkBox(f), (Box{left, top, left + w, top + h}));
        int lines = 0;
        for (auto& l : log.lines()) lines += l.text.find("placeholder") != std::string::npos;
        EXPECT_EQ(lines, c.logged ? 1 : 0);
    }
    // The colour follows the name.
    auto* a = Sprite::create("shell.png");
    assets.write("other.png", header);
    auto* b = Sprite::create("other.png");
    a->setPosition(50, 50);
    b->setPosition(50, 50);
    EXPECT_NE(draw(a).pixel(50, 50), draw(b).pixel(50, 50));
}

TEST_F(RenderTest, FrameSizeAndRefusedRequests) {
    auto* s = Sprite::create(flat("red.png", 10, 10, RED));
    s->setPosition(50, 50);
    // The frame of the view, not the design size; --shot-scale shrinks it.
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(200, 300);
    view->setDesignResolutionSize(100, 100, ResolutionPolicy::SHOW_ALL);
    Frame big = draw(s);
    EXPECT_EQ(big.width, 200);
    EXPECT_EQ(big.height, 300);
    EXPECT_EQ(inkBox(big), (Box{90, 140, 110, 160}));
    Frame half = draw(s, 0.5f);
    EXPECT_EQ(half.width, 100);
    EXPECT_EQ(inkBox(half), (Box{45, 70, 55, 80}));

    // Drawing leaves the tree and the caches as they were.
    const std::string before = dumpTree(s);
    const std::size_t textures = TextureCache::getInstance()->getTextureCount();
    draw(s);
    EXPECT_EQ(dumpTree(s), before);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), textures);

    struct Refusal {
        float w, h, scale;
        const char* says;
    };
    for (const Refusal& r : {Refusal{0, 0, 1, "empty"}, Refusal{200, 300, 100, "larger than"},
                             Refusal{200, 300, 0, "above 0"}}) {
        view->setFrameSize(r.w, r.h);
        Frame f;
        std::string why;
        EXPECT_FALSE(render::drawTree(s, r.scale, &f, &why));
        EXPECT_NE(why.find(r.says), std::string::npos) << why;
        EXPECT_EQ(f.width, 0);
    }
}

}  // namespace
