// Shared fixture of the kit's file, identity and preferences tests: a packaged-assets folder and a
// writable folder handed to the Java side, and archives made by the writer.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness.h"

namespace kit2 {

using Files = std::vector<std::pair<std::string, std::string>>;   // name, bytes

// Writes an archive holding files (compressed where that helps) and returns its path.
std::string makeArchive(const std::string& path, const Files& files);
std::string makeArchiveBytes(const Files& files);   // the same, as bytes

struct Device {
    gbtest::TempDir assets{"kit2-assets"};
    gbtest::TempDir writable{"kit2-files"};
    // Starts the JVM on the assets folder and points the app's writable folder at ours; call
    // before the first use of the kit.
    void start();
};

}  // namespace kit2
