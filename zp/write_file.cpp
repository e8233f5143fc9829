#include "zp/write_file.h"

#include <zlib.h>

#include <algorithm>

#include "zp/package.h"

namespace zp {

WriteFile::WriteFile(Package* package, u64 offset, u32 size, u32 flag, u64 nameHash)
    : package_(package), offset_(offset), flag_(flag), fileSize_(size), nameHash_(nameHash) {}

void WriteFile::seek(u32 pos) { writePos_ = std::min(pos, fileSize_); }

u32 WriteFile::write(const u8* buffer, u32 count) {
    if (writePos_ >= fileSize_ || !buffer) return 0;
    count = std::min(count, fileSize_ - writePos_);
    if (count == 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(package_->mutex());
    // The entry may have been removed, replaced or moved by defrag since the handle was made: the
    // live entry of that name must still own this area, else nothing is written.
    const int index = package_->getFileIndex(nameHash_);
    if (index < 0 || package_->getFileOffset(static_cast<u32>(index)) != offset_) {
        fileSize_ = 0;
        return 0;
    }
    const size_t put = package_->writeAt(offset_ + writePos_, buffer, count);
    package_->setLastSeekFile(put == count ? this : nullptr);
    writePos_ += static_cast<u32>(put);
    if (!package_->setFileAvailableSize(nameHash_, writePos_)) {
        fileSize_ = 0;
        return 0;
    }
    return static_cast<u32>(put);
}

u64 maxCompressedSize(u32 size, u32 chunkSize) {
    if (chunkSize == 0) return size;
    const u64 chunks = (u64(size) + chunkSize - 1) / chunkSize;
    return chunks >= 2 ? u64(size) + 4 * chunks : u64(size);
}

namespace {

bool writeAll(std::FILE* dst, const void* data, size_t n) { return std::fwrite(data, 1, n, dst) == n; }

}  // namespace

u32 writeCompressFile(std::FILE* dst, u64 offset, std::FILE* src, u32 size, u32 chunkSize, u32& flags,
                      std::vector<u8>& chunkBuffer, std::vector<u8>& packBuffer, std::vector<u32>& offsetTable) {
    if (size == 0 || chunkSize == 0) {
        flags &= ~FILE_COMPRESS;
        return 0;
    }
    if (fseeko(dst, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    const u64 chunks = (u64(size) + chunkSize - 1) / chunkSize;
    // No chunk is longer than min(chunkSize, size), and packed bytes are only kept when shorter
    // than their chunk, so buffers of that length suffice.
    const u32 bufferSize = std::min(chunkSize, size);
    if (chunkBuffer.size() < bufferSize) chunkBuffer.resize(bufferSize);
    if (packBuffer.size() < bufferSize) packBuffer.resize(bufferSize);
    if (chunks >= 2) {
        offsetTable.assign(size_t(chunks) + 1, 0);
        offsetTable[0] = static_cast<u32>(chunks * 4);
        if (!writeAll(dst, offsetTable.data(), size_t(chunks) * 4)) return 0;
    } else {
        offsetTable.assign(2, 0);
    }
    u64 stored = 0;
    for (u64 k = 0; k < chunks; ++k) {
        const u32 length = k + 1 < chunks ? chunkSize : static_cast<u32>(size - (chunks - 1) * chunkSize);
        if (std::fread(chunkBuffer.data(), 1, length, src) != length) return 0;
        uLongf packed = length;
        const bool shrank =
            compress(packBuffer.data(), &packed, chunkBuffer.data(), length) == Z_OK && packed < length;
        const u8* out = shrank ? packBuffer.data() : chunkBuffer.data();
        const u32 written = shrank ? static_cast<u32>(packed) : length;
        if (!writeAll(dst, out, written)) return 0;
        stored += written;
        offsetTable[size_t(k) + 1] = offsetTable[size_t(k)] + written;
    }
    if (chunks >= 2) {
        stored += chunks * 4;
        if (fseeko(dst, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
        if (!writeAll(dst, offsetTable.data(), size_t(chunks) * 4)) return 0;
    } else if (stored == size) {
        flags &= ~FILE_COMPRESS;   // a single chunk that did not shrink is read as plain
    }
    if (stored > 0xFFFFFFFFull) return 0;
    return static_cast<u32>(stored);
}

}  // namespace zp
