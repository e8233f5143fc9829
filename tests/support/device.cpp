#include "tests/support/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zp/zp.h"

extern char** environ;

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

bool Device::isRerun() { return !fromEnv(kAssetsVariable).empty() && !fromEnv(kWritableVariable).empty(); }

bool Device::rerun(const std::string& testCase) const {
    TempDir out("device-rerun");
    const std::string report = out.file("report.xml");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind(std::string(kAssetsVariable) + "=", 0) == 0 ||
            entry.rfind(std::string(kWritableVariable) + "=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back(std::string(kAssetsVariable) + "=" + assets.path());
    env.push_back(std::string(kWritableVariable) + "=" + writable.path());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + testCase;
    std::string output = "--gtest_output=xml:" + report;
    char* argv[] = {&self[0], &filter[0], &output[0], nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    // An exit status of 0 also follows a filter that matched nothing or a skipped case.
    const std::string xml = readAll(report);
    return xml.find("status=\"run\" result=\"completed\"") != std::string::npos &&
           xml.find("<failure") == std::string::npos;
}

}  // namespace gbtest
