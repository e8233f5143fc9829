// Device and app identity: values from the Java side's behaviours, the packaged configuration
// files, the system properties, the live getters, the country index and the identity JSON.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <ctime>

#include "core/FileUtils.h"
#include "core/SysConfig.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "platform/android/properties.h"
#include "tests/support/device.h"
#include "zp/FileUtils.h"

namespace {

// Checks the identity values the kit gathers about the device and the app from scripted Java
// answers, packaged XML files and system properties. The first request for the instance reads most
// values once, so a test must put its answers and files in place before it calls config(). The
// live getters are different: they go to Java when called, and the journal of Java calls shows how
// often. The last tests use a small subclass to check the base rules for country index, JSON and
// date without a device.
class Identity : public ::testing::Test {
protected:
    void SetUp() override { device.start(); }
    // Deliberately not called in SetUp: the first call fills the values, so fetching it early
    // would read the answers before a test has set them.
    zelto::SysConfig* config() { return zelto::SysConfig::getInstance(); }
    // Counts the calls journalled since the journal was last cleared, so tests either clear it
    // first or compare two counts.
    size_t calls(const std::string& method) { return gbtest::journalOf("com/google/extra/platform/Utils", method).size(); }
    gbtest::Device device;
};

TEST_F(Identity, ValuesComeFromTheJavaSideFilesAndProperties) {
    // Each key is the Java class and method, each value the string that method will return.
    // Numbers are given as text too, so the conversion is tested as well.
    const std::pair<const char*, const char*> answers[] = {
        {"Utils.get_ext_path", "/sdcard/game"}, {"Utils.get_wrt_path", "/data/files"}, {"Utils.get_imsi", "4600123"},
        {"Utils.get_imei", "8600456"},          {"Utils.get_lsn", "lsn-1"},           {"Utils.macaddress", "aa:bb"},
        {"Utils.get_mobile", "13800000000"},    {"Utils.get_appid", "app-9"},         {"Utils.get_appkey", "key-9"},
        {"Utils.get_prjid", "prj-3"},           {"Utils.get_mmid", "mm-4"},           {"Utils.getPayTimes", "3"},
        {"Utils.get_package_name", "com.x.y"},  {"Utils.getAppName", "Bubbles"},      {"Utils.get_app_ver", "2.1"},
        {"Utils.getCountry", "CA"},             {"Utils.getDeviceType", "pad"},       {"Utils.getChannel", "ch-7"},
    };
    for (const auto& a : answers) gbtest::setBehaviour(a.first, a.second);
    android::setSystemProperty("ro.product.model", "Model Z");
    // Set to empty on purpose, to show that an empty property does not count as a value.
    android::setSystemProperty("ro.build.version.sdk", "");
    device.assets.write("ConfigZelto.xml", "<ConfigZelto><SupportGames>1,2,5</SupportGames></ConfigZelto>");
    device.assets.write("feedata.xml", "<?xml version=\"1.0\"?><data><appid>300009</appid></data>");

    // Opened before config() because the method ID lines are logged while the instance is first
    // being filled.
    gbtest::LogCapture log;
    zelto::SysConfig* c = config();
    // Only the text up to " = " is compared, since the ID itself may differ between runs.
    for (const char* id : {"netState", "extpath", "wrtpath", "imsi", "imei", "lsn", "macaddress", "mobile", "appid",
                           "appkey", "prjid", "mmid", "paytimes", "package", "appname", "version", "app_installed",
                           "channel"})
        EXPECT_TRUE(log.contains("jmethodID_get_" + std::string(id) + " = ", "SysConfigLog")) << id;
    // Both folders gain a trailing slash that Java did not send.
    EXPECT_EQ("/sdcard/game/", c->getExtPath());
    EXPECT_EQ("/data/files/", c->getWritablePath());
    EXPECT_EQ("4600123", c->getImsi());
    EXPECT_EQ("8600456", c->getImei());
    EXPECT_EQ("lsn-1", c->getLsn());
    EXPECT_EQ("aa:bb", c->getMacaddress());
    EXPECT_EQ("13800000000", c->getMobile());
    EXPECT_EQ("app-9", c->getAppid());
    EXPECT_EQ("key-9", c->getAppkey());
    EXPECT_EQ("prj-3", c->getPrjid());
    EXPECT_EQ("mm-4", c->getMmid());
    // This one comes from feedata.xml, not from Java, which is why it differs from the "app-9"
    // that getAppid returns.
    EXPECT_EQ("300009", c->getMmAppid());
    EXPECT_EQ(3, c->getPayTimes());
    EXPECT_EQ("com.x.y", c->getPackage());
    EXPECT_EQ("Bubbles", c->getAppName());
    EXPECT_EQ("2.1", c->getAppVersion());
    EXPECT_EQ("CA", c->getCountry());
    EXPECT_EQ(3, c->getCountryIndex());
    // Java's "pad" is turned into "2". The comparison is case-sensitive: the next test sends "Pad"
    // and gets "1".
    EXPECT_EQ("2", c->getDeviceType());
    EXPECT_EQ("ch-7", c->getChannel());
    EXPECT_EQ("1,2,5", c->getSupportGames());
    EXPECT_EQ("Model Z", c->getMoilemodel());
    EXPECT_EQ("", c->getSystemVersion());   // an empty property leaves the value as it was
    EXPECT_EQ("11", c->getOSVersion());
    EXPECT_EQ("", c->getUUID());
    // Filled once: a later init asks Java nothing more.
    const size_t imeiCalls = calls("get_imei");
    // The count is taken just before and compared after, so the check holds however many calls the
    // first fill needed.
    c->init();
    EXPECT_EQ(imeiCalls, calls("get_imei"));
}

TEST_F(Identity, ConfigurationFilesWithTheWrongShapeKeepTheirDefaults) {
    gbtest::setBehaviour("Utils.get_ext_path", "");
    gbtest::setBehaviour("Utils.getDeviceType", "Pad");
    // Both files are well-formed XML but have the wrong root element, so their inner values must
    // not be picked up.
    device.assets.write("ConfigZelto.xml", "<Other><SupportGames>1</SupportGames></Other>");
    device.assets.write("feedata.xml", "<fee><appid>1</appid></fee>");
    EXPECT_EQ("", config()->getSupportGames());
    // The two defaults differ: this one is the text "null", not an empty string. Code testing only
    // for empty would take it as a real id.
    EXPECT_EQ("null", config()->getMmAppid());
    // The slash is added even to an empty Java answer, so the result is "/" and not "".
    EXPECT_EQ("/", config()->getExtPath());
    EXPECT_EQ("1", config()->getDeviceType());
}

TEST_F(Identity, ConfigurationFilesAreReadFromArchivesFirst) {
    // The loose file and the archive hold the same name with different ids, so the id returned
    // shows which one was read.
    device.assets.write("feedata.xml", "<data><appid>on disk</appid></data>");
    gbtest::makeArchive(device.assets.file("script.zpk"), {{"feedata.xml", "<data><appid>packed</appid></data>"}});
    zelto::FileUtils::getInstance();   // archives are read through the kit's file layer
    // The archive has to be added before config() is first called, because the id is read during
    // that first fill. A result of 0 means it was added.
    ASSERT_EQ(0, zp::FileUtils::getInstance()->addZpkFile("script.zpk"));
    EXPECT_EQ("packed", config()->getMmAppid());
}

TEST_F(Identity, LiveGetters) {
    gbtest::setBehaviour("Utils.get_net_state", "4");
    // The same answer serves both checks below, so the kit itself must look for the asked name in
    // it: one listed name matches, the absent one does not.
    gbtest::setBehaviour("Utils.checkAppInstall", "com.other.app, com.more");
    gbtest::setBehaviour("Utils.getElapsedRealtime", "123456789");
    gbtest::setBehaviour("Utils.getAdvertisingId", "ad-id");
    gbtest::setBehaviour("Utils.getOrganicType", "-1");
    zelto::SysConfig* c = config();
    EXPECT_EQ(4, c->getNetState());
    EXPECT_TRUE(c->get_app_installed("com.other.app"));
    EXPECT_FALSE(c->get_app_installed("com.absent"));
    EXPECT_EQ(123456789, c->get_ElapsedRealtime());
    EXPECT_FALSE(c->isRoot());
    c->setStringToPasterBoard("copied text");
    // This must stop the test on failure, since the next line reads entry 0 of the journal.
    ASSERT_EQ(1u, calls("setStringToPasterBoard"));
    EXPECT_EQ("copied text", gbtest::journalOf("com/google/extra/platform/Utils", "setStringToPasterBoard")[0].args[0]);

    gbtest::clearJournal();
    EXPECT_EQ("ad-id", c->getAdvertisingId());
    EXPECT_EQ("ad-id", c->getAdvertisingId());
    // Two reads make two Java calls, so the advertising id is not remembered.
    EXPECT_EQ(2u, calls("getAdvertisingId"));

    // Java is asked until it has an answer other than -1, then never again.
    EXPECT_EQ(-1, c->getOrganicType());
    gbtest::setBehaviour("Utils.getOrganicType", "2");
    EXPECT_EQ(2, c->getOrganicType());
    gbtest::setBehaviour("Utils.getOrganicType", "5");
    EXPECT_EQ(2, c->getOrganicType());
    // Three reads but only two calls: -1 was not kept, 2 was, and the later 5 is never seen.
    EXPECT_EQ(2u, calls("getOrganicType"));
}

// Without an answer set, the Java side's elapsed time is the library's clock: a scripted run's
// virtual seconds reach it, not the machine's uptime.
TEST_F(Identity, ElapsedRealtimeFollowsTheLibrarysClock) {
    // Switched before the first reading so that both readings come from the same clock.
    platform::testing::useManualClock(1798383845);
    zelto::SysConfig* c = config();
    const std::int64_t before = c->get_ElapsedRealtime();
    platform::testing::advanceSeconds(90.5);
    // The value is in milliseconds: 90.5 seconds add 90500. Only the difference is checked, so the
    // starting value does not matter.
    EXPECT_EQ(before + 90500, c->get_ElapsedRealtime());
    // Put back so that later tests do not run on a clock that stands still.
    platform::testing::useRealClock();
}

TEST_F(Identity, AppJsonKeepsEachValueInsideItsString) {
    // If this were pasted in unescaped, its quote would close the lsn string and the rest would
    // become a second tavoAppKey member.
    gbtest::setBehaviour("Utils.get_lsn", "a\",\"tavoAppKey\":\"stolen");
    gbtest::setBehaviour("Utils.getPayTimes", "4");
    const std::string json = config()->genAppJsonString();
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    ASSERT_FALSE(doc.HasParseError()) << json;
    // rapidjson keeps duplicate members, so an injected one would raise this count to ten even
    // though the text would still parse.
    EXPECT_EQ(9u, doc.MemberCount());
    EXPECT_STREQ("a\",\"tavoAppKey\":\"stolen", doc["lsn"].GetString());
    EXPECT_STREQ("", doc["tavoAppKey"].GetString());
    EXPECT_STREQ("com.fennix.glowpoparcade", doc["packageName"].GetString());
    // The scripted "4" comes out as 0, whereas "3" was passed through in the first test.
    EXPECT_EQ(0, config()->getPayTimes());
}

TEST_F(Identity, GenerateSignExport) {
    JNIEnv* env = gbtest::jvm();
    jclass utils = env->FindClass("com/google/extra/platform/Utils");
    ASSERT_NE(nullptr, utils);
    // The signature must match the Java declaration exactly: a String and an int in, a String out.
    // Otherwise the lookup gives null and the call below cannot be made.
    jmethodID sign = env->GetStaticMethodID(utils, "generateSign", "(Ljava/lang/String;I)Ljava/lang/String;");
    ASSERT_NE(nullptr, sign);
    auto out = static_cast<jstring>(env->CallStaticObjectMethod(utils, sign, env->NewStringUTF("a=1&b=2"), jint(7)));
    ASSERT_NE(nullptr, out);
    const char* text = env->GetStringUTFChars(out, nullptr);
    // Calling the C++ function with the same arguments gives the expected value, so the export
    // must hand over both unchanged and return the result as it is.
    EXPECT_EQ(zelto::utils::generateSign("a=1&b=2", 7), text);
    EXPECT_EQ(32u, std::string(text).size());
    // The characters belong to the VM until released, so this comes after the last use of text.
    env->ReleaseStringUTFChars(out, text);
}

TEST(IdentityWithoutJava, ValuesStayEmptyUntilAnInitWithJava) {
    // The kit asked before the library reached a Java VM: nothing from Java, and no failure.
    gbtest::Device device;
    device.assets.write("ConfigZelto.xml", "<ConfigZelto><SupportGames>4</SupportGames></ConfigZelto>");
    zelto::SysConfig* c = zelto::SysConfig::getInstance();
    EXPECT_EQ("", c->getImei());
    // Empty rather than "/", unlike the case where Java answers with an empty string: without Java
    // the slash is not added either.
    EXPECT_EQ("", c->getExtPath());
    // The "null" default is not there yet; it appears only after the init below has looked for the
    // file.
    EXPECT_EQ("", c->getMmAppid());
    EXPECT_EQ(0, c->getNetState());
    EXPECT_FALSE(c->get_app_installed("com.other.app"));
    EXPECT_EQ(0, c->get_ElapsedRealtime());
    EXPECT_EQ("", c->getAdvertisingId());
    // Here -1 again means that there is no answer yet.
    EXPECT_EQ(-1, c->getOrganicType());

    device.start();
    gbtest::setBehaviour("Utils.get_imei", "imei-late");
    gbtest::setBehaviour("Utils.get_ext_path", "/sdcard/late");
    // The instance already exists, so starting Java changes nothing by itself and init has to be
    // called again. The earlier attempt must not count as the one-time fill, or these values would
    // stay empty.
    c->init();
    EXPECT_EQ("imei-late", c->getImei());
    EXPECT_EQ("/sdcard/late/", c->getExtPath());
    EXPECT_EQ("4", c->getSupportGames());
    EXPECT_EQ("null", c->getMmAppid());
    EXPECT_EQ(1, c->getNetState());
}

// The base class's own rules, on an identity whose country and values a test sets.
class FixedIdentity : public zelto::SysConfig {
public:
    // Sets the inherited field directly, so the country rules can be tested without any Java
    // answer.
    explicit FixedIdentity(const std::string& country) { m_country = country; }
    int getNetState() override { return 0; }
    std::int64_t get_ElapsedRealtime() override { return 0; }
};

TEST(IdentityRules, CountryIndex) {
    // The match is exact and case-sensitive. Lower case "us", an empty code and the unknown "XX"
    // all fall back to 13, the index of CN.
    const std::pair<const char*, int> cases[] = {{"US", 1}, {"CA", 3}, {"CN", 13}, {"KR", 95},
                                                 {"AL", 103}, {"us", 13}, {"", 13}, {"XX", 13}};
    for (const auto& c : cases) EXPECT_EQ(c.second, FixedIdentity(c.first).getCountryIndex()) << c.first;
}

TEST(IdentityRules, EmptyAppJsonAndDate) {
    FixedIdentity id("");
    // The whole string is compared, so member order and the space before each colon are fixed too,
    // and empty values still appear as members.
    EXPECT_EQ("{\"lsn\" : \"\",\"imsi\" : \"\",\"mobile\" : \"\",\"tavoPrjId\" : \"\",\"tavoAppId\" : \"\","
              "\"tavoAppKey\" : \"\",\"mmChannel\" : \"\",\"version\" : \"\",\"packageName\" : \"\"}",
              id.genAppJsonString());
    EXPECT_EQ(0, id.getPayTimes());
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The time zone is set first so that a conversion to local time gives the same digits on any
    // machine.
    platform::testing::useManualClock(1798383845);   // 2026-12-27 15:04:05 UTC
    EXPECT_EQ("20261227150405", id.getDateString());
    // Single-digit parts must be padded with zeros: 01:05:09 on January 1 ends in "0101010509".
    platform::testing::setWallSeconds(1767229509);   // 2026-01-01 01:05:09 UTC
    EXPECT_EQ("20260101010509", id.getDateString());
}

}  // namespace
