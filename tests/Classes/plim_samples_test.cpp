// The mini-games' sample folder assets/plim/ as the games and pages read it: every layout is a
// valid editor file holding the widgets the code looks up by name, every generated sample has the
// size its table gives, the text dictionaries give every key, and every ad position the games
// open is configured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ad/ADConfig.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Value.h"
#include "tests/support/harness.h"

namespace {

// The static string is built on the first call and returned by reference from then on, so the many
// path joins below share one copy. It has no slash at its end, which is why callers add "/" before
// a relative name.
const std::string& plim() {
    static const std::string dir = gbtest::sourceDir() + "/assets/plim";
    return dir;
}

// Binary mode keeps picture bytes untranslated. A file that cannot be opened gives an empty string
// rather than a failure here, so the callers have to notice it: pictureSize returns false for an
// empty string, and an empty table fails the row count at the end of its test.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every editor file of the folder: layouts and node files, armatures, skeletons.
std::vector<std::string> editorFiles() {
    std::vector<std::string> out;
    // The walk goes into subfolders, and the paths kept are relative to the folder, such as
    // animation/reward.csb, because the tests use that form as a key. The extension test is
    // case-sensitive.
    for (const auto& e : std::filesystem::recursive_directory_iterator(plim())) {
        const std::string ext = e.path().extension().string();
        if (ext == ".csb" || ext == ".ExportJson" || ext == ".json")
            out.push_back(std::filesystem::relative(e.path(), plim()).string());
    }
    // Directory iteration has no set order; sorting gives editcheck the same argument order on
    // each run.
    std::sort(out.begin(), out.end());
    return out;
}

// The printed tree of each file, as editcheck gives it ("FILE: kind" starts a file's part).
std::map<std::string, std::string> checkedTrees(const gbtest::ProgramRun& run, const std::vector<std::string>& files) {
    // Cuts one long program output into a part for each file. The starting offsets are collected
    // first and the text is cut afterwards, because a part's end is known only once the next start
    // is. A file whose header is not in the output gets no entry, and the caller sees that when it
    // looks the name up.
    std::map<std::string, std::string> trees;
    std::vector<std::pair<size_t, std::string>> starts;
    for (const auto& f : files) {
        // The first match of the relative path followed by a colon and a space counts as the
        // header, so it is found even when a longer path is printed in front of it.
        const size_t at = run.output.find(f + ": ");
        if (at != std::string::npos) starts.emplace_back(at, f);
    }
    // Pairs sort by offset first, so the parts follow the order of the output, whatever order the
    // files were passed in.
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < starts.size(); ++i) {
        // A part runs up to the next start, and the last one to the end of the output. With starts
        // at 0 and 120 in 300 characters, the parts are 0 to 120 and 120 to 300.
        const size_t end = i + 1 < starts.size() ? starts[i + 1].first : run.output.size();
        trees[starts[i].second] = run.output.substr(starts[i].first, end - starts[i].first);
    }
    return trees;
}

// Runs editcheck once over the whole folder, then uses its output twice: for the table of wanted
// names and for the hex start patterns. An empty file list stops the test at once, since a run
// without files would prove nothing.
TEST(PlimSamples, EveryEditorFilePassesEditcheckAndLayoutsHoldTheWidgetsLookedUp) {
    const std::vector<std::string> files = editorFiles();
    ASSERT_FALSE(files.empty());
    std::vector<std::string> args = {"--assets", plim()};
    for (const auto& f : files) args.push_back(plim() + "/" + f);
    const gbtest::ProgramRun run = gbtest::runProgram(gbtest::binaryDir() + "/bin/editcheck", args);
    // A bad status does not stop the test, so the name checks below still run and can show which
    // layout is at fault.
    EXPECT_EQ(run.status, 0) << run.output;

    // The names each page, game or effect finds its nodes by (a missing one is a null node in the
    // code that looks it up), and the timeline animations it plays.
    const std::map<std::string, std::vector<std::string>> wanted = {
        {"animation/hongbao.csb", {"button_1", "button_5", "chouqu", "title", "animation \"hongbao\""}},
        {"animation/reward.csb", {"dimond-2", "dimond-8", "\"prop\""}},
        {"animation/guang.csb", {"animation \"guang\""}},
        {"animation/xiaochu.csb", {"animation \"red_line\""}},
        {"animation/prop_skill_laser.csb", {"skill4_red", "animation \"red\""}},
        {"animation/prop_skill_paint.csb", {"skill2_bai", "animation \"change\""}},
        {"animation/guider.csb", {"Image_1", "\"zi\"", "zi_1", "zi_9", "Text_1", "Text_2"}},
        {"animation/guider_fillup.csb", {"\"zi\"", "Text_1", "Text_6", "Image_1", "text_jixu", "tiaoguo"}},
        {"animation/background_onezero.csb", {"\"node\"", "recentscore", "hightestscore", "\"fnt\"", "\"pause\""}},
        {"animation/PausePage_Z.csb",
         {"\"cp\"", "Button_jx", "Button_cx", "\"cha\"", "Button_help", "Button_home", "Button_music1", "Button_music2"}},
        {"animation/PausePage_Y.csb",
         {"Button_jx", "Button_cx", "\"cha\"", "Button_help", "Button_home", "Button_music1", "Button_music2"}},
        {"animation/background_tetris_Z.csb",
         {"Node_next", "NextOne", "level_di", "mubiao_di", "fenshu", "\"num\"", "Button_pause", "Button_left",
          "Button_right", "Button_down", "Button_downdown", "Button_flush"}},
        {"animation/background_host.csb",
         {"level_di", "mubiao_di", "fenshu", "\"num\"", "Button_pause", "Button_rotate", "Node_next"}},
        {"animation/faildpage.csb", {"Button_jxtg", "Button_mffh", "\"cha\""}},
        {"animation/faildpage_zim.csb", {"Button_jxtg", "Button_mfjs", "Button_cxks", "Button_zan", "\"cha\""}},
        {"animation/settlelayer.csb", {"\"cp\"", "\"cha\"", "Button_fhzy", "Button_zlyc"}},
        {"animation/levelupnode.csb", {"levelnum", "wz_mubiao", "\"score\""}},
        {"limithblayer.csb", {"Button_lq", "Button_cha"}},
        {"animation/hugift_Z.csb",
         {"\"bg\"", "\"reward\"", "reward1", "reward2", "Button_Cancel", "Button_Lingqu", "xx_line2_2",
          "animation \"xingxinglibao\"", "animation \"xingxinglibao_loop\"", "animation \"loop\""}},
        {"animation/tgLevel.csb", {"Button_cha", "\"node\"", "ListView \"ListView\"", "\"Item\"", "node_1", "node_4"}},
        {"animation/background_jixian_Z_1.csb", {"jdt_time", "time_num", "\"hong\"", "\"normal\""}},
        {"animation/mainpage_qubo.csb",
         {"Button_dj", "Button_xl", "Button_ts", "Button_sorb", "Button_td", "Button_set", "Button_help", "Button_sound1",
          "Button_sound2", "Button_turn", "Button_mfzs", "XieYi", "Button_xiyi_3", "Button_xiyi_4", "xiyi_5", "Button_hpb",
          "Button_Action", "Button_shop", "Button_qd", "Button_xs", "Button_new"}},
        {"animation/ExitGame.csb", {"\"cp\"", "Button_exit", "Button_continue", "\"cha\""}},
        {"animation/jinliBack.csb", {"Button_1", "Button_2", "Button_3"}},
        {"animation/dailygift_qubo.csb",
         {"\"node\"", "\"cp\"", "\"cha\"", "day_1", "day_7", "zhezhao", "\"sure\"", "fnt_mflq", "fnt_ylq", "diamondnum",
          "\"add\"", "\"num\""}},
        {"animation/rankroot.csb", {"\"sure\"", "\"cancel\"", "\"cha\""}},
        {"animation/firstTip.csb", {"Button_1", "Button_2"}},
        {"animation/gift_Favorable.csb", {"libao", "Diamond", "ColorClean", "guangquan", "Label_Price", "\"sure\"", "Button_Cancel"}},
        {"animation/FavorGiftNode2.csb", {"animation \"lihe\"", "animation \"lihe_jihe\""}},
        {"animation/guanquandi.csb", {"animation \"loop\""}},
        {"animation/gift_Limit.csb", {"libao", "Diamond", "Label_Price", "Button_Cancel", "Button_Lingqu"}},
        {"animation/gift_newhand.csb", {"\"node\"", "libao", "guangquan", "pricefont", "numfont", "\"sure\"", "\"cha\""}},
        {"animation/shop_2.csb",
         {"Node_1", "Node_2", "Node_5", "Node_sp_1", "Node_sp_2", "Node_sp_3", "zuanshi_0", "num4-1", "money4", "\"buy\"",
          "diamondnum", "\"cha\"", "animation \"loop\""}},
        {"animation/shop2.csb", {"diamondnum", "\"cha\""}},
        {"animation/LimitFavorable_1.csb", {"Button_back", "Button_buy", "\"bt\""}},
        {"animation/LimitGift_1.csb", {"Button_back", "Button_buy", "\"bt\""}},
        {"animation/FillUpProp.csb",
         {"\"diamond\"", "\"add\"", "prop1", "prop3", "\"buy\"", "huise", "zuanshi", "rank1", "rank3", "\"start\"", "\"cha\""}},
        {"animation/guoguangift.csb",
         {"\"Out\"", "\"In\"", "pricefont", "Card1", "Card6", "Button_out", "\"Num\"", "Button_Lingqu", "Button_Cancel",
          "animation \"loop\""}},
        {"animation/gift_new_xsyh.csb", {"Button_cha", "Button_2"}},
        {"animation/Truntable.csb",
         {"\"node\"", "tab_back", "reward_1", "reward_8", "\"back\"", "turnshow", "tx_hyq_4", "mfcj", "menu_1", "menu_2",
          "tab_title", "diamondnum", "tipShow", "tip1", "tip2", "\"cha\"", "animation \"light\""}},
        {"animation/diamondtip_get_Z.csb", {"Button_mffh", "\"cha\""}},
        {"animation/LevelWin.csb", {"Button_gb", "Button_lq"}},
        {"lizi/deredur/xiaochu.ExportJson", {"armature \"xiaochu\"", "Layer24", "Layer18", "\"single_boom\"", "\"lizi_boom\""}},
        {"lizi/liuxingyu/jianglishike.ExportJson", {"armature \"jianglishike\"", "\"shexian\""}},
    };
    const auto trees = checkedTrees(run, files);
    // A layout without a tree ends the test here, because the iterator could not be read after
    // that. A name that is not found is only recorded, so one run lists the names lacking from a
    // layout together.
    for (const auto& w : wanted) {
        SCOPED_TRACE(w.first);
        auto it = trees.find(w.first);
        ASSERT_NE(it, trees.end()) << "no layout " << w.first;
        // The name is copied, not referenced, because the quoting below changes it and the table
        // is const. Entries with a space, such as an animation with its quoted name, and entries
        // already in quotes are searched for as they stand.
        for (std::string name : w.second) {
            // A node name is matched quoted, as the tree prints it (never a piece of a picture's path).
            if (name.find(' ') == std::string::npos && name[0] != '"') name = "\"" + name + "\"";
            // The closing quote keeps button_1 from matching button_10. The search covers the
            // whole tree, so it shows that a name occurs in the layout, but not at what depth or
            // under which parent.
            EXPECT_NE(it->second.find(name), std::string::npos) << name << "\n" << it->second;
        }
    }
    // The hex board's ten start patterns name cells q_r_colour, each on the board (|q - r| <= 4).
    for (int k = 1; k <= 10; ++k) {
        // The longest path, animation/Angle/map10.csb, has 25 characters, so with its terminator
        // it fits in the 32 bytes.
        char name[32];
        std::snprintf(name, sizeof name, "animation/Angle/map%02d.csb", k);
        // This has to stop the test, because trees.at below throws for a key that is not in the
        // map.
        ASSERT_TRUE(trees.count(name)) << name;
        std::istringstream lines(trees.at(name));
        std::string line;
        int cells = 0;
        while (std::getline(lines, line)) {
            int q = -1, r = -1, colour = -1;
            // The leading space in the format skips whatever indentation the tree uses. Lines that
            // do not yield three numbers are other nodes or properties and are passed over, so a
            // misspelt cell name is skipped here rather than reported.
            if (std::sscanf(line.c_str(), " Node \"%d_%d_%d\"", &q, &r, &colour) != 3) continue;
            ++cells;
            // For example 4_0_2 is on the board, as |4 - 0| is 4, while 5_0_2 is off it although
            // both numbers lie within 0 to 8. The colour is read but its range is not checked.
            EXPECT_TRUE(q >= 0 && q <= 8 && r >= 0 && r <= 8 && std::abs(q - r) <= 4) << name << ": " << line;
        }
        // Without this count, a map in which no name parsed as a cell would pass with nothing
        // checked.
        EXPECT_GT(cells, 0) << name;
    }
}

// Width and height from a PNG's IHDR or a JPEG's SOF marker; false when neither is found.
bool pictureSize(const std::string& bytes, unsigned* w, unsigned* h) {
    // Reads n bytes at an offset as a big-endian number: 00 00 02 80 gives 640. The cast to
    // unsigned char matters because plain char may be signed, and a byte such as d8 would then
    // fill the high bits with ones. There is no bounds check in here, so callers test the size
    // first.
    auto be = [&](size_t at, int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    // The PNG signature takes 8 bytes and the chunk length 4, so the IHDR type sits at 12, the
    // width at 16 and the height at 20. That makes 24 the least size that can be read. The
    // comparison starts at 1 to step over the signature's non-text first byte.
    if (bytes.size() >= 24 && bytes.compare(1, 3, "PNG") == 0 && bytes.compare(12, 4, "IHDR") == 0) {
        *w = be(16, 4);
        *h = be(20, 4);
        return true;
    }
    // JPEG: walk the marker segments up to the first start-of-frame (C0-CF but C4, C8, CC).
    if (bytes.size() < 4 || be(0, 2) != 0xffd8) return false;
    // At each turn i stands on a marker's ff byte. Nine bytes must remain, because the frame width
    // read below ends at i + 8.
    for (size_t i = 2; i + 9 <= bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) != 0xff) return false;
        const unsigned marker = static_cast<unsigned char>(bytes[i + 1]);
        // C4, C8 and CC lie within the frame range but do not start a frame (C4, for one, holds
        // Huffman tables), so reading a size from them would give nonsense.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            *h = be(i + 5, 2);
            *w = be(i + 7, 2);
            return true;
        }
        // A segment's length counts its own two bytes but not the marker's, hence the extra 2. A
        // segment at 2 with length 16 puts the next marker at 20. Even a length of 0 moves i
        // forward, so the loop ends on damaged data too.
        i += 2 + be(i + 2, 2);
    }
    return false;
}

// The check goes one way, from the table to the folder: a file that the table does not list is not
// reported.
TEST(PlimSamples, EveryRowOfTheTableHasItsFileWithTheTablesSize) {
    std::istringstream table(readFile(gbtest::sourceDir() + "/assets/plim_samples.txt"));
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        // When the line has no #, find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Blank lines and lines holding just a comment leave no words. They are skipped before the
        // count, so rows counts real entries.
        if (w.empty()) continue;
        ++rows;
        SCOPED_TRACE(line);
        ASSERT_GE(w.size(), 2u);
        if (w[0] == "tmx") {
            // One map per level of the range, named by the pattern.
            ASSERT_EQ(w.size(), 4u);
            // Both ends of the range are included. A word that is not a number makes std::stoi
            // throw, which gtest reports as a failure of this test.
            for (int level = std::stoi(w[2]); level <= std::stoi(w[3]); ++level) {
                char name[64];
                // The table's second word is itself the format, so it must hold one integer
                // conversion: a pattern ending in %02d turns level 3 into 03. The result is cut at
                // 63 characters.
                std::snprintf(name, sizeof name, w[1].c_str(), level);
                EXPECT_TRUE(std::filesystem::is_regular_file(plim() + "/" + name)) << name;
            }
            // A tmx row has to leave here, as its second word is a pattern and would fail the
            // plain file check below.
            continue;
        }
        const std::string file = plim() + "/" + w[1];
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
        if (w[0] == "png" || w[0] == "jpg") {
            // Options after the size (text=, sectors=) change the look, never the size.
            ASSERT_GE(w.size(), 4u);
            // Words past the size must look like key=value, so a stray extra number in a row is
            // caught.
            for (size_t i = 4; i < w.size(); ++i) EXPECT_NE(w[i].find('='), std::string::npos) << w[i];
            unsigned width = 0, height = 0;
            ASSERT_TRUE(pictureSize(readFile(file), &width, &height)) << file;
            // The sizes are compared as text, so the table must write them in plain decimal: 0640
            // would not match 640.
            EXPECT_EQ(std::to_string(width), w[2]);
            EXPECT_EQ(std::to_string(height), w[3]);
        } else if (w[0] == "fnt" || w[0] == "skeleton") {
            // The font's page and the skeleton's atlas and page sit beside it.
            for (size_t i = 2; i < (w[0] == "fnt" ? 3u : 4u); ++i)
                EXPECT_TRUE(std::filesystem::is_regular_file(plim() + "/" + w[i])) << w[i];
        }
    }
    // An unreadable table comes back as an empty string and would pass with no rows, so the count
    // guards against that.
    EXPECT_GT(rows, 0);
}

TEST(PlimSamples, BothDictionariesGiveEveryKeyAndFormatsTakeOneNumber) {
    auto* fu = engine::FileUtils::getInstance();
    const engine::ValueMap plain = fu->getValueMapFromFile(plim() + "/config/hanzi_config.xml");
    const engine::ValueMap z = fu->getValueMapFromFile(plim() + "/config/hanzi_config_Z.xml");
    const char* keys[] = {"diamondless", "hongbaotip", "liujiaoguider1", "liujiaoguider2", "fangkuaiguider1",
                          "fangkuaiguider2", "xialuoguider1", "xialuoguider9", "dianjitip5", "FillUpProp1",
                          "FillUpProp3", "xieyi", "PAY_RESULT_SUCCESS", "PAY_RESULT_FAIL", "PAY_RESULT_CANCEL",
                          "rankdataload", "huodong"};
    // The texts the code fills in with one number.
    const char* formats[] = {"guanshu", "mubiao", "hb3", "zuanshi", "rewardscore", "retaincandy"};
    for (const engine::ValueMap* d : {&plain, &z}) {
        // The && stops before at() when the key is absent, so that case is a recorded failure and
        // not an exception.
        for (const char* k : keys) EXPECT_TRUE(d->count(k) && !d->at(k).asString().empty()) << k;
        for (const char* k : formats) {
            ASSERT_TRUE(d->count(k)) << k;
            const std::string text = d->at(k).asString();
            size_t conversions = 0;
            // Stepping on by 2 moves past the whole conversion. Any other use of the sign, such as
            // %% or %s, fails the comparison and is counted as well. A lone % at the end also
            // fails, and the next find then starts past the end and gives npos.
            for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 2)) {
                EXPECT_EQ(text.compare(i, 2, "%d"), 0) << k << ": " << text;
                ++conversions;
            }
            // With no conversion the number would not be shown; with two, the second would read an
            // argument that was not passed.
            EXPECT_EQ(conversions, 1u) << k << ": " << text;
        }
    }
    // Comparing the key sets works in both directions and also covers keys outside the lists
    // above. The texts themselves may differ between the two dictionaries.
    std::set<std::string> a, b;
    for (const auto& kv : plain) a.insert(kv.first);
    for (const auto& kv : z) b.insert(kv.first);
    EXPECT_EQ(a, b);
}

// Each pair is a position's name and the type it must have. The type is also used to look up the
// source list, so a position that is configured but has no source of its type fails as well.
TEST(PlimSamples, EveryMiniGameAdPositionLoadsFromThePackagedConfig) {
    const auto config = zelto::ad::ADConfig::createFromXml(readFile(gbtest::sourceDir() + "/assets/ConfigAD.xml"));
    ASSERT_NE(config, nullptr);
    const std::pair<const char*, const char*> positions[] = {
        {"home_mfzs", "video"},      {"level_win_mfzs", "video"},     {"level_fail_mfzs", "video"},
        {"rotary_mfzs", "video"},    {"dj_mfzs", "video"},            {"level_win", "plaque"},
        {"level_fail", "plaque"},    {"pause", "plaque"},             {"qhb", "plaque"},
        {"game_in", "plaque"},       {"game_out", "plaque"},          {"banner", "banner"},
        {"pause_banner", "banner"},  {"qhb_banner", "banner"},        {"restart_game_banner", "banner"},
        {"question_banner", "banner"}, {"rotary_banner", "banner"},   {"game_gift_banner", "banner"},
        {"yuans", "msg"},
    };
    for (const auto& p : positions) {
        // A position that is not found ends the test, since its fields are read right after.
        const auto position = config->adPositions.getAdPosition(p.first);
        ASSERT_NE(position, nullptr) << p.first;
        EXPECT_EQ(position->type, p.second) << p.first;
        EXPECT_GT(position->rate, 0) << p.first;
        // Each kind of position has a placement to serve it.
        EXPECT_FALSE(config->adSources.getSourceList(p.second).empty()) << p.first;
    }
    // The level-win interstitial opens by level (kt::showOfLevelwin reads these).
    const auto win = config->adPositions.getAdPosition("level_win");
    ASSERT_NE(win, nullptr);
    // The two values are only checked to be non-empty; whether they hold numbers is not tested.
    EXPECT_FALSE(win->getValue("startLevel").empty());
    EXPECT_FALSE(win->getValue("intervalLevel").empty());
}

}  // namespace
