/*
 * Builds test archives through the zp writer and gives a case its asset and writable folders. The
 * folder paths travel to a rerun process in two environment variables: rerun() sets them, and the
 * constructor in the new process reads them and adopts the folders instead of making its own.
 * start() has to come before any other JVM start in the process, because a running JVM keeps its
 * asset root.
 */
#include "tests/support/device.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zp/zp.h"

namespace gbtest {

namespace {

const char* kAssetsVariable = "GBTEST_RERUN_ASSETS";
const char* kWritableVariable = "GBTEST_RERUN_WRITABLE";

std::string fromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string makeArchive(const std::string& path, const Files& files) {
    TempDir sources("device-src");
    {
        zp::PackagePtr package = zp::create(path.c_str(), zp::MIN_CHUNK_SIZE, 0);
        if (!package) throw std::runtime_error("cannot create " + path);
        int n = 0;
        for (const auto& f : files) {
            // The writer takes its input from files, so the bytes go to disk first. The sources
            // are numbered f0, f1 and so on, which keeps them apart whatever the archive names
            // are.
            const std::string src = sources.write("f" + std::to_string(n++), f.second);
            if (!package->addFile(f.first.c_str(), src.c_str(), static_cast<zp::u32>(f.second.size()),
                                  zp::FILE_COMPRESS))
                throw std::runtime_error("cannot add " + f.first);
        }
        if (!package->flush()) throw std::runtime_error("cannot flush " + path);
    }
    return path;
}

std::string makeArchiveBytes(const Files& files) {
    TempDir dir("device-zpk");
    return readAll(makeArchive(dir.file("a.zpk"), files));
}

Device::Device()
    : assets("device-assets", fromEnv(kAssetsVariable)), writable("device-files", fromEnv(kWritableVariable)) {}

void Device::start() {
    jvm(assets.path());
    setBehaviour("CoreManagerNative.getWritablePath", writable.path());
}

// Both variables must be set and not empty; one alone does not count as a rerun.
bool Device::isRerun() { return !fromEnv(kAssetsVariable).empty() && !fromEnv(kWritableVariable).empty(); }

bool Device::rerun(const std::string& testCase) const {
    return rerunCase(testCase, {std::string(kAssetsVariable) + "=" + assets.path(),
                                std::string(kWritableVariable) + "=" + writable.path()});
}

}  // namespace gbtest
