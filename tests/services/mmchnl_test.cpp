// Channel switches: one document into one set (typed members, the map, the computed "redpacket"),
// and the local set built from the packaged file and the stored copy of the last download.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Preferences.h"
#include "channel/MMChnl.h"
#include "tests/services/online.h"

namespace {

using online::channelDocument;

// Makes a missing key comparable as text; building a std::string from a null pointer is undefined
// behaviour.
std::string valueOf(const zelto::MMChnl& set, const char* key) {
    const char* v = set.getValueForKey(key);
    return v ? v : "(null)";
}

TEST(ChannelSet, DocumentsIntoTypedMembersAndTheMap) {
    zelto::MMChnl set;
    // The defaults before any document differ from member to member, so an absent key cannot be
    // taken for 0.
    EXPECT_EQ(1, set.mm);
    EXPECT_EQ(-1, set.giftDelay);
    EXPECT_EQ(1, set.ad);
    const std::string doc = channelDocument({{"mm", " 0 "},
                                             {"headline", "https://h.example/notice"},
                                             {"timestamp", "1700000000123"},
                                             {"tavo", "3,4"},
                                             {"wxpay", "x7"},
                                             {"apiResp", "http://resp.example"},
                                             {"unknownKey", "kept"},
                                             {"gift", "1"},
                                             {"gift", "2"}});
    ASSERT_TRUE(set.initParam(doc));
    EXPECT_EQ("0", valueOf(set, "mm"));   // trimmed at both ends
    EXPECT_EQ(0, set.mm);
    EXPECT_EQ("https://h.example/notice", set.headline);
    // The value needs more than 32 bits; a narrower member would cut it.
    EXPECT_EQ(1700000000123LL, set.timestamp);
    EXPECT_EQ(3, set.tavo);   // the number that begins the text; readers split the text by key
    // The map keeps the whole text while the typed member holds only the leading number.
    EXPECT_EQ("3,4", valueOf(set, "tavo"));
    // "x7" does not begin with a number, so the member becomes 0, with no search for the 7 further
    // on.
    EXPECT_EQ(0, set.wxpay);
    EXPECT_EQ("http://resp.example", set.apiResp);
    EXPECT_EQ("kept", valueOf(set, "unknownKey"));
    EXPECT_EQ(2, set.gift);   // the last occurrence wins
    EXPECT_EQ("2", valueOf(set, "gift"));
    EXPECT_EQ(-1, set.giftDelay);   // absent keeps its default
    EXPECT_EQ("(null)", valueOf(set, "bonus"));
    EXPECT_EQ(doc, set.getMMChnl());
}

TEST(ChannelSet, RejectedDocuments) {
    zelto::MMChnl set;
    // Starts from a loaded set, so that a rejected document that moved a member would show against
    // mm 5 and bonus "b".
    ASSERT_TRUE(set.initParam(channelDocument({{"mm", "5"}, {"bonus", "b"}})));
    struct Case {
        const char* name;
        std::string text;
        // True when the document is refused only after its values have gone into the map, as
        // happens with a non-zero resultCode.
        bool replacesMap;
    };
    // The order matters, as one set goes through all cases. The resultCode case must stay last: it
    // leaves "3" in the map, and the cases before it expect that key to be absent.
    const Case cases[] = {
        {"not XML", "<response><mm>7</mm>", false},
        {"no response", "<?xml version=\"1.0\"?><other><mm>7</mm></other>", false},
        // The reader recurses per level: this would run the stack out instead of being refused.
        {"nested past any real reply", [] {
             std::string text = "<response>";
             for (int i = 0; i < 100000; ++i) text += "<a>";
             return text;
         }(), false},
        {"non-zero resultCode", channelDocument({{"resultCode", "3"}, {"mm", "7"}}), true},
    };
    for (const Case& c : cases) {
        gbtest::LogCapture log;
        EXPECT_FALSE(set.initParam(c.text)) << c.name;
        EXPECT_EQ(5, set.mm) << c.name;             // typed members never move on a rejection
        EXPECT_EQ("b", set.bonus) << c.name;
        EXPECT_EQ(c.text, set.getMMChnl()) << c.name;   // the text is kept either way
        EXPECT_EQ(c.replacesMap ? "3" : "(null)", valueOf(set, "resultCode")) << c.name;
        EXPECT_EQ(c.replacesMap, log.contains("init MMChnlNet Fail, resultCode = 3", "MMChannelLog")) << c.name;
    }
    // Refused before the text is taken over, so the text of the last rejected document is still
    // there.
    EXPECT_FALSE(set.initParam(""));
    EXPECT_NE("", set.getMMChnl());   // an empty text changes nothing
    // Earlier rejections leave no trace: the same set loads again, and resultCode 0 counts as
    // success just like an absent one.
    EXPECT_TRUE(set.initParam(channelDocument({{"resultCode", "0"}, {"mm", "9"}})));
    EXPECT_EQ(9, set.mm);
}

class RedPacket : public online::Kit {};

TEST_F(RedPacket, ComputedFromCashAndHowTheAppWasInstalled) {
    // The installation's type comes from the Java side; the organicType in a document has no say,
    // as the last two cases show by giving the same result.
    gbtest::setBehaviour("Utils.getOrganicType", "1");
    struct Case {
        std::vector<std::pair<std::string, std::string>> pairs;
        const char* expected;
    };
    // Only cash "1" switches it on. Cash "2" gives "0", the same as no cash at all.
    const Case cases[] = {
        {{}, "0"},
        {{{"cash", "2"}}, "0"},
        {{{"cash", "1"}}, "1"},
        {{{"cash", "1"}, {"organicType", "1"}}, "1"},   // an organic installation
        {{{"cash", "1"}, {"organicType", "0"}}, "1"},
    };
    for (const Case& c : cases) {
        zelto::MMChnl set;
        ASSERT_TRUE(set.initParam(channelDocument(c.pairs)));
        EXPECT_STREQ(c.expected, set.getValueForKey("redpacket")) << c.pairs.size();
    }
    zelto::MMChnl withKey;
    ASSERT_TRUE(withKey.initParam(channelDocument({{"redpacket", "1"}})));
    EXPECT_STREQ("0", withKey.getValueForKey("redpacket"));   // computed, never read from the document
}

TEST_F(RedPacket, OffOnAnInstallationThatIsNotOrganic) {
    gbtest::setBehaviour("Utils.getOrganicType", "2");
    zelto::MMChnl set;
    // Cash and the document's own organicType both speak for "1", but the installation's type 2
    // overrules them.
    ASSERT_TRUE(set.initParam(channelDocument({{"cash", "1"}, {"organicType", "1"}})));
    EXPECT_STREQ("0", set.getValueForKey("redpacket"));
}

class LocalSet : public online::Kit {
protected:
    // Goes through the function under test instead of writing the preference by hand, so the key
    // and the flush to disk are covered too.
    void store(const std::string& text) {
        zelto::MMChnlLocal::saveMMChnlToFile(text);
    }
};

TEST_F(LocalSet, StoredCopyOverlaysThePackagedDocument) {
    // The packaged document is applied first and the stored one over it. A typed member changes
    // only if the second document names it, while the map is replaced as a whole.
    device.assets.write("MMChnl.xml", channelDocument({{"mm", "0"}, {"bonus", "packaged"}, {"more", "4"}}));
    store(channelDocument({{"bonus", "stored"}, {"cash", "1"}}));
    EXPECT_NE(std::string::npos, device.writable.read("ZeltoPrefs.xml").find("<MMChnl>")) << "flushed";
    zelto::MMChnlLocal set;
    // True says that a final set was found, here because a stored copy exists.
    EXPECT_TRUE(set.genMMChnl());
    EXPECT_TRUE(set.isInited());
    EXPECT_EQ(0, set.mm);   // from the packaged document
    EXPECT_EQ(4, set.more);
    EXPECT_EQ("(null)", valueOf(set, "mm"));   // but the map is the stored copy's
    EXPECT_EQ("stored", set.bonus);
    EXPECT_EQ("1", valueOf(set, "cash"));
}

TEST_F(LocalSet, PackagedDebugDocumentIsFinal) {
    device.assets.write("MMChnl.xml", channelDocument({{"Debug", "1"}, {"bonus", "packaged"}}));
    // Present only to be passed over: the Debug switch in the packaged document stops the loading
    // before this copy.
    store(channelDocument({{"bonus", "stored"}}));
    zelto::MMChnlLocal set;
    EXPECT_TRUE(set.genMMChnl());
    EXPECT_EQ("packaged", set.bonus);
}

TEST_F(LocalSet, PackagedDocumentAloneIsUsableButNotFinal) {
    device.assets.write("MMChnl.xml", channelDocument({{"bonus", "packaged"}}));
    zelto::MMChnlLocal set;
    // False does not mean failure here: the set is loaded, but nothing marks it as final.
    EXPECT_FALSE(set.genMMChnl());
    EXPECT_TRUE(set.isInited());
    EXPECT_EQ("packaged", set.bonus);
    EXPECT_TRUE(set.genMMChnl());   // loaded once: a second call reads nothing
}

TEST_F(LocalSet, NothingToReadKeepsTheDefaults) {
    zelto::MMChnlLocal set;
    EXPECT_FALSE(set.genMMChnl());
    EXPECT_FALSE(set.isInited());
    EXPECT_EQ(1, set.mm);
    EXPECT_EQ("(null)", valueOf(set, "mm"));
    // Being computed, this key has a value even when the map is empty, where other keys give null.
    EXPECT_STREQ("0", set.getValueForKey("redpacket"));
}

}  // namespace
