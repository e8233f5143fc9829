// Opens arbitrary bytes as an archive for writing and edits it: add (plain and packed), remove,
// write through handles, user data, flush, defrag; then reopens what was written and reads every
// file. Input: byte 0's high nibble n, the archive from byte 1 on, and the last n bytes as the
// edit script (n = 0 runs a fixed one), so the read fuzzer's seeds serve here too.
// Files this process writes are capped, so a hostile archive cannot fill the disk.
#include <algorithm>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zp/zp.h"

namespace {

const rlim_t kFileSizeCap = 64u << 20;

std::string gDir;       // a folder of our own, removed at exit
std::string gArchive;   // the archive being edited
std::string gSource;    // the file handed to addFile

void removeFolder() {
    for (const std::string& f : {gArchive, gArchive + "_", gSource}) std::remove(f.c_str());
    rmdir(gDir.c_str());
}

bool writeBytes(const std::string& path, const std::uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The name of live entry number `pick` (modulo the count), or a fresh one.
std::string someName(zp::IPackage& p, std::uint8_t pick) {
    const zp::u32 count = p.getFileCount();
    char name[zp::MAX_FILENAME_LEN + 1];
    zp::u32 flag = 0;
    if (count > 0 && p.getFileInfo(pick % count, name, sizeof(name), nullptr, nullptr, &flag) &&
        !(flag & zp::FILE_DELETE))
        return name;
    return "new/" + std::to_string(pick);
}

void readEverything(zp::IPackage& p) {
    char name[zp::MAX_FILENAME_LEN + 1];
    std::string out;
    for (zp::u32 i = 0; i < p.getFileCount() && i < 64; ++i)
        if (p.getFileInfo(i, name, sizeof(name))) zp::readWholeFile(p, name, out);
}

void edit(zp::IPackage& p, const std::uint8_t* script, size_t length, const std::uint8_t* data, size_t size) {
    static const std::uint8_t kDefault[] = {0x00, 0x13, 0x22, 0x43, 0x04, 0x25, 0x16, 0x07};
    if (length == 0) {
        script = kDefault;
        length = sizeof(kDefault);
    }
    std::vector<std::uint8_t> payload(data, data + std::min<size_t>(size, 20000));
    payload.resize(std::max<size_t>(payload.size(), 9000), 'x');
    for (size_t i = 0; i < length; ++i) {
        const std::uint8_t op = script[i] & 7, arg = script[i] >> 3;
        const std::string name = someName(p, arg);
        switch (op) {
            case 0:
            case 1: {   // add, plain or packed, of a size picked by the argument
                const zp::u32 n = (arg * 997u) % static_cast<zp::u32>(payload.size());
                if (!writeBytes(gSource, payload.data(), n)) break;
                p.addFile((arg & 1) ? name.c_str() : ("add/" + std::to_string(i)).c_str(), gSource.c_str(), n,
                          op == 1 ? zp::FILE_COMPRESS : 0, nullptr, nullptr, (arg & 2) ? 8192 : 0);
                break;
            }
            case 2:
                p.removeFile(name.c_str());
                break;
            case 3:
                p.flush();
                break;
            case 4:
                p.defrag(nullptr, nullptr);
                break;
            case 5: {   // a reserved area, written part way
                zp::IWriteFile* w = p.createFile(("made/" + std::to_string(i)).c_str(), 5000, 100u * arg + 1);
                if (w) {
                    w->write(payload.data(), 50u * arg);
                    p.closeFile(w);
                }
                break;
            }
            case 6: {
                zp::IWriteFile* w = p.openFileToWrite(name.c_str());
                if (w) {
                    w->seek(arg);
                    w->write(payload.data(), 300);
                    p.closeFile(w);
                }
                break;
            }
            case 7: {
                const zp::u8 user[16] = {arg};
                p.writeFileUserData(name.c_str(), user, std::min<zp::u32>(16, p.getFileUserDataSize()));
                std::string out;
                zp::readWholeFile(p, name.c_str(), out);
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/fuzz_zp_write-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    gDir = dir;
    gArchive = gDir + "/a.zpk";
    gSource = gDir + "/src";
    std::atexit(removeFolder);
    signal(SIGXFSZ, SIG_IGN);   // a write past the cap fails with EFBIG instead of ending the run
    rlimit cap{kFileSizeCap, kFileSizeCap};
    setrlimit(RLIMIT_FSIZE, &cap);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const size_t scriptLength = std::min<size_t>(data[0] >> 4, size - 1);
    if (!writeBytes(gArchive, data + 1, size - 1)) return 0;
    bool flushed = false;
    {
        zp::PackagePtr p = zp::open(gArchive.c_str(), 0);
        if (!p) return 0;
        edit(*p, data + size - scriptLength, scriptLength, data + 1, size - 1);
        flushed = p->flush();
    }   // purges deleted entries and flushes again
    // What the writer flushed must open again, for reading and for writing.
    zp::PackagePtr again = zp::open(gArchive.c_str(), zp::OPEN_READONLY);
    if (flushed && !again) __builtin_trap();
    if (again) readEverything(*again);
    again.reset();
    if (flushed && !zp::open(gArchive.c_str(), 0)) __builtin_trap();
    std::remove(gArchive.c_str());
    return 0;
}
