// Label content sizes from the metric model.
#include <gtest/gtest.h>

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

TEST_F(LabelsTest, MetricModelTable) {
    struct Case {
        const char* what;
        Label* label;
        Size size;
    };
    const std::vector<Case> table = {
        {"ttf ascii: 0.5 x size each", Label::createWithTTF("Score", "fonts/arial.ttf", 30), Size(75, 30)},
        {"ttf other code points: 1 x size", Label::createWithTTF("金币x2", "fonts/arial.ttf", 20), Size(60, 20)},
        {"lines split on newline, widest wins", Label::createWithSystemFont("ab\nabcd\n", "Arial", 20),
         Size(40, 60)},
        {"empty text is one empty line", Label::createWithSystemFont("", "Arial", 36), Size(0, 36)},
        {"dimensions win", Label::createWithSystemFont("long text", "Arial", 30, Size(400, 400), TextHAlignment::CENTER,
                                                       TextVAlignment::CENTER),
         Size(400, 400)},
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

TEST_F(LabelsTest, SettersRecomputeTheSize) {
    Label* l = Label::createWithTTF("0", "fonts/arial.ttf", 40);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(20, 40));
    l->setString("00:59");
    EXPECT_EQ(l->getContentSize(), Size(100, 40));
    EXPECT_EQ(l->getString(), "00:59");
    l->setDimensions(300, 0);
    EXPECT_EQ(l->getContentSize(), Size(300, 40));
    l->setDimensions(0, 0);
    l->setSystemFontSize(20);
    EXPECT_EQ(l->getContentSize(), Size(50, 20));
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
    // A TTF is never opened: its metrics come from the size alone.
    EXPECT_NE(Label::createWithTTF("x", "fonts/none.ttf", 18), nullptr);
}

}  // namespace
