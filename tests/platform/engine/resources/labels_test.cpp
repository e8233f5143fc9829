// Label content sizes: char maps and bitmap fonts from their metrics, font texts from the faces
// that draw them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "tests/support/harness.h"

namespace {

using namespace engine;

const char* kFnt =
    "info face=\"num\" size=32 bold=0\n"
    "common lineHeight=40 base=30 scaleW=256 scaleH=256 pages=1\n"
    "page id=0 file=\"num.png\"\n"
    "chars count=3\n"
    "char id=48   x=0 y=0 width=20 height=30 xoffset=0 yoffset=0 xadvance=22 page=0\n"
    "char id=49   x=20 y=0 width=10 height=30 xoffset=0 yoffset=0 xadvance=12 page=0\n"
    "char id=20013 x=40 y=0 width=30 height=30 xoffset=0 yoffset=0 xadvance=31 page=0\n";

class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.write("fonts/num.fnt", kFnt);
        assets.write("ziti/sz.png", FileUtils::getInstance()->getDataFromFile(
                                        gbtest::sourceDir() + "/tests/platform/engine/resources/fixtures/w37h21.png"));
        FileUtils::getInstance()->setAssetRoot(assets.path());
    }
    void TearDown() override { AutoreleasePool::getInstance()->drain(); }
    gbtest::TempDir assets;
};

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kCjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

float widthOf(Label* l) { return l ? l->getContentSize().width : -1; }

TEST_F(LabelsTest, MetricModelTable) {
    const float score30 = widthOf(Label::createWithSystemFont("Score", "Arial", 30));
    const float ab20 = widthOf(Label::createWithSystemFont("abcd", "Arial", 20));
    struct Case {
        const char* what;
        Label* label;
        Size size;
    };
    const std::vector<Case> table = {
        {"a ttf missing from the assets measures in the default faces",
         Label::createWithTTF("Score", "fonts/arial.ttf", 30), Size(score30, 30)},
        {"lines split on newline, widest wins", Label::createWithSystemFont("ab\nabcd\n", "Arial", 20),
         Size(ab20, 60)},
        {"empty text is one empty line", Label::createWithSystemFont("", "Arial", 36), Size(0, 36)},
        {"dimensions win", Label::createWithSystemFont("long text", "Arial", 30, Size(400, 400), TextHAlignment::CENTER,
                                                       TextVAlignment::CENTER),
         Size(400, 400)},
        {"a width alone wraps at spaces: two lines",
         Label::createWithSystemFont("abcd abcd", "Arial", 20, Size(ab20 + 2, 0)), Size(ab20 + 2, 40)},
        {"bitmap font: sum of advances, unknown 0", Label::createWithBMFont("fonts/num.fnt", "01x0"), Size(56, 40)},
        {"bitmap font lines", Label::createWithBMFont("fonts/num.fnt", "1\n中0"), Size(53, 80)},
        {"char map exact", Label::createWithCharMap("ziti/sz.png", 28, 37, '0'), Size(0, 37)},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.label, nullptr);
        EXPECT_EQ(c.label->getContentSize(), c.size);
        EXPECT_EQ(c.label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    }
    Label* digits = table.back().label;
    digits->setString("12345");
    EXPECT_EQ(digits->getContentSize(), Size(140, 37));
}

// Texts measure with the faces that draw them, so a box sized by the measurement holds the text.
TEST_F(LabelsTest, FontTextsMeasureWithTheFacesThatDrawThem) {
    // Proportional advances (a fixed width per character would make these equal), growing with
    // the size.
    const float thin = widthOf(Label::createWithSystemFont("iii", "Arial", 30));
    const float wide = widthOf(Label::createWithSystemFont("WWW", "Arial", 30));
    ASSERT_GT(thin, 0);
    EXPECT_LT(thin * 2, wide);
    EXPECT_FLOAT_EQ(widthOf(Label::createWithSystemFont("WWW", "Arial", 60)), 2 * wide);

    // The label's own font file comes first: a monospaced one gives every letter one width.
    assets.write("fonts/mono.ttf", FileUtils::getInstance()->getDataFromFile(kMono));
    const float monoThin = widthOf(Label::createWithTTF("iii", "fonts/mono.ttf", 30));
    EXPECT_FLOAT_EQ(monoThin, widthOf(Label::createWithTTF("WWW", "fonts/mono.ttf", 30)));
    EXPECT_GT(monoThin, thin);
}

TEST_F(LabelsTest, ChineseMeasuresInTheCjkFallback) {
    if (!std::filesystem::exists(kCjk)) GTEST_SKIP() << "no CJK font (fonts-droid-fallback)";
    // The ideographs come from the phone's fallback font, one em each, whichever font leads the
    // chain: neither the label's monospaced font nor DejaVu Sans holds them.
    assets.write("fonts/mono.ttf", FileUtils::getInstance()->getDataFromFile(kMono));
    EXPECT_EQ(Label::createWithSystemFont("金币", "Arial", 20)->getContentSize(), Size(40, 20));
    EXPECT_EQ(Label::createWithTTF("金币", "fonts/mono.ttf", 20)->getContentSize(), Size(40, 20));
    // Mixed text: the digits keep their own font's width.
    EXPECT_FLOAT_EQ(widthOf(Label::createWithTTF("金币10", "fonts/mono.ttf", 20)),
                    40 + widthOf(Label::createWithTTF("10", "fonts/mono.ttf", 20)));
}

TEST_F(LabelsTest, SettersRecomputeTheSize) {
    const float zero40 = widthOf(Label::createWithSystemFont("0", "Arial", 40));
    Label* l = Label::createWithTTF("0", "fonts/arial.ttf", 40);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(zero40, 40));
    l->setString("00:59");
    const float clock40 = widthOf(Label::createWithSystemFont("00:59", "Arial", 40));
    EXPECT_GT(clock40, 4 * zero40);
    EXPECT_EQ(l->getContentSize(), Size(clock40, 40));
    EXPECT_EQ(l->getString(), "00:59");
    l->setDimensions(300, 0);
    EXPECT_EQ(l->getContentSize(), Size(300, 40));
    l->setDimensions(0, 0);
    l->setSystemFontSize(20);
    EXPECT_FLOAT_EQ(l->getContentSize().width, clock40 / 2);
    EXPECT_EQ(l->getContentSize().height, 20);
    l->setTextColor(Color4B(10, 20, 30, 255));
    EXPECT_EQ(l->getColor(), Color3B(10, 20, 30));
    std::string d;
    l->describe(d);
    EXPECT_EQ(d, "text=\"00:59\"");
}

TEST_F(LabelsTest, MissingFontFilesGiveNull) {
    EXPECT_EQ(Label::createWithBMFont("fonts/missing.fnt", "1"), nullptr);
    EXPECT_EQ(Label::createWithCharMap("ziti/missing.png", 28, 37, '0'), nullptr);
    assets.write("fonts/broken.fnt", "this is not a font");
    EXPECT_EQ(Label::createWithBMFont("fonts/broken.fnt", "1"), nullptr);
    // A TTF missing from the assets is no failure: the default faces measure and draw it.
    EXPECT_NE(Label::createWithTTF("x", "fonts/none.ttf", 18), nullptr);
}

}  // namespace
