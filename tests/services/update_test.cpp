// The update check: the request, the announced version kept, and every field handed to Java.
#include <gtest/gtest.h>

#include <string>

#include "services/Update.h"
#include "tests/services/online.h"

namespace {

// Follows one reply of the update service in two directions: the map of fields handed to Java,
// read from the journal, and the UpdateInfo the kit keeps. A check runs on after the call returns,
// so the Java call is taken as the sign that it has finished, and the kept values are read after
// it.
class UpdateCheck : public online::Kit {
protected:
    // The fields of the one doUpdate call, as the journal writes a map: "{k=v, k2=v2}".
    std::string javaFields() {
        // Waits first, since the call comes from a check still under way. If none comes, the
        // failed wait is reported and the empty text keeps calls[0] from being read.
        EXPECT_TRUE(gbtest::waitUntil([] { return !gbtest::journalOf("com/libZelto/CoreManagerNative", "doUpdate").empty(); }));
        const auto calls = gbtest::journalOf("com/libZelto/CoreManagerNative", "doUpdate");
        return calls.empty() ? "" : calls[0].args.at(0);
    }
};

TEST_F(UpdateCheck, AnnouncedFieldsAreKeptAndAllReachJava) {
    gbtest::setBehaviour("Utils.get_app_ver", "2.3.1");
    server.route("/upac/v1", online::reply(200,
                                           "<?xml version=\"1.0\"?><response><version>2.4</version>"
                                           "<downurl>https://d.example/a.apk</downurl><tips> new levels </tips>"
                                           "<flag>2</flag><market>store</market></response>"));
    zelto::Update::check();
    // The fields come sorted by name, not in the order of the reply, where version stands first.
    // The blanks around the tips survive.
    EXPECT_EQ("{downurl=https://d.example/a.apk, flag=2, market=store, tips= new levels , version=2.4}", javaFields());
    const zelto::UpdateInfo info = zelto::Update::getUpdateInfo();
    EXPECT_EQ("2.4", info.version);
    EXPECT_EQ("https://d.example/a.apk", info.downurl);
    EXPECT_EQ(" new levels ", info.tips);
    EXPECT_EQ(2, info.flag);
    const auto got = requestsOf("/upac/v1");
    ASSERT_EQ(1u, got.size());
    // The whole target is compared, so the order of the parameters counts too. This query is sent
    // in plain form, not as Base64.
    EXPECT_EQ(std::string("/upac/v1?p=") + online::kPackage + "&v=2.3.1&imei=" + online::kImei + "&lsn=" + online::kLsn +
                  "&pid=" + online::kPid,
              got[0].target);
}

TEST_F(UpdateCheck, FlagOutsideItsRangeIsPassedOnButNotKept) {
    server.route("/upac/v1", online::reply(200, "<response><flag>5</flag></response>"));
    zelto::Update::check();
    EXPECT_EQ("{flag=5}", javaFields());
    // The value 5 reaches Java as it came, while the kept flag stays 0.
    EXPECT_EQ(0, zelto::Update::getUpdateInfo().flag);
}

TEST_F(UpdateCheck, AnswersWithoutFieldsEndQuietly) {
    const std::pair<const char*, gbtest::LoopbackServer::Reply> answers[] = {
        {"status 500", online::reply(500, "<response><version>9</version></response>")},
        {"empty body", online::reply(200, "")},
        {"not XML", online::reply(200, "<response><version>9</version>")},
        {"empty response", online::reply(200, "<response></response>")},
    };
    size_t sent = 0;
    for (const auto& a : answers) {
        server.route("/upac/v1", a.second);
        zelto::Update::check();
        // Each round waits for its own request, numbers 1 to 4, so the route is not changed before
        // the current check has asked.
        ASSERT_TRUE(waitForPath("/upac/v1", ++sent)) << a.first;
    }
    // The check reaching Java proves the earlier ones have ended without it.
    server.route("/upac/v1", online::reply(200, "<response><version>3</version></response>"));
    zelto::Update::check();
    EXPECT_EQ("{version=3}", javaFields());
    EXPECT_EQ(1u, gbtest::journalOf("com/libZelto/CoreManagerNative", "doUpdate").size());
    // The 9 in the failed reply and in the unclosed document must not have been kept.
    EXPECT_EQ("3", zelto::Update::getUpdateInfo().version);
}

}  // namespace
