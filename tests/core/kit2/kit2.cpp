/*
 * Packs pairs of name and bytes into archives through the zp writer, and points the Java side at a
 * test's two folders.
 */
#include "tests/core/kit2/kit2.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zp/zp.h"

namespace kit2 {

std::string makeArchive(const std::string& path, const Files& files) {
    gbtest::TempDir sources("kit2-src");
    {
        // The inner block drops this handle before the path is returned, so makeArchiveBytes reads
        // the file after the writer has let go.
        zp::PackagePtr package = zp::create(path.c_str(), zp::MIN_CHUNK_SIZE, 0);
        if (!package) throw std::runtime_error("cannot create " + path);
        int n = 0;
        for (const auto& f : files) {
            // addFile takes a source path, so the bytes go to disk first, under a numbered name
            // because archive names may contain folders.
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
    gbtest::TempDir dir("kit2-zpk");
    const std::string path = makeArchive(dir.file("a.zpk"), files);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Device::start() {
    gbtest::jvm(assets.path());
    gbtest::setBehaviour("CoreManagerNative.getWritablePath", writable.path());
}

}  // namespace kit2
