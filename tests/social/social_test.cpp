// The social bridge: whether WeChat is usable, and mini programs opened through
// com/libSocial/SocialManagerNative.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "social/SocialManager.h"
#include "tests/support/harness.h"

namespace {

using zelto::social::SocialManager;

TEST(SocialManager, AsksJavaWhetherTheAgentIsInstalled) {
    gbtest::jvm();
    SocialManager::init();
    EXPECT_EQ(gbtest::journalOf("com/libSocial/SocialManagerNative", "init").size(), 1u);
    // The answer for agent 1 follows the switch set below, while agent 2 stays unsupported even
    // with it on. The count of three shows that each question goes to Java and no earlier answer
    // is reused.
    EXPECT_FALSE(SocialManager::isSupportSocialAgent(1));
    gbtest::setBehaviour("social.wechatInstalled", "1");
    EXPECT_TRUE(SocialManager::isSupportSocialAgent(1));
    EXPECT_FALSE(SocialManager::isSupportSocialAgent(2));
    const auto asked = gbtest::journalOf("com/libSocial/SocialManagerNative", "isSupportSocialAgent");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].args, std::vector<std::string>{"2"});

    gbtest::clearJournal();
    SocialManager::launchMiniProgram(1, "gh_12345", "pages/index?from=box");
    EXPECT_EQ(gbtest::journalLines(), std::vector<std::string>{
                                          "com/libSocial/SocialManagerNative.launchMiniProgram(1, gh_12345, "
                                          "pages/index?from=box)"});
}

// gbtest::jvm() must not have run in this process, or the case would test the bridge with Java
// present. It checks that init and launchMiniProgram return without a JVM and that the question is
// answered with false.
TEST(SocialManager, WithoutJavaNoAgentIsSupported) {
    // No JVM in this process.
    SocialManager::init();
    EXPECT_FALSE(SocialManager::isSupportSocialAgent(1));
    SocialManager::launchMiniProgram(1, "id", "path");
}

}  // namespace
