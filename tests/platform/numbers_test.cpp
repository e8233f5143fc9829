// Numbers and text under a decimal-comma locale: what the kit reads and writes stays "0.5", and a
// JVM host puts the numbers back to the C locale after the JVM took the environment's.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "core/Lexical.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Value.h"
#include "platform/numbers.h"
#include "tests/support/harness.h"
#include "tools/host/jvm_host.h"

namespace {

// The process runs with a decimal comma while it lives (when the machine has such a locale).
class DecimalComma : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) return;
        GTEST_SKIP() << "no de_DE locale on this machine";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(DecimalComma, TheCLibraryWouldWriteAComma) {
    // The premise of the cases below: without care, text and numbers would change.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_EQ(std::string(buf), "0,5");
    EXPECT_EQ(std::atof("-4.5"), -4.0);
}

TEST_F(DecimalComma, ConversionsKeepThePoint) {
    struct Row {
        const char* text;
        double value;
    };
    for (const Row& r : {Row{"0.5", 0.5}, Row{"-4.5", -4.5}, Row{" 1e3x", 1000}, Row{"+2.25", 2.25}, Row{"abc", 0}}) {
        EXPECT_EQ(platform::parseDouble(r.text), r.value) << r.text;
        EXPECT_EQ(platform::parseFloat(r.text), static_cast<float>(r.value)) << r.text;
        EXPECT_EQ(platform::toDouble(r.text), r.value) << r.text;
    }
    char* end = nullptr;
    const char* text = "1.5,2";
    EXPECT_EQ(platform::parseDouble(text, &end), 1.5);
    EXPECT_EQ(end, text + 3);
    EXPECT_EQ(platform::toDouble(nullptr), 0.0);
    EXPECT_EQ(platform::formatC("%f", 1.0 / 3), "0.333333");
    EXPECT_EQ(platform::formatC("%.1f|%g|%d", 2.0, 0.1, 7), "2.0|0.1|7");
    EXPECT_EQ(platform::formatC("%.3f", 1e300).size(), 305u);   // longer than any small buffer
    char buf[8];
    EXPECT_EQ(platform::formatC(buf, sizeof buf, "%g", 1.5), 3);
    EXPECT_EQ(std::string(buf), "1.5");
}

TEST_F(DecimalComma, StoresAndValuesKeepThePoint) {
    gbtest::TempDir dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    engine::Settings* s = engine::Settings::getInstance();
    s->setDoubleForKey("third", 1.0 / 3);
    s->setStringForKey("negative", "-4.5");
    EXPECT_EQ(s->getStringForKey("third"), "0.3333333333333333");
    EXPECT_EQ(s->getDoubleForKey("third", 0), 1.0 / 3);
    EXPECT_EQ(s->getDoubleForKey("negative", 0), -4.5);
    EXPECT_EQ(s->getFloatForKey("negative", 0), -4.5f);
    EXPECT_EQ(engine::Value(std::string("0.5")).asDouble(), 0.5);
    EXPECT_EQ(engine::Value(0.1).asString(), "0.1");
    double d = 0;
    zelto::lexical::lexical_convert("0.5", d);
    EXPECT_EQ(d, 0.5);
    std::string text;
    zelto::lexical::lexical_convert(0.25f, text);
    EXPECT_EQ(text, "0.2500000");
}

TEST(JvmHost, NumbersAreTheCLocalesOnceTheJvmRuns) {
    if (host::jvmStarted()) GTEST_SKIP() << "the JVM of this process started before";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    std::setlocale(LC_NUMERIC, "C");
    // The JVM takes the process locale from the environment as it starts.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    gbtest::jvm();
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
}

}  // namespace
