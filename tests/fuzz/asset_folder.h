// A temporary asset folder, the engine's and the kit's only search path, for readers that take a file name
// rather than bytes: each input is written under the name the game reads and the reader runs on
// it; the sample file of that name is put back after the run, so one input never shapes the next.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/FileUtils.h"
#include "platform/engine/FileUtils.h"

namespace fuzzsupport {

class AssetFolder {
public:
    // `samples`: file names under `sampleRoot` (relative to the source tree) copied in at start.
    AssetFolder(const std::string& sampleRoot, std::initializer_list<const char*> samples) {
        char tmpl[] = "/tmp/fuzz_assets-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        root_ = std::string(made) + "/";
        for (const char* name : samples) {
            std::ifstream in(std::string(GAMEBOX_SOURCE_DIR) + "/" + sampleRoot + "/" + name, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            samples_[name] = bytes.str();
            write(name, samples_[name]);
        }
        // The engine's reads and the kit's (the CSV table reader goes through the kit) both look
        // only here.
        engine::FileUtils::getInstance()->setSearchPaths({root_});
        zelto::FileUtils::getInstance()->setSearchPaths({root_});
    }

    void write(const std::string& name, const std::string& bytes) const {
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            mkdir((root_ + name.substr(0, slash)).c_str(), 0755);
        std::ofstream out(root_ + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The sample file back (or none, when the folder had no sample of that name).
    void restore(const std::string& name) const {
        auto it = samples_.find(name);
        if (it != samples_.end())
            write(name, it->second);
        else
            std::remove((root_ + name).c_str());
    }

private:
    std::string root_;
    std::map<std::string, std::string> samples_;
};

}  // namespace fuzzsupport
