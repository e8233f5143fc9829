// Scripts read through the engine's file utilities: from a mounted archive, through require.
#include <gtest/gtest.h>

#include "core/FileUtils.h"
#include "platform/engine/FileUtils.h"
#include "tests/support/device.h"
#include "tests/support/script_host.h"

// Mounts a script archive on a test device, then runs one script from it that requires another.
TEST(ScriptFiles, RunScriptAndRequireReadMountedArchives) {
    gbtest::Device device;
    device.start();
    zelto::FileUtils::getInstance();
    gbtest::makeArchive(device.assets.file("script.zpk"),
                        {{"script/jsb_boot.js", "var booted = 'yes'; require('script/more.js');"},
                         {"script/more.js", "var more = booted + '+more'; 42"}});
    ASSERT_TRUE(engine::FileUtils::getInstance()->addZpkFile("script.zpk"));

    engine::script::ScriptHost* host = gbtest::startScriptHost();
    EXPECT_TRUE(host->runScript("script/jsb_boot.js"));
    // 'yes' + '+more' comes out only if the required script sees the global that the first script
    // set before calling require.
    EXPECT_EQ("yes+more", gbtest::js("more"));
    // require returns the value of the script's last expression, the bare 42.
    EXPECT_EQ("42", gbtest::js("require('script/more.js')"));
}
