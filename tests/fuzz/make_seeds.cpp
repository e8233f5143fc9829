// Writes a few small archives (plain, single-stream and chunked files, packed tables, user data)
// into the folder given, as the fuzzer's starting corpus. Each seed starts with the flags byte.
#include <algorithm>
#include <cstdio>
#include <string>

#include "zp/zp.h"

namespace {

// The phrase is 24 characters long, so 3000 is exactly 125 copies, while 10000 takes 417 copies
// (10008 characters) and is cut back by the resize.
std::string text(size_t size) {
    std::string s;
    while (s.size() < size) s += "level gold lives bubble ";
    s.resize(size);
    return s;
}

// addFile takes its input from a path, so the bytes pass through a scratch file that is removed
// again whether or not the add succeeded.
bool add(zp::IPackage& p, const std::string& dir, const char* name, const std::string& data, zp::u32 flag,
         zp::u32 chunk = 0) {
    const std::string src = dir + "/.src";
    std::FILE* f = std::fopen(src.c_str(), "wb");
    if (!f) return false;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    const bool ok = p.addFile(name, src.c_str(), static_cast<zp::u32>(data.size()), flag, nullptr, nullptr, chunk);
    std::remove(src.c_str());
    return ok;
}

bool seal(const std::string& archive, const std::string& seed) {
    std::FILE* in = std::fopen(archive.c_str(), "rb");
    std::FILE* out = std::fopen(seed.c_str(), "wb");
    if (!in || !out) return false;
    // An odd first byte makes the read fuzzer open with OPEN_READONLY alone; its zero high nibble
    // makes the write fuzzer run its fixed script.
    std::fputc(1, out);
    int c;
    while ((c = std::fgetc(in)) != EOF) std::fputc(c, out);
    std::fclose(in);
    std::fclose(out);
    std::remove(archive.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string tmp = dir + "/.archive";
    bool ok = true;
    {
        // The inner scope ends the package's life, and with it its last flush, before seal copies
        // the file.
        zp::PackagePtr p = zp::create(tmp.c_str(), 4096, 0);
        ok = p && add(*p, dir, "a.txt", "hello", 0) && add(*p, dir, "dir/b.js", text(3000), zp::FILE_COMPRESS);
    }
    // Once ok is false, seal is skipped for this and every later seed, and the exit code is 1.
    ok = ok && seal(tmp, dir + "/small");
    {
        zp::PackagePtr p = zp::create(tmp.c_str(), 4096, 8);
        // 10000 bytes in 4096-byte chunks leave a short last one (4096 + 4096 + 1808); 8192 bytes
        // fill exactly two.
        ok = ok && p && add(*p, dir, "chunked.bin", text(10000), zp::FILE_COMPRESS, 4096) &&
             add(*p, dir, "exact.bin", text(8192), zp::FILE_COMPRESS, 4096) && add(*p, dir, "empty", "", 0);
        if (p) p->removeFile("exact.bin");
    }
    ok = ok && seal(tmp, dir + "/chunked");
    {
        zp::PackagePtr p = zp::create(tmp.c_str(), 4096, 0);
        ok = ok && p;
    }
    ok = ok && seal(tmp, dir + "/empty");
    if (!ok) std::fprintf(stderr, "seed maker: could not write the seeds\n");
    return ok ? 0 : 1;
}
