// Opens arbitrary bytes as an archive and reads every file whole, in slices and after seeks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "zp/zp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the open flags; the rest is the archive.
    const zp::u32 flags = (data[0] & 1) ? zp::OPEN_READONLY : zp::OPEN_READONLY | zp::OPEN_NO_FILENAME;
    std::FILE* stream = std::tmpfile();
    if (!stream) return 0;
    if (size > 1) std::fwrite(data + 1, 1, size - 1, stream);
    std::fflush(stream);
    zp::PackagePtr package = zp::open(stream, flags);
    if (!package) return 0;
    std::vector<zp::u8> buffer;
    char name[zp::MAX_FILENAME_LEN + 1];
    const zp::u32 count = package->getFileCount();
    for (zp::u32 i = 0; i < count && i < 64; ++i) {
        if (!package->getFileInfo(i, name, sizeof(name))) continue;
        zp::IReadFile* file = package->openFile(name);
        if (!file) continue;
        const zp::u32 fileSize = file->size();
        buffer.resize(fileSize < (1u << 22) ? fileSize : (1u << 22));
        if (!buffer.empty()) file->read(buffer.data(), static_cast<zp::u32>(buffer.size()));
        file->availableSize();
        zp::u8 piece[1500];
        for (zp::u32 pos = 0; pos < fileSize && pos < (1u << 20); pos += 4000) {
            file->seek(pos);
            file->read(piece, sizeof(piece));
        }
        package->closeFile(file);
    }
    return 0;
}
