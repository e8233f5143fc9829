// editcheck as a person runs it on assets written by hand: each mistake reported with its line and
// member path, a non-zero exit, and the tree printed with laid-out positions.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using ToolRun = gbtest::ProgramRun;

// Runs the built editcheck program itself rather than calling its code, so the tests see just what
// a person would: the exit status and the printed text.
ToolRun editcheck(const std::vector<std::string>& args) {
    return gbtest::runProgram(gbtest::binaryDir() + "/bin/editcheck", args);
}

// Minimal valid files of the kinds the assets refer to.
const std::string kPng = gbtest::pngHeader(16, 8);
// Stands in for a real particle file wherever a reference has to resolve; one duration key is all
// it holds.
const char* kParticle =
    R"(<?xml version="1.0"?><plist><dict><key>duration</key><real>1</real></dict></plist>)";

// gtest makes a new fixture object for each TEST_F, so files written by one test are not there for
// the next. Within one test they pile up: the table-driven tests leave the file of each case in
// the folder while later cases run.
class EditcheckTest : public ::testing::Test {
protected:
    // Puts the targets of good references in place, so a "no such ..." report in a test comes from
    // a name left out here. nest.csb and arm.ExportJson differ in kind on purpose: a NodeFile may
    // point at the first, while the second exists and must still be refused. The folder test also
    // expects both of them in its output.
    void SetUp() override {
        dir.write("ui/next.png", kPng);
        dir.write("fonts/arial.ttf", "font");
        dir.write("fonts/num.fnt", "common lineHeight=20\n");
        dir.write("ui/digits.png", kPng);
        dir.write("lizi/star.plist", kParticle);
        dir.write("nest.csb", R"({"kind": "node", "root": {"type": "Node"}})");
        dir.write("arm.ExportJson", R"({"kind": "armature", "armatures": [{"name": "a"}]})");
    }
    // Checks one file written under the asset folder, references resolving against it.
    ToolRun check(const std::string& name, const std::string& text, std::vector<std::string> extra = {}) {
        // Options come first and the file last. With {"--size", "720x1600"} as extra, the
        // arguments are --assets, the folder, --size, 720x1600 and then the path of the file just
        // written.
        std::vector<std::string> args = {"--assets", dir.path()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(dir.write(name, text));
        return editcheck(args);
    }
    gbtest::TempDir dir{"editcheck"};
};

// Looks for each text anywhere in the output, so neither order nor whole lines are checked, and
// ":3: not JSON: " matches whatever the parser's message adds after it. Extra output goes
// unnoticed here, so callers that need "nothing else" must check that themselves. EXPECT rather
// than ASSERT lets one run show all the missing texts.
void expectLines(const ToolRun& r, const std::vector<std::string>& lines) {
    for (const auto& l : lines) EXPECT_NE(r.output.find(l), std::string::npos) << l << "\n---\n" << r.output;
}

}  // namespace

TEST_F(EditcheckTest, CleanFilePrintsFileAndLaidOutPositions) {
    // Several members here look like mistakes and must pass: "comment" inside a node and at the
    // top, a plist frame name that is no file in the folder, and the font "Arial", which names no
    // file either. The timeline sits on its limit: with a duration of 30, an animation ending at
    // 30 and a key at frame 30 are still in range.
    const ToolRun r = check("ok.csb", R"({
  "kind": "node",
  "comment": "notes are allowed anywhere",
  "root": {"type": "Node", "name": "Scene", "size": [640, 1136], "children": [
    {"type": "Button", "name": "Button_set", "position": [300, 1000], "size": [100, 50],
     "image": "ui/next.png", "pressed": {"file": "ui/next.png", "type": "local"},
     "disabled": {"file": "frame_only_in_a_sheet.png", "type": "plist"},
     "layout": {"pinTop": 10, "pinRight": 20}},
    {"type": "Layout", "name": "panel", "layoutType": "relative", "size": [300, 300], "children": [
      {"type": "ImageView", "name": "a", "size": [50, 50], "comment": "top right",
       "layoutParameter": {"type": "relative", "align": "parent_top_right", "name": "A", "margin": [0, 10, 10, 0]}},
      {"type": "ImageView", "name": "b", "size": [50, 50],
       "layoutParameter": {"type": "relative", "align": "location_below_center", "relativeTo": "A"}}]},
    {"type": "Text", "name": "Label_notice", "text": "%d", "font": "fonts/arial.ttf"},
    {"type": "TextBMFont", "name": "numfont", "text": "%d", "fnt": "fonts/num.fnt"},
    {"type": "TextAtlas", "name": "num", "text": "0", "charMap": {"file": "ui/digits.png", "itemWidth": 2, "itemHeight": 8}},
    {"type": "Particle", "name": "star", "file": "lizi/star.plist"},
    {"type": "NodeFile", "name": "nest", "file": "nest.csb"},
    {"type": "Text", "name": "named_font", "font": "Arial"}
  ]},
  "timeline": {"duration": 30, "animations": [{"name": "a", "start": 0, "end": 30}],
    "tracks": [{"target": "b", "property": "opacity", "keys": [{"frame": 30, "value": 0}]}]}
})",
                        {"--size", "720x1600"});
    EXPECT_EQ(r.status, 0) << r.output;
    // The numbers after "->" are centers in the parent. The button is 100x50, pinned 20 from the
    // right and 10 from the top of 720x1600: x = 720 - 20 - 50 = 650, y = 1600 - 10 - 25 = 1565.
    // In the 300x300 panel, "a" keeps 10 from the right and top: 300 - 10 - 25 = 265 both ways.
    // "b" hangs one height of 50 lower, at 265 - 50 = 215.
    expectLines(r, {
                       // file position, then where the layout pass put it (pinned to the new top)
                       "    Button \"Button_set\" pos=(300, 1000) size=100x50 image=\"ui/next.png\" -> (650, 1565) 100x50",
                       // the relative layout of the panel: a at the top right, b below it
                       "      ImageView \"a\" size=50x50 -> (265, 265) 50x50",
                       "      ImageView \"b\" size=50x50 -> (265, 215) 50x50",
                       "  Node \"Scene\" size=640x1136 -> (0, 0) 720x1600",
                   });
    // A faulty file's summary ends in "problem" or "problems"; searching for the shorter word
    // rules out both.
    EXPECT_EQ(r.output.find("problem"), std::string::npos) << r.output;
}

// Each case is one file holding related mistakes, and its list of expected lines must be complete:
// the loop builds the summary line from the length of that list. A mistake added to a text
// therefore needs its line added too, or the count no longer matches.
TEST_F(EditcheckTest, ReportsEachHandWrittenMistakeWithItsLine) {
    struct Case {
        // Serves as the trace label and, with ".json" added, as the name of the file written.
        const char* name;
        std::string text;
        std::vector<std::string> lines;   // "file:LINE: path: message" without the file
    };
    // Line numbers count from the line that opens the raw string, so a line inserted into a text
    // shifts the expected numbers below it. The line is that of the member at fault, not of its
    // object: relativeTo "c" is reported at 5 although its node starts at 4. Some mistakes need
    // the right neighbours: bone Layer1 names Layer2, which exists but comes later, and "self"
    // names its own node, which is no sibling. Ranges are passed narrowly, as with frame 61
    // against a last frame of 60.
    const std::vector<Case> cases = {
        {"unknown members", R"({
  "kind": "legacyLayout",
  "designSize": [640, 1136],
  "root": {"type": "Layout", "children": [
    {"type": "Button", "name": "b",
     "positon": [1, 2],
     "layoutParameter": {"type": "linear",
       "marign": [0, 0, 0, 0]}}]}
})",
         {":3: designSize: unknown member", ":6: root.children[0].positon: unknown member",
          ":8: root.children[0].layoutParameter.marign: unknown member"}},
        {"missing files", R"({
  "kind": "node",
  "root": {"type": "Node", "children": [
    {"type": "Sprite", "name": "s", "image": "ui/nothere.png"},
    {"type": "Button", "image": "ui/next.png", "pressed": {"file": "ui/gone.png"}},
    {"type": "Text", "font": "fonts/gone.ttf"},
    {"type": "TextBMFont", "fnt": "fonts/gone.fnt"},
    {"type": "TextAtlas", "charMap": {"file": "ui/gone.png", "itemWidth": 1, "itemHeight": 1}},
    {"type": "Particle", "file": "lizi/gone.plist"},
    {"type": "NodeFile", "file": "gone.csb"},
    {"type": "NodeFile", "file": "arm.ExportJson"},
    {"type": "Layout", "backgroundImage": "ui/bg_gone.png"}]},
  "timeline": {"tracks": [{"target": "s", "property": "frame", "keys": [
    {"frame": 0, "value": {"file": "body.png", "type": "plist"}},
    {"frame": 1, "value": "ui/frame_gone.png"}]}]}
})",
         {":4: root.children[0].image: no such image \"ui/nothere.png\"",
          ":5: root.children[1].pressed: no such image \"ui/gone.png\"",
          ":6: root.children[2].font: no such font \"fonts/gone.ttf\"",
          ":7: root.children[3].fnt: no such bitmap font \"fonts/gone.fnt\"",
          ":8: root.children[4].charMap.file: no such char map \"ui/gone.png\"",
          ":9: root.children[5].file: no such particle plist \"lizi/gone.plist\"",
          ":10: root.children[6].file: no such node file \"gone.csb\"",
          ":11: root.children[7].file: \"arm.ExportJson\" is not a node file (kind \"armature\")",
          ":12: root.children[8].backgroundImage: no such image \"ui/bg_gone.png\"",
          ":15: timeline.tracks[0].keys[1].value: no such image \"ui/frame_gone.png\""}},
        {"names that point at nothing", R"({
  "kind": "node",
  "root": {"type": "Layout", "name": "root", "layoutType": "relative", "children": [
    {"type": "ImageView", "name": "a", "layoutParameter": {"type": "relative", "align": "location_below_center",
      "relativeTo": "c"}},
    {"type": "ImageView", "name": "b", "layoutParameter": {"type": "relative", "align": "location_above_center"}},
    {"type": "ImageView", "name": "self", "layoutParameter": {"type": "relative", "align": "location_left_of_center",
      "relativeTo": "self"}}]},
  "timeline": {"tracks": [
    {"target": "red_lin", "property": "opacity", "keys": []},
    {"actionTag": 12, "property": "opacity", "keys": []}]},
  "animations": [{"name": "open", "time": 1, "tracks": [
    {"target": "gone", "property": "visible", "keys": []}]}]
})",
         {":5: root.children[0].layoutParameter.relativeTo: relativeTo \"c\" names no sibling",
          ":6: root.children[1].layoutParameter.align: \"location_above_center\" needs relativeTo naming a sibling",
          ":8: root.children[2].layoutParameter.relativeTo: relativeTo \"self\" names no sibling",
          ":10: timeline.tracks[0].target: target \"red_lin\" names no node",
          ":11: timeline.tracks[1].actionTag: no node has actionTag 12",
          ":13: animations[0].tracks[0].target: target \"gone\" names no node"}},
        {"duplicates and ranges", R"({
  "kind": "node",
  "root": {"type": "Node", "name": "n"},
  "timeline": {"duration": 60, "animations": [
    {"name": "red", "start": 0, "end": 30},
    {"name": "red", "start": 31, "end": 61}],
    "tracks": [{"target": "n", "property": "opacity", "keys": [
      {"frame": 0, "value": 0},
      {"frame": 75, "value": 255}]}]},
  "animations": [
    {"name": "open", "time": 0.5, "tracks": [{"target": "n", "property": "opacity", "keys": [
      {"time": 0.75, "value": 0}]}]},
    {"name": "open", "time": 1}]
})",
         {":6: timeline.animations[1].name: duplicate animation name \"red\" (first at timeline.animations[0])",
          ":6: timeline.animations[1].end: frame 61 is past the last frame 60",
          ":9: timeline.tracks[0].keys[1].frame: frame 75 is past the last frame 60",
          ":12: animations[0].tracks[0].keys[0].time: time 0.75 is past the animation's time 0.5",
          ":13: animations[1].name: duplicate animation name \"open\" (first at animations[0])"}},
        {"armature file", R"({
  "kind": "armature",
  "images": ["Atlases/gone.png"],
  "sheets": ["Atlases/gone.plist"],
  "armatures": [
    {"name": "guanka", "bones": [
      {"name": "Layer1", "parent": "Layer2"},
      {"name": "Layer2", "display": {"type": "particle", "file": "lizi/gone.plist"}},
      {"name": "Layer3", "display": {"type": "image", "file": "body.png", "frame": true}}],
     "movements": [{"name": "daiji", "duration": 1}, {"name": "daiji", "frames": 3}]},
    {"name": "guanka"}]
})",
         {":3: images[0]: no such image \"Atlases/gone.png\"", ":4: sheets[0]: no such sprite sheet \"Atlases/gone.plist\"",
          ":7: armatures[0].bones[0].parent: parent \"Layer2\" names no earlier bone",
          ":8: armatures[0].bones[1].display.file: no such particle plist \"lizi/gone.plist\"",
          ":10: armatures[0].movements[1].name: duplicate movement name \"daiji\" (first at armatures[0].movements[0])",
          ":11: armatures[1].name: duplicate armature name \"guanka\" (first at armatures[0])"}},
        {"skeleton", R"({"kind": "skeleton", "animations": [
  {"name": "01", "duration": 1},
  {"name": "01", "duration": 2}]})",
         {":3: animations[1].name: duplicate animation name \"01\" (first at animations[0])"}},
        {"format error", R"({
  "kind": "node",
  "root": {"children": [{},
    {"position": [1, 2, 3]}]}
})",
         {":4: root.children[1].position: expected [x, y]"}},
        {"not JSON", "{\n  \"kind\": \"node\",\n  \"root\": {\"type\" \"Node\"}\n}\n", {":3: not JSON: "}},
    };
    for (const auto& c : cases) {
        // The expectations sit in a shared loop, so without this label a failure would not tell
        // which case it belongs to.
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".json";
        const ToolRun r = check(file, c.text);
        EXPECT_EQ(r.status, 1) << r.output;
        // The summary is what proves that nothing more was reported: ten entries under "missing
        // files" demand "missing files.json: 10 problems", and the single one under "skeleton"
        // demands "1 problem". The colon before the number keeps a count of 11 from passing as 1.
        std::vector<std::string> lines;
        for (const auto& l : c.lines) lines.push_back(file + l);
        // and nothing else
        lines.push_back(file + ": " + std::to_string(c.lines.size()) + (c.lines.size() == 1 ? " problem" : " problems"));
        expectLines(r, lines);
        // Frame names of sprite sheets are not files: never reported.
        EXPECT_EQ(r.output.find("body.png"), std::string::npos) << r.output;
    }
}

// Covers the printed form of timelines and armatures, and two files refused outright. Unlike the
// table above, the lists here are not complete: no summary count is checked, only the status and
// the given texts.
TEST_F(EditcheckTest, PrintsEachKindAndRejectsWrongTypesAndUnknownKinds) {
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::vector<std::string> lines;   // each must appear in the output
    };
    // The second movement gives frames instead of a duration, and 30 frames must print as 0.5s,
    // that is 60 frames to the second. Movements are numbered from 0 in file order. The rejected
    // cases expect only path and message, so the layout of their text is free to change.
    const std::vector<Case> cases = {
        {"timeline", R"({"kind": "node", "root": {"type": "Node", "name": "root", "children": [
            {"type": "Button", "name": "NextOne", "size": [220, 90], "position": [320, 200]}]},
          "timeline": {"duration": 60, "animations": [{"name": "loop", "start": 31, "end": 60}]}})",
         0, {"  Node \"root\"", "    Button \"NextOne\" pos=(320, 200) size=220x90", "animation \"loop\" 31-60"}},
        {"armature", R"({"kind": "armature", "armatures": [{"name": "guanzi", "movements": [
            {"name": "daiji", "duration": 1, "loop": true}, {"name": "shouji", "frames": 30}]}]})",
         0, {"armature \"guanzi\"", "movement 0 \"daiji\" 1s loop", "movement 1 \"shouji\" 0.5s"}},
        {"wrong member type", R"({"kind": "legacyLayout", "root": {"children": [{}, {"position": [1, 2, 3]}]}})", 1,
         {"root.children[1].position: expected [x, y]"}},
        {"unknown kind", R"({"kind": "movie"})", 1, {"kind: unknown kind \"movie\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = check(std::string(c.name) + ".json", c.text);
        EXPECT_EQ(r.status, c.status) << r.output;
        expectLines(r, c.lines);
    }
}

// Pins down the three exit codes: 0 when there is nothing to report or help was asked for, 1 when
// a file has a problem, 2 when the command line cannot be used.
TEST_F(EditcheckTest, ExitStatusOverSeveralFilesAndUsage) {
    const std::string good = dir.write("good.csb", R"({"kind": "node", "root": {"type": "Node"}})");
    // The misspelt "tpye" is the fault under test. It must count as one problem only, so the type
    // that is now absent from the node may not be reported as a second.
    const std::string bad = dir.write("bad.csb", R"({"kind": "node", "root": {"tpye": "Node"}})");
    // One bad file decides the status of the whole run, yet the good one is still printed.
    ToolRun r = editcheck({"--assets", dir.path(), good, bad});
    EXPECT_EQ(r.status, 1);
    expectLines(r, {"good.csb: node", "bad.csb:1: root.tpye: unknown member", "bad.csb: 1 problem"});
    // The good file alone gives 0, which shows that the 1 above came from the bad one.
    EXPECT_EQ(editcheck({"--assets", dir.path(), good}).status, 0);
    EXPECT_EQ(editcheck({}).status, 2);
    // A size that is not WIDTHxHEIGHT is a usage error even though the file beside it is valid.
    EXPECT_EQ(editcheck({"--size", "wide", good}).status, 2);
    r = editcheck({"--help"});
    EXPECT_EQ(r.status, 0);
    expectLines(r, {"usage: editcheck"});
}

// A folder named with --assets and no file: every editor file under it is checked, a table of the
// game's own in .json is not taken for one, and a damaged .json is.
TEST_F(EditcheckTest, FolderAloneChecksEveryEditorFileUnderIt) {
    // Lies two folders down, so it is found only if the search goes into subfolders.
    dir.write("deep/er/broken.csb", R"({"kind": "node", "root": {"tpye": "Node"}})");
    // Well-formed JSON without a "kind" member, which is what sets it apart from hero.json next to
    // it.
    dir.write("levels/headers.json", R"({"levels": [1, 2, 3]})");
    dir.write("spine/hero.json", R"({"kind": "skeleton", "animations": [{"name": "idle", "duration": 1}]})");
    // Cut off after a comma, so it does not parse and its kind cannot be read from a finished
    // document; it must be reported all the same.
    dir.write("spine/torn.json", R"({"kind": "skeleton", )");
    // No file is named, so the files from SetUp are picked up as well, and the list below expects
    // two of them.
    ToolRun r = editcheck({"--assets", dir.path()});
    EXPECT_EQ(r.status, 1) << r.output;
    expectLines(r, {"nest.csb: node", "arm.ExportJson: armature", "hero.json: skeleton",
                    "broken.csb:1: root.tpye: unknown member", "torn.json:1: not JSON"});
    // The name may not turn up at all, neither as a checked file nor with a problem.
    EXPECT_EQ(r.output.find("headers.json"), std::string::npos) << r.output;

    // A second folder is needed because the first now holds broken files. This one has a single
    // good file, so status 0 shows that the folder form can succeed.
    gbtest::TempDir clean{"editcheck-clean"};
    clean.write("a.csb", R"({"kind": "node", "root": {"type": "Node"}})");
    EXPECT_EQ(editcheck({"--assets", clean.path()}).status, 0);
    // A folder that does not exist gives 2, not the 0 that "nothing found, nothing wrong" would
    // suggest.
    EXPECT_EQ(editcheck({"--assets", clean.path() + "/missing"}).status, 2);
}
