// The script engine's built-in code kept compiled between launches: the file's checks, the first
// start writing it, a later process starting from it, and a damaged or stale file ignored,
// written again and logged once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/SelfHostedCache.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

namespace es = engine::script;
using es::SelfHostedCacheState;

namespace {

// Checks the stored cache of the engine's compiled built-in code at two levels. The first case
// writes and reads cache files directly and compares the state given for each altered copy. The
// other cases start a script host on a temporary folder, then look at the reported state, the log
// lines and the file's bytes. A second start needs a new process, so they rerun
// StartInAFreshProcess, passing the folder and the expected state through these two environment
// variables.
constexpr const char* kFolderVariable = "GBTEST_CACHE_FOLDER";
constexpr const char* kExpectVariable = "GBTEST_CACHE_EXPECT";

// Copies by length, not up to a terminator, so zero bytes inside a binary payload take part in the
// comparisons.
std::string bytesOf(const es::SelfHostedCacheFile& f) {
    return std::string(reinterpret_cast<const char*>(f.payload()), f.payloadSize);
}

// Filters out the other "jsb" lines of a host start, so the cases can count cache messages
// exactly: one after a write, none after a valid start.
std::vector<std::string> cacheLines(const gbtest::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& t : log.texts("jsb"))
        if (t.find("script engine cache") != std::string::npos) out.push_back(t);
    return out;
}

// Code that runs on the engine's built-in (self-hosted) functions.
constexpr const char* kBuiltIns =
    "[3, 1, 2].sort((a, b) => a - b).map(x => x * 2).join() + ' ' + Array.from('ab').join('-') + ' ' +"
    " 'x'.padStart(3, '.') + ' ' + [1, [2, [3]]].flat(Infinity).length";
// Sorting and doubling give 2,4,6; Array.from splits 'ab' into a-b; padStart fills 'x' to three
// characters with two dots; the flattened array has 3 elements.
constexpr const char* kBuiltInsResult = "2,4,6 a-b ..x 3";

}  // namespace

TEST(SelfHostedCache, ReadTakesOnlyAWholeFileOfThisKey) {
    gbtest::TempDir dir("cache");
    const std::string path = dir.file("c");
    const std::string payload(1000, 'p');
    const auto* data = reinterpret_cast<const uint8_t*>(payload.data());
    ASSERT_TRUE(es::writeSelfHostedCache(path, "key one", data, payload.size()));
    // The whole file, header included. The damaged rows below are made from copies of it.
    const std::string good = dir.read("c");

    const es::SelfHostedCacheFile valid = es::readSelfHostedCache(path, "key one");
    ASSERT_EQ(SelfHostedCacheState::Valid, valid.state);
    EXPECT_EQ(payload, bytesOf(valid));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(valid.payload()) % 16) << "the engine reads it in place";

    struct Case {
        const char* what;
        std::string bytes;   // empty: no file
        const char* key;
        SelfHostedCacheState expected;
    };
    std::string flipped = good;
    // The length stays the same, so a check of sizes alone would accept this file.
    flipped[flipped.size() - 10] ^= 0x20;
    std::string otherMagic = good;
    otherMagic[0] = 'X';
    std::string longer = good + "tail";
    std::string sizeField = good;
    // The file keeps its length, so the stored size no longer agrees with the 1000 payload bytes
    // present.
    sizeField[16] ^= 1;   // the payload's size
    // Stale means a whole file under another key, Damaged a file that fails its own checks. "key
    // on" against "key one" shows that the full key must match, not just its beginning.
    const Case cases[] = {
        {"no file", "", "key one", SelfHostedCacheState::Missing},
        {"another build's key", good, "key two", SelfHostedCacheState::Stale},
        {"a key that is a prefix", good, "key on", SelfHostedCacheState::Stale},
        {"cut short", good.substr(0, good.size() - 1), "key one", SelfHostedCacheState::Damaged},
        {"cut inside the header", good.substr(0, 20), "key one", SelfHostedCacheState::Damaged},
        {"a payload byte changed", flipped, "key one", SelfHostedCacheState::Damaged},
        {"bytes after the payload", longer, "key one", SelfHostedCacheState::Damaged},
        {"not our file", otherMagic, "key one", SelfHostedCacheState::Damaged},
        {"a size field changed", sizeField, "key one", SelfHostedCacheState::Damaged},
        {"an empty file", std::string(), "key one", SelfHostedCacheState::Damaged},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("case-") + c.what;
        // The expected state decides whether a file is made, not the bytes: "no file" and "an
        // empty file" both carry empty bytes, but the second must exist on disk to be Damaged
        // instead of Missing.
        if (c.expected != SelfHostedCacheState::Missing) dir.write(name, c.bytes);
        EXPECT_EQ(c.expected, es::readSelfHostedCache(dir.file(name), c.key).state) << c.what;
    }
}

TEST(SelfHostedCache, TheFirstStartWritesItAndALaterProcessStartsFromIt) {
    gbtest::TempDir dir("cache-first");
    // Set before the host starts, because the start looks for the cache in the writable folder and
    // writes it there.
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    gbtest::LogCapture log;
    gbtest::startScriptHost();
    EXPECT_EQ(SelfHostedCacheState::Missing, es::lastSelfHostedCacheState());
    EXPECT_EQ(kBuiltInsResult, gbtest::js(kBuiltIns));
    // Asserted, since the next line indexes the first entry.
    ASSERT_EQ(1u, cacheLines(log).size());
    EXPECT_NE(std::string::npos, cacheLines(log)[0].find("missing"));
    const es::SelfHostedCacheFile written = es::readSelfHostedCache(dir.file(es::kSelfHostedCacheName),
                                                                    es::selfHostedCacheKey());
    ASSERT_EQ(SelfHostedCacheState::Valid, written.state);
    // A well-formed file with next to no code in it would pass the state check above but fail
    // here.
    EXPECT_GT(written.payloadSize, 10000u);

    EXPECT_TRUE(gbtest::rerunCase("SelfHostedCache.StartInAFreshProcess",
                                  {std::string(kFolderVariable) + "=" + dir.path(),
                                   std::string(kExpectVariable) + "=valid"}));
    // The later start left the file as it was.
    EXPECT_EQ(bytesOf(written), bytesOf(es::readSelfHostedCache(dir.file(es::kSelfHostedCacheName),
                                                                es::selfHostedCacheKey())));
}

TEST(SelfHostedCache, ADamagedOrStaleFileIsIgnoredWrittenAgainAndLoggedOnce) {
    gbtest::TempDir dir("cache-bad");
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    gbtest::startScriptHost();
    const std::string path = dir.file(es::kSelfHostedCacheName);
    const es::SelfHostedCacheFile good = es::readSelfHostedCache(path, es::selfHostedCacheKey());
    ASSERT_EQ(SelfHostedCacheState::Valid, good.state);
    const std::string goodBytes = dir.read(es::kSelfHostedCacheName);

    std::string flipped = goodBytes;
    // XOR with a nonzero value is sure to change the byte, whatever it held.
    flipped[goodBytes.size() / 2] ^= 0x55;
    std::string stale;
    {
        gbtest::TempDir other("cache-other");
        // The good payload under a different key: the file is whole in itself, so the key alone
        // makes it stale.
        ASSERT_TRUE(es::writeSelfHostedCache(other.file("c"), "library 0000; engine of another build",
                                             good.payload(), good.payloadSize));
        stale = other.read("c");
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"a changed byte", flipped, "damaged"},
        {"cut short", goodBytes.substr(0, goodBytes.size() / 3), "damaged"},
        {"garbage", std::string(4096, '\x7f'), "damaged"},
        {"another build's", stale, "stale"},
    };
    for (const Case& c : cases) {
        // Each row overwrites the file that the previous child process wrote again, so the rows do
        // not build on each other's damage.
        dir.write(es::kSelfHostedCacheName, c.bytes);
        EXPECT_TRUE(gbtest::rerunCase("SelfHostedCache.StartInAFreshProcess",
                                      {std::string(kFolderVariable) + "=" + dir.path(),
                                       std::string(kExpectVariable) + "=" + c.expected}))
            << c.what;
        // Compares the complete file, not just the payload, so a rewrite must give the same bytes
        // as the first write.
        EXPECT_EQ(goodBytes, dir.read(es::kSelfHostedCacheName)) << c.what << ": written again";
    }
}

// Started by the two cases above: a host start in a fresh process on their folder.
TEST(SelfHostedCache, StartInAFreshProcess) {
    const char* folder = std::getenv(kFolderVariable);
    const char* expect = std::getenv(kExpectVariable);
    // In an ordinary run of the whole suite the variables are unset and getenv gives null.
    // Skipping here also keeps null out of the string uses below.
    if (!gbtest::isRerunCase() || !folder || !expect) GTEST_SKIP() << "started by the cases above";
    engine::FileUtils::getInstance()->setWritablePath(folder);
    gbtest::LogCapture log;
    gbtest::startScriptHost();
    // The state is compared by name because the expectation arrives as environment text.
    EXPECT_STREQ(expect, es::selfHostedCacheStateName(es::lastSelfHostedCacheState()));
    EXPECT_EQ(kBuiltInsResult, gbtest::js(kBuiltIns));
    const std::vector<std::string> lines = cacheLines(log);
    // A start from a valid file is silent; a damaged or stale one leaves a single line saying the
    // file was written again.
    if (std::string(expect) == "valid") {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find("written again")) << lines[0];
    }
}
