// Pages opened through com/libZelto/CoreManagerNative: guards, arguments, the channel pages'
// addresses and the feedback page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/KitSettings.h"
#include "services/Pages.h"
#include "tests/services/online.h"

namespace {

// Compares what the page openers do with the Java calls they cause, read as text lines from the
// test journal. The fixture writes a packaged channel document before the base set-up runs, then
// gives the Java side short identity values, so the page addresses and the feedback query can be
// written out in full. The last case uses no fixture, and so runs without a started device.
const std::string kClass = "com/libZelto/CoreManagerNative.";

class Pages : public online::Kit {
protected:
    void SetUp() override {
        device.assets.write("MMChnl.xml", online::channelDocument({{"Debug", "1"},
                                                                   {"headline", "https://n.example/today"},
                                                                   {"bonus", "https://r.example/board"}}));
        online::Kit::SetUp();
        // The base set-up has just given these same keys its own values, so the short ones must be
        // set after it. Clearing the journal comes last, so a case starts without lines from the
        // set-up.
        gbtest::setBehaviour("Utils.get_appid", "123");
        gbtest::setBehaviour("Utils.get_prjid", "45");
        gbtest::setBehaviour("Utils.get_lsn", "abc");
        gbtest::clearJournal();
    }
};

TEST_F(Pages, OpenersPassTheirTextsAndSkipEmptyAddresses) {
    // An empty list of lines means that no Java call may happen. The downloader and the community
    // page differ from the web openers: an empty address still makes a call, with no argument.
    const struct {
        std::function<void()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {[] { zelto::browser::open("https://a.example"); }, {"openUrl(https://a.example)"}},
        {[] { zelto::browser::open(""); }, {}},
        {[] { zelto::browser::openInnerWeb("https://b.example"); }, {"openInnerUrl(https://b.example)"}},
        {[] { zelto::browser::openInnerWeb(""); }, {}},
        {[] { zelto::browser::openDialogWeb("https://c.example", "t"); }, {"openDialogWeb(https://c.example, t)"}},
        {[] { zelto::browser::openDialogWeb("", "t"); }, {}},
        {[] { zelto::browser::openActivityWeb("https://d.example", ""); }, {"openActivityWeb(https://d.example, )"}},
        {[] { zelto::browser::openActivityWeb("", "t"); }, {}},
        {[] { zelto::feedback::openEmail("me@example.com", "hi"); }, {"openEmail(me@example.com, hi)"}},
        {[] { zelto::AppDownloaer::open(""); }, {"downloadApp()"}},
        {[] { zelto::AppDownloaer::open("https://e.example/a.apk"); }, {"downloadApp(https://e.example/a.apk)"}},
        {[] { zelto::community::open(""); }, {"openCommunity()"}},
    };
    for (const auto& c : cases) {
        // The journal gathers lines across calls, so without this a row would also see the lines
        // of the rows before it.
        gbtest::clearJournal();
        c.call();
        std::vector<std::string> expected;
        for (const auto& l : c.lines) expected.push_back(kClass + l);
        EXPECT_EQ(gbtest::journalLines(), expected);
    }
    EXPECT_TRUE(zelto::community::open("https://f.example"));
    // Java now answers "0", and the opener must hand that on as false although the address is
    // good.
    gbtest::setBehaviour("CoreManagerNative.openCommunity", "0");
    EXPECT_FALSE(zelto::community::open("https://f.example"));
}

TEST_F(Pages, ChannelPagesOpenOnlyWithAChannelAddress) {
    // The channel document has no element for this page, so its address is empty and open() below
    // must stay away from Java.
    EXPECT_EQ(zelto::activity::getUrl(), "");
    EXPECT_EQ(zelto::notice::getUrl(), "https://n.example/today");
    EXPECT_EQ(zelto::rank::getUrl(), "https://r.example/board");
    gbtest::clearJournal();
    EXPECT_FALSE(zelto::activity::open());
    EXPECT_TRUE(gbtest::journalLines().empty());
    EXPECT_TRUE(zelto::notice::open());
    // Java refuses, yet the call is made: the journal below holds openRank as well, while open()
    // gives false.
    gbtest::setBehaviour("CoreManagerNative.openRank", "0");
    EXPECT_FALSE(zelto::rank::open());
    EXPECT_EQ(gbtest::journalLines(), (std::vector<std::string>{kClass + "openNotice(https://n.example/today)",
                                                                 kClass + "openRank(https://r.example/board)"}));
}

TEST_F(Pages, FeedbackPageCarriesTheIdentityInBase64) {
    zelto::KitSettings::set(zelto::KitSettings::kRealNameService, "https://help.example");
    zelto::feedback::open();
    const auto opened = gbtest::journalOf("com/libZelto/CoreManagerNative");
    // The 24 bytes of the text give exactly 32 Base64 characters, so no "=" padding shows up in
    // the address.
    EXPECT_EQ(zelto::base64_encode("appid=123&pid=45&lsn=abc"), "YXBwaWQ9MTIzJnBpZD00NSZsc249YWJj");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].line(), kClass + "openActivityWeb(https://help.example/feedback/questionFeedback.html"
                                         "?value=YXBwaWQ9MTIzJnBpZD00NSZsc249YWJj, )");
}

TEST(PagesWithoutJava, BooleanOpenersGiveFalse) {
    // No JVM in this process.
    EXPECT_FALSE(zelto::community::open("https://f.example"));
    // These two openers return nothing to compare, so the case only needs them to come back.
    zelto::browser::open("https://a.example");
    zelto::AppDownloaer::open("https://a.example");
}

}  // namespace
