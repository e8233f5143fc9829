// The kit: button feel, readers, counters and their journal keys, the native-ad rectangle,
// deferred calls, the shake, toasts, and the shape table with the drawn pieces.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "Classes/minigame/BoxLine.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/minigame/payResultCallback.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace {

using minitest::Mini;

// Adds nothing to Mini beyond a suite name; the device, the clock and the reset game data come
// from the fixture's SetUp before the body of a case runs.
class Kit : public Mini {};

// Turns journal entries into plain text lines, so that a case can look for a key or an argument
// with find. The counter case passes the class alone; the ad case narrows the search to one
// method.
std::vector<std::string> journalLines(const std::string& cls, const std::string& method = "") {
    std::vector<std::string> out;
    for (const auto& c : gbtest::journalOf(cls, method)) out.push_back(c.line());
    return out;
}

TEST_F(Kit, ButtonFeelPlaysTheTapOnlyWithSoundOn) {
    device.assets.write("video/tap.mp3", "ID3");
    device.assets.write("page.csb", minitest::layoutWith({"Button_go"}));
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    engine::Node* page = engine::editor::NodeLoader::createNode("page.csb");
    ASSERT_NE(page, nullptr);
    scene->addChild(page);
    int runs = 0;
    engine::ui::Button* button = kt::FW(page, "Button_go", [&] { ++runs; });
    ASSERT_NE(button, nullptr);
    // A name that is not in the layout gives null, so a caller has to check the result before it
    // uses the button.
    EXPECT_EQ(kt::FW(page, "Button_absent", [] {}), nullptr);
    // The feel has two parts that must stay apart: the button shrinks in both rounds, while the
    // tap sound depends on soundOn. The recorded audio calls are cleared per round, otherwise the
    // play from the sound-on round would still be found in the silent one.
    for (bool sound : {true, false}) {
        GameData::getInstance()->soundOn = sound;
        engine::AudioEngine::getInstance()->clearCalls();
        const engine::Vec2 at = centreOf(button);
        gbtest::touchDown(at);
        // The scale is read straight after the touch, with no frame stepped by the case in
        // between: 0.95 while the finger is down, 1.0 again once it is up.
        EXPECT_FLOAT_EQ(button->getScale(), 0.95f) << sound;
        const auto calls = engine::AudioEngine::getInstance()->callLines();
        const bool tapped = std::any_of(calls.begin(), calls.end(),
                                        [](const std::string& l) { return l.find("video/tap.mp3") != std::string::npos; });
        EXPECT_EQ(tapped, sound);
        gbtest::touchUp(at);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << sound;
    }
    // One press and release in each of the two rounds makes two runs, so the callback fires once
    // per tap and does not depend on the sound.
    EXPECT_EQ(runs, 2);
}

// The same small table is written with four line endings. Two mistakes would show: a carriage
// return left on the last cell ("blue\r"), and a last row lost because no line end follows it.
TEST_F(Kit, CsvReadersKeepTheLastCellWhateverTheLineEnd) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {{"CR LF", "id,name\r\n1,red\r\n2,blue\r\n"},
                 {"LF", "id,name\n1,red\n2,blue\n"},
                 {"no final line end", "id,name\r\n1,red\r\n2,blue"},
                 {"LF, no final line end", "id,name\n1,red\n2,blue"}};
    for (const auto& c : cases) {
        device.assets.write("t.csv", c.text);
        // The grid counts rows from 1 with the header as row 1, and names columns by letter. So
        // {1, 'B'} is the heading "name" and {3, 'B'} is the second cell of the second data row.
        const auto grid = kt::getDataFromCsv2("t.csv");
        EXPECT_EQ(grid.at({1, 'B'}), "name") << c.what;
        EXPECT_EQ(grid.at({3, 'A'}), "2") << c.what;
        // at() throws on a missing key, so the presence of the last cell is asserted first and a
        // lost cell is reported with the name of its line ending.
        ASSERT_TRUE(grid.count({3, 'B'})) << c.what;
        EXPECT_EQ(grid.at({3, 'B'}), "blue") << c.what;
        // This reader leaves the header out: three lines give two rows. Key 2 finds the row
        // "2,blue", whole and with its first cell kept.
        const auto rows = kt::getDataFromCsv("t.csv");
        ASSERT_EQ(rows.size(), 2u) << c.what;
        EXPECT_EQ(rows.at(2), (std::vector<std::string>{"2", "blue"})) << c.what;
    }
    // A trailing comma gives an empty last cell, with either line end.
    for (const char* text : {"a,b\r\n1,2,\r\n", "a,b\n1,2,\n", "a,b\n1,2,"}) {
        // The header has two cells and the data row three, so the empty third cell comes from the
        // trailing comma and not from the width of the header.
        device.assets.write("t.csv", text);
        EXPECT_EQ(kt::getDataFromCsv("t.csv").at(1), (std::vector<std::string>{"1", "2", ""})) << text;
    }
}

TEST_F(Kit, IntsAndPatterns) {
    // The text is cut at spaces and an empty piece counts as 0. Empty text therefore gives one 0
    // rather than an empty list, and "7 " gives 7 followed by 0 for the piece after the space.
    EXPECT_EQ(kt::getIntByString(""), std::vector<int>{0});
    EXPECT_EQ(kt::getIntByString("3 14 -2"), (std::vector<int>{3, 14, -2}));
    EXPECT_EQ(kt::getIntByString("7 "), (std::vector<int>{7, 0}));
    // Digits are taken one by one and K closes a pattern; line ends, the space and the x are
    // skipped. "10", a line break and "2K" give 1, 0, 2 under key 1, then " 3x4K" gives 3, 4 under
    // key 2.
    device.assets.write("p.txt", "10\r\n2K 3x4K");
    const auto patterns = kt::getDataFromReset("p.txt");
    EXPECT_EQ(patterns.at(1), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(patterns.at(2), (std::vector<int>{3, 4}));
    // A file that does not exist yields an empty result, not an error.
    EXPECT_TRUE(kt::getDataFromReset("absent.txt").empty());
}

TEST_F(Kit, LogShowAppendsStampedLines) {
    // The number is a count of seconds shown as minutes and seconds: 125 = 2 * 60 + 5 gives 02:05.
    // The call without a number adds its text with no stamp, directly behind what is already
    // there.
    kt::LogShow(125, "cleared");
    kt::LogShow("next");
    kt::LogShow(5, "again");
    // Binary mode keeps the bytes as they were written, and the comparison covers the whole file,
    // so an extra line end before the first stamp or after the last text would fail it.
    std::ifstream in(device.writable.path() + "/record.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "02:05        clearednext\n00:05        again");
}

TEST_F(Kit, CountersReachTheJournalWithTheirKeys) {
    // Lambdas without captures convert to plain function pointers, which lets one table hold calls
    // to four different counters. The same number can stand for different keys in different
    // counters, so a row needs both the function and its arguments.
    const struct {
        void (*report)();
        const char* key;
    } cases[] = {{[] { kt::clickUMCount(20); }, "challenge_relive"},
                 {[] { kt::clickUMCount(3); }, "tap_rank"},
                 {[] { kt::clickUMCount(41); }, "ui_1010_zim"},
                 {[] { kt::clickUMCount(110); }, "ui_sorb"},
                 {[] { kt::xialuoUMCount(5); }, "xialuo_pause_restart"},
                 {[] { kt::consumeUMCount(6); }, "angle_meteor"},
                 {[] { kt::consumeUMCount(1); }, "star_bomb"},
                 {[] { kt::payUMCount(4, 1); }, "tap_diamond_100"},
                 {[] { kt::payUMCount(7, 2); }, "tap_ui_novice_success"}};
    for (const auto& c : cases) {
        // Cleared before each report, so a key found below was sent by this row and not by an
        // earlier one.
        gbtest::clearJournal();
        c.report();
        const auto lines = journalLines("com/libTJ/DataTJManagerNative");
        // Only the presence of the key is required; other lines for the same class may stand
        // beside it.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(c.key) != std::string::npos; }))
            << c.key;
    }
    // An unknown number reports nothing.
    gbtest::clearJournal();
    // The check is for no line at all rather than for a missing key, so a report under an empty or
    // default key would fail too.
    kt::clickUMCount(99);
    EXPECT_TRUE(journalLines("com/libTJ/DataTJManagerNative").empty());
}

TEST_F(Kit, NativeAdRectangleLeavesItsMargin) {
    startAds();
    // Starting the ads may write journal entries of its own. They are dropped here, so that the
    // single open expected below can only come from openOriginAd.
    gbtest::clearJournal();
    gbtest::setBehaviour("ad.open", "none");
    // 720 x 1280 frame on the 720 x 1280 design of the fixture: design units are pixels.
    Logic::getInstance()->openOriginAd("yuans", 480, 280, 320, 500);
    // The open does not have to reach the journal within the call, so frames are stepped until it
    // shows up. After five seconds the wait gives up and the size check below fails.
    gbtest::waitUntil([] { return !gbtest::journalOf("com/libAD/ADManagerNative", "openAd").empty(); },
                      std::chrono::seconds(5), [] { gbtest::frames(1); });
    // Traced through: width 480 - 20 = 460 and height 280 - 20 = 260. The left edge is 320 - 460 /
    // 2 = 90. The centre lies 1280 - 500 = 780 from the top, so the upper edge is 780 - 260 / 2 =
    // 650.
    const auto opens = journalLines("com/libAD/ADManagerNative", "openAd");
    ASSERT_EQ(opens.size(), 1u);
    // (480 - 20) x (280 - 20) centred on (320, 1280 - 500), y from the top.
    for (const char* part : {"width=460", "height=260", "x=90", "y=650"})
        EXPECT_NE(opens[0].find(part), std::string::npos) << part << " in " << opens[0];
}

TEST_F(Kit, EachDeferredCallRuns) {
    gbtest::enterScene(engine::Scene::create());
    int first = 0, second = 0;
    // Two calls are queued in the same frame, so the second must not take the place of the first.
    // Whatever the name says, the wait is about 0.1 s and not a single frame.
    ktSchedule::runOnNextFrame([&] { ++first; });
    ktSchedule::runOnNextFrame([&] { ++second; });
    gbtest::frames(3);
    EXPECT_EQ(first + second, 0);   // 0.1 s not yet gone
    gbtest::seconds(0.2);
    // The counters are checked one by one here: a sum of 2 would also be reached if one call ran
    // twice and the other never.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // A further second shows that a deferred call runs once and does not repeat.
    gbtest::seconds(1.0);
    EXPECT_EQ(first + second, 2);
}

TEST_F(Kit, ShakeRunsOnItsTagsAndEndsAtTheOrigin) {
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    // The shake consists of two actions on the layer under tags 101 and 102. Code that runs its
    // own actions on the same layer has to keep off these tags.
    ktSchedule::shockBegin(layer);
    EXPECT_NE(layer->getActionByTag(101), nullptr);
    EXPECT_NE(layer->getActionByTag(102), nullptr);
    // The actions move the layer only as frames pass, so a few are stepped before the offset is
    // looked for.
    gbtest::frames(5);
    EXPECT_NE(layer->getPosition(), engine::Vec2(0, 0));
    // Ending takes effect within the call: both actions are gone and the layer is back at (0, 0)
    // without another frame. Stopping the actions alone would leave it at whatever offset it had
    // reached.
    ktSchedule::shockEnd(layer);
    EXPECT_EQ(layer->getActionByTag(101), nullptr);
    EXPECT_EQ(layer->getActionByTag(102), nullptr);
    EXPECT_EQ(layer->getPosition(), engine::Vec2(0, 0));
}

TEST_F(Kit, ToastsShowTheirTextForTheirTime) {
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    const struct {
        int length;
        double shown;   // slide-in + wait + fade
    } cases[] = {{0, 0.2 + 1.5 + 0.5}, {1, 0.2 + 2.5 + 0.5}};
    for (const auto& c : cases) {
        // The argument is a key of the text file that the fixture writes, and the toast carries
        // the text found there.
        Toast* toast = Toast::makeText("diamondless", c.length);
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->text(), "Not enough diamonds");
        toast->show();
        EXPECT_EQ(toast->getLocalZOrder(), Toast::kZOrder);
        // The end is bracketed by 0.1 s on either side. For length 0 the total is 2.2 s: still
        // there at 2.1 s, gone at 2.3 s. For length 1 it is 3.2 s, checked at 3.1 s and 3.3 s.
        gbtest::seconds(c.shown - 0.1);
        EXPECT_NE(scene->getChildByName("Toast"), nullptr) << c.length;
        gbtest::seconds(0.2);
        EXPECT_EQ(scene->getChildByName("Toast"), nullptr) << c.length;
    }
}

TEST_F(Kit, ShapeTableAtEveryRotation) {
    using Cells = BoxNode::Cells;
    auto sorted = [](Cells c) {
        std::sort(c.begin(), c.end());
        return c;
    };
    // A quarter turn clockwise about (0, 0) with y pointing up: (x, y) becomes (y, -x), so (1, 0)
    // goes to (0, -1). The order of the cells is kept, because the table is compared in order.
    auto turned = [](Cells c) {
        for (auto& p : c) p = {p.second, -p.first};
        return c;
    };
    // The index is the shape number. The comparison is exact, order included, since drawn cells
    // get their tags from their place in this list.
    const Cells rotation0[] = {{{0, 0}, {-1, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {-1, 0}, {-1, 1}},
                               {{0, 0}, {1, 0}, {0, 1}, {1, 1}},  {{0, 0}, {1, 0}, {0, 1}},
                               {{0, 0}, {1, 0}, {-1, 0}, {0, 1}}, {{0, 0}, {-1, 0}, {1, 0}, {2, 0}},
                               {{0, 0}, {1, 0}, {0, 1}, {-1, 1}}, {{0, 0}, {-1, 0}, {0, 1}, {1, 1}},
                               {{0, 0}},                          {{0, 0}, {-1, 0}, {1, 0}}};
    for (int s = 0; s < 10; ++s) EXPECT_EQ(BoxNode::getBoxFillByData(s, 0), rotation0[s]) << "shape " << s;
    // The U of five cells.
    EXPECT_EQ(sorted(BoxNode::getBoxFillByData(10, 0)), sorted({{0, 0}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}}));
    // Rules that hold for the whole table: one to nine cells, the pivot (0, 0) first, and no cell
    // listed twice. The size is asserted before front() is called, which an empty list does not
    // allow.
    for (int s = 0; s < BoxNode::kShapeCount; ++s) {
        const Cells base = BoxNode::getBoxFillByData(s, 0);
        ASSERT_FALSE(base.empty()) << s;
        EXPECT_LE(base.size(), 9u) << s;
        EXPECT_EQ(base.front(), std::make_pair(0, 0)) << s;
        const std::set<std::pair<int, int>> distinct(base.begin(), base.end());
        EXPECT_EQ(distinct.size(), base.size()) << "repeated cell, shape " << s;
        // These shapes return the same cells at every rotation. For the square, shape 2, turning
        // about its corner cell would shift it: (0, 1) and (1, 1) would become (1, 0) and (1, -1),
        // one row lower.
        const bool keeps = s == 2 || s == 8 || s == 11 || s >= 15;
        EXPECT_EQ(BoxNode::keepsCells(s), keeps) << s;
        Cells expect = base;
        for (int a = 1; a < 4; ++a) {
            // Each rotation is built from the one before it. Shape 3 starts as (0, 0), (1, 0), (0,
            // 1), becomes (0, 0), (0, -1), (1, 0) at rotation 1 and (0, 0), (-1, 0), (0, -1) at
            // rotation 2.
            if (!keeps) expect = turned(expect);
            EXPECT_EQ(BoxNode::getBoxFillByData(s, a), expect) << "shape " << s << " rotation " << a;
        }
    }
    // Numbers outside the table give an empty list. Rotation 4 is not wrapped round to 0, so the
    // caller has to keep the angle within 0 to 3.
    EXPECT_TRUE(BoxNode::getBoxFillByData(18, 0).empty());
    EXPECT_TRUE(BoxNode::getBoxFillByData(3, 4).empty());
    EXPECT_TRUE(BoxNode::getBoxFillByData(-1, 0).empty());
}

TEST_F(Kit, DrawnCellsAreTheLogicalCells) {
    for (int s = 0; s < BoxNode::kShapeCount; ++s) {
        BoxNode* piece = BoxNode::create(s, 1, "cube.png");
        ASSERT_NE(piece, nullptr) << s;
        // Five rounds, one more than there are angles, so the last one sees the angle go from 3
        // back to 0.
        for (int turn = 0; turn < 5; ++turn) {
            const BoxNode::Cells cells = piece->getBoxFill();
            EXPECT_EQ(piece->getAngle(), turn % 4);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // Cell i of the logical list is drawn by the child with tag i + 1, which ties the
                // order of the table to the drawn piece.
                engine::Node* cell = piece->getChildByTag(static_cast<int>(i + 1));
                ASSERT_NE(cell, nullptr) << s;
                // World positions are used so that a turn of the piece itself counts. Taking away
                // the world position of the piece's own origin leaves the offset from the pivot,
                // wherever the piece stands.
                const engine::Vec2 at = piece->convertToWorldSpace(cell->getPosition()) - piece->convertToWorldSpace(engine::Vec2());
                EXPECT_NEAR(at.x, cells[i].first * BoxNode::kCellSize, 0.01) << "shape " << s << " turn " << turn;
                EXPECT_NEAR(at.y, cells[i].second * BoxNode::kCellSize, 0.01) << "shape " << s << " turn " << turn;
            }
            // The next tag has to be free, which rules out a drawn cell beyond the logical ones.
            EXPECT_EQ(piece->getChildByTag(static_cast<int>(cells.size() + 1)), nullptr);
            piece->Rotate();
        }
        // Five turns leave the angle at 5 % 4 = 1; ReRotate brings it from there to 0.
        piece->ReRotate();
        EXPECT_EQ(piece->getAngle(), 0);
    }
    EXPECT_EQ(BoxNode::create(18, 1, "cube.png"), nullptr);
    EXPECT_EQ(BoxLine::create(18, 0), nullptr);
}

}  // namespace

namespace {

TEST_F(Kit, PayKeysStayClosedUnlessTheSettingOpensThem) {
    // With the setting not opened, the key is refused before any fee table matters.
    EXPECT_FALSE(Logic::getInstance()->isPayKeyReady(1));
    // Opened, but no fee table holds the id: still nothing to buy.
    zelto::KitSettings::set(Logic::kPayKeysSetting, "1");
    EXPECT_FALSE(Logic::getInstance()->isPayKeyReady(1));
    // The setting is reached through static calls and is not part of this case's objects, so it is
    // taken back here. The checks above are non-fatal, so this line runs even when one of them
    // fails.
    zelto::KitSettings::clear(Logic::kPayKeysSetting);
}

TEST_F(Kit, CongratulationPopupGrantsNothingAndClosesOnATouch) {
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    recordsetup::setDiamonds(GameData::getInstance(), 7);
    // The 30 handed over is not credited: the 7 diamonds set before are still 7 after the popup is
    // up.
    Logic::getInstance()->gxhdMotion(0, 30, 0);
    engine::Node* popup = scene->getChildByTag(100);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 100);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 7);
    // The point lies near a corner and no button is looked up for it, so the popup closes without
    // its own button being hit.
    gbtest::tap(engine::Vec2(50, 50));
    EXPECT_EQ(scene->getChildByTag(100), nullptr);
}

// The banner of the sample file: the level and the target in their texts (the target's under a
// plain node), the whole banner on screen once popped in, gone after its slide and fade.
TEST_F(Kit, TheLevelBannerShowsLevelAndTargetOnScreenAndRemovesItself) {
    for (const char* f : {"animation/levelupnode.csb", "animation/levelup/banner.png"}) {
        std::ifstream in(gbtest::sourceDir() + "/assets/plim/" + f, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // A file that cannot be opened reads as empty. Stopping here names the file, where
        // otherwise the banner would fail later without saying why.
        ASSERT_FALSE(bytes.str().empty()) << f;
        device.assets.write(f, bytes.str());
    }
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    engine::Node* layer = engine::Node::create();
    scene->addChild(layer);
    Logic::getInstance()->levelupMotion(3, 1300, layer);
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    engine::Node* banner = layer->getChildren().at(0);
    // Looks through the whole tree below the banner, so the target is found under its plain node
    // as well. A missing or differently typed node gives "?", which fails the comparison without
    // touching a null pointer.
    auto text = [banner](const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekNodeByName(banner, name));
        return t ? t->getString() : std::string("?");
    };
    EXPECT_EQ(text("levelnum"), "3");
    EXPECT_EQ(text("score"), "1300");
    // The bounding box includes the scale, so it is measured only after the pop-in has had time to
    // finish.
    gbtest::seconds(0.3);
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const engine::Rect box = banner->getBoundingBox();
    EXPECT_GE(box.getMinX(), 0.f);
    EXPECT_LE(box.getMaxX(), v.width);
    EXPECT_NEAR(box.getMidX(), v.width / 2, 0.5f);
    // The banner takes itself out of the layer, which could free it. The guard keeps it alive so
    // that getParent() can still be asked afterwards.
    engine::RefGuard hold(banner);
    gbtest::seconds(1.2);
    EXPECT_EQ(banner->getParent(), nullptr);
}

}  // namespace
