// The device of the kit's tests: a packaged-assets folder and a writable folder handed to the Java
// side, archives made by the writer, and re-runs of one case in a fresh process over the same
// folders (what a restart of the app sees).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness.h"

namespace gbtest {

using Files = std::vector<std::pair<std::string, std::string>>;   // name, bytes

// Writes an archive holding files (compressed where that helps) and returns its path.
std::string makeArchive(const std::string& path, const Files& files);
std::string makeArchiveBytes(const Files& files);   // the same, as bytes

class Device {
public:
    // Fresh folders; in a case started by rerun(), the folders of the process that started it.
    Device();

    TempDir assets;
    TempDir writable;

    // Starts the JVM on the assets folder and points the app's writable folder at ours; call
    // before the first use of the kit.
    void start();

    // Runs one case ("Suite.Name") of this test program in a fresh process over these folders;
    // true when it ran there and passed.
    bool rerun(const std::string& testCase) const;

    // True in a case started by rerun(). Such a case skips itself when run on its own:
    //   if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by ...";
    static bool isRerun();
};

}  // namespace gbtest
