// Property lists parsed into Values.
#include <gtest/gtest.h>

#include "platform/engine/FileUtils.h"
#include "tests/support/harness.h"

namespace {

using engine::FileUtils;
using engine::Value;

// Parses small XML property lists through FileUtils and checks the resulting Values by type and
// content. Lists read from files are first written below a temporary asset root, which has to be
// set before they are asked for by name. A map reader and a vector reader cover the two root
// kinds, and input that does not fit gives an empty container.
TEST(Plist, DictOfEveryKindParsesIntoValues) {
    gbtest::TempDir assets;
    assets.write("conf.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>Bubble &amp; Co</string>
    <key>level</key><integer>-12</integer>
    <key>speed</key><real>1.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blank</key><string></string>
    <key>list</key><array><integer>1</integer><string>two</string><dict><key>k</key><real>3</real></dict></array>
    <key>nested</key><dict><key>inner</key><dict><key>deep</key><string>yes</string></dict></dict>
</dict>
</plist>)");
    FileUtils::getInstance()->setAssetRoot(assets.path());
    auto m = FileUtils::getInstance()->getValueMapFromFile("conf.plist");
    // One entry for each top-level key; the keys inside the nested dicts do not count.
    ASSERT_EQ(m.size(), 8u);
    // The entity in the text is decoded on the way in.
    EXPECT_EQ(m["name"].asString(), "Bubble & Co");
    // The type is checked apart from the number, because a later reader may depend on whether it
    // got an integer, a real or text.
    EXPECT_EQ(m["level"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(m["level"].asInt(), -12);
    EXPECT_EQ(m["speed"].getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(m["speed"].asDouble(), 1.25);
    // These elements carry no text: the tag itself is the value.
    EXPECT_EQ(m["on"], Value(true));
    EXPECT_EQ(m["off"], Value(false));
    EXPECT_EQ(m["blank"], Value(""));
    const auto& list = m["list"].asValueVector();
    // Fatal on purpose, as the indexing below would run past the end of a shorter list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_DOUBLE_EQ(list[2].asValueMap().at("k").asDouble(), 3.0);
    EXPECT_EQ(m["nested"].asValueMap().at("inner").asValueMap().at("deep").asString(), "yes");
}

// The same format works below a subfolder, with another file extension and without the XML header.
TEST(Plist, ArrayOfDictsReadsAsAVector) {
    gbtest::TempDir assets;
    assets.write("xml/gameItem.xml", R"(<plist><array>
        <dict><key>id</key><integer>3</integer><key>name</key><string>hex</string></dict>
        <dict><key>id</key><integer>5</integer><key>name</key><string>tetris</string></dict>
    </array></plist>)");
    FileUtils::getInstance()->setAssetRoot(assets.path());
    auto v = FileUtils::getInstance()->getValueVectorFromFile("xml/gameItem.xml");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].asValueMap().at("name").asString(), "tetris");
    // The other root kind, or a broken document, gives an empty result.
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("xml/gameItem.xml").empty());
    // No bytes, a document cut off after a key, plain text, and a well-formed list whose root is
    // neither a dict nor an array. Both readers must turn down each of them.
    for (const char* bad : {"", "<plist><dict><key>a</key>", "not xml", "<plist><string>x</string></plist>"}) {
        EXPECT_TRUE(FileUtils::getValueMapFromData(bad).empty()) << bad;
        EXPECT_TRUE(FileUtils::getValueVectorFromData(bad).empty()) << bad;
    }
}

}  // namespace
