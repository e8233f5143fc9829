// The commands of README.md and docs/*.md run as written. Each indented command line of a file
// (a code block of the Markdown, outside fences, whose program is a path or a build tool) is run
// as from the project's folder, with "build/" standing for this build's folder, and must exit
// with status 0; a renamed option, program or file then fails here. Commands that build, need root or
// the network, take minutes or write into the project's tree are not run; the short list of their
// prefixes is kNotRun. Of a `make run RUN_ARGS="..."`, the runner is run with those arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

struct DocCommand {
    int line = 0;
    std::string text;   // as written, a trailing comment included
};

// Prefixes (after any VAR=value words) of the commands left alone: the make targets and the build
// tools build or run the suite; the scripts install packages or need root; the test and benchmark
// programs are run by ctest and the suite already; the pictures' command rewrites docs/pictures/.
const char* const kNotRun[] = {"make",
                               "cmake",
                               "ctest",
                               "scripts/",
                               "build/tests/",
                               "build/bench/",
                               "build/bin/gamebox --script assets/pictures.play"};

// Programs that count as commands although their name holds no "/".
const char* const kToolNames[] = {"make", "cmake", "ctest", "python3"};

bool isAssignment(const std::string& word) {
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    return std::all_of(word.begin(), word.begin() + static_cast<long>(eq),
                       [](unsigned char c) { return std::isupper(c) || std::isdigit(c) || c == '_'; });
}

// The command without its leading VAR=value words.
std::string withoutAssignments(const std::string& command) {
    std::istringstream words(command);
    std::string word;
    std::size_t at = 0;
    while (words >> word && isAssignment(word)) at = command.find(word, at) + word.size();
    const std::size_t start = command.find_first_not_of(' ', at);
    return start == std::string::npos ? std::string() : command.substr(start);
}

// `make run RUN_ARGS="..."` is not run, but its arguments are: the runner's part of it, as make
// would start it after the build. Empty when the command is no such make run.
std::string runnerPartOfMakeRun(const std::string& command) {
    const std::string bare = withoutAssignments(command);
    const std::string head = "make run RUN_ARGS=\"";
    if (bare.compare(0, head.size(), head) != 0) return "";
    const std::size_t close = bare.find('"', head.size());
    if (close == std::string::npos) return "";
    return "build/bin/gamebox --assets assets " + bare.substr(head.size(), close - head.size());
}

bool isCommand(const std::string& text) {
    std::istringstream words(withoutAssignments(text));
    std::string program;
    if (!(words >> program)) return false;
    if (program.find('/') != std::string::npos) return program[0] != '#';
    return std::find(std::begin(kToolNames), std::end(kToolNames), program) != std::end(kToolNames);
}

bool notRun(const std::string& command) {
    const std::string bare = withoutAssignments(command);
    for (const char* prefix : kNotRun)
        if (bare.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) return true;
    return false;
}

// The indented code lines of a Markdown text (four spaces or more, opened by a blank line) that
// are commands; fenced blocks hold synopses and diagrams, not commands, and are skipped.
std::vector<DocCommand> indentedCommands(const std::string& markdown) {
    std::vector<DocCommand> out;
    std::istringstream lines(markdown);
    std::string line;
    bool fenced = false, inBlock = false, blankBefore = true;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t first = line.find_first_not_of(' ');
        const bool blank = first == std::string::npos;
        if (!blank && line.compare(first, 3, "```") == 0) {
            fenced = !fenced;
            inBlock = false;
        } else if (!fenced && !blank) {
            inBlock = first >= 4 && (inBlock || blankBefore);
            if (inBlock && isCommand(line.substr(first))) out.push_back({number, line.substr(first)});
        }
        blankBefore = blank;
    }
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "build/" at the start of a word stands for this build's folder (a sanitizer build's too).
std::string inThisBuild(const std::string& command) {
    std::string out;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const bool wordStart = i == 0 || command[i - 1] == ' ' || command[i - 1] == '=' || command[i - 1] == '"';
        if (wordStart && command.compare(i, 6, "build/") == 0) {
            out += gbtest::binaryDir() + "/";
            i += 5;
        } else {
            out += command[i];
        }
    }
    return out;
}

TEST(DocsCommands, ExtractsIndentedCommandsOnly) {
    const std::string markdown =
        "Intro text\n"
        "\n"
        "    make run     # a comment\n"
        "    build/bin/gamebox --script assets/demo.play\n"
        "\n"
        "- a list item\n"
        "  build/bin/zpk in a list item's wrapped line\n"
        "      build/bin/zpk right after a text line, no blank: a continuation\n"
        "\n"
        "    wait 1.5                 # play-script lines name no program\n"
        "    tap Panel_root/Button_exit\n"
        "    java com/libAD/ADManagerNative nativeOpenResult 1 2\n"
        "\n"
        "    \"children\": [\n"
        "\n"
        "```\n"
        "build/bin/editcheck [--assets DIR]... FILE...\n"
        "    build/bin/editcheck indented inside a fence\n"
        "```\n"
        "\n"
        "      ZELTO_MINIGAME_PAY_KEYS=1 build/bin/gamebox --script assets/shop.play\n"
        "    LC_ALL=de_DE.UTF-8 make test\n"
        "    scripts/fresh-machine.sh trixie\n";
    struct Expected {
        int line;
        const char* text;
        bool run;
    };
    const Expected expected[] = {
        {3, "make run     # a comment", false},
        {4, "build/bin/gamebox --script assets/demo.play", true},
        {21, "ZELTO_MINIGAME_PAY_KEYS=1 build/bin/gamebox --script assets/shop.play", true},
        {22, "LC_ALL=de_DE.UTF-8 make test", false},
        {23, "scripts/fresh-machine.sh trixie", false},
    };
    const std::vector<DocCommand> found = indentedCommands(markdown);
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].text, expected[i].text);
        EXPECT_EQ(!notRun(found[i].text), expected[i].run) << found[i].text;
    }
    EXPECT_EQ(runnerPartOfMakeRun("K=1 make run RUN_ARGS=\"--script assets/shop.play\""),
              "build/bin/gamebox --assets assets --script assets/shop.play");
    EXPECT_EQ(runnerPartOfMakeRun("make run"), "");
    EXPECT_EQ(inThisBuild("A=build/x build/bin/zpk list build/y.zpk"),
              "A=" + gbtest::binaryDir() + "/x " + gbtest::binaryDir() + "/bin/zpk list " + gbtest::binaryDir() + "/y.zpk");
}

// The files whose commands are run: the README and every document of docs/.
std::vector<std::string> documents() {
    std::vector<std::string> out{"README.md"};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(gbtest::sourceDir()) / "docs", ec))
        if (entry.path().extension() == ".md") out.push_back("docs/" + entry.path().filename().string());
    std::sort(out.begin() + 1, out.end());
    return out;
}

class DocumentCommands : public ::testing::TestWithParam<std::string> {};

TEST_P(DocumentCommands, RunAsWritten) {
    const fs::path path = fs::path(gbtest::sourceDir()) / GetParam();
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    // The commands name the sample folder as "assets/" from the project's folder; they run in a
    // folder of their own that shows the same one, so the pictures and files a command leaves in
    // its current folder stay out of the project's tree.
    gbtest::TempDir here("docs-commands");
    fs::create_directory_symlink(fs::path(gbtest::sourceDir()) / "assets", fs::path(here.path()) / "assets");
    for (const DocCommand& c : indentedCommands(readFile(path))) {
        const std::string where = GetParam() + ":" + std::to_string(c.line) + ": " + c.text;
        std::string command = c.text;
        if (notRun(c.text)) {
            command = runnerPartOfMakeRun(c.text);
            if (command.empty()) {
                std::printf("not run: %s\n", where.c_str());
                continue;
            }
            // The variables before make reach the runner too.
            const std::string bare = withoutAssignments(c.text);
            command = c.text.substr(0, c.text.size() - bare.size()) + command;
        }
        std::printf("run: %s (%s)\n", where.c_str(), command.c_str());
        const gbtest::ProgramRun r =
            gbtest::runProgram("/bin/sh", {"-c", "cd " + gbtest::shellQuote(here.path()) + " && " + inThisBuild(command)});
        EXPECT_EQ(r.status, 0) << where << "\n" << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentCommands, ::testing::ValuesIn(documents()),
                         [](const ::testing::TestParamInfo<std::string>& document) {
                             std::string name;
                             for (char c : document.param.substr(0, document.param.size() - 3))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The README's own commands are found: a change to the extraction that lost them would pass every
// document above without running anything.
TEST(DocsCommands, TheReadmesCommandsAreFound) {
    std::vector<std::string> texts;
    for (const DocCommand& c : indentedCommands(readFile(fs::path(gbtest::sourceDir()) / "README.md")))
    {
        std::string text = c.text.substr(0, c.text.find(" #"));
        text.erase(text.find_last_not_of(' ') + 1);
        texts.push_back(text);
    }
    for (const char* command : {"make run", "make test", "build/bin/editcheck --assets assets/plim"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), command), texts.end()) << command;
}

}  // namespace
