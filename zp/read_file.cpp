/*
 * Reads files out of a package, copying raw ones straight from the archive and unpacking
 * compressed ones whole or chunk by chunk. Each handle keeps its own read position, while the
 * stream and scratch buffer belong to the package and are used under its lock. For compressed
 * files init must run before the first read, because it sets the chunk count that decides between
 * readWhole and readChunks. Partial reads leave unpacked data cached in the handle, so small
 * sequential reads do not unpack the same bytes again.
 */
#include "zp/read_file.h"

#include <algorithm>
#include <cstring>

#include "zp/package.h"
#include "zp/unpack.h"

namespace zp {

using Lock = std::lock_guard<std::recursive_mutex>;

File::File(Package* package, u64 offset, u32 size, u32 flag, u64 nameHash)
    : offset_(offset), nameHash_(nameHash), package_(package), flag_(flag), fileSize_(size) {}

// Asks the package on each call, so a handle that is already open sees the value change.
u32 File::availableSize() {
    Lock lock(package_->mutex());
    return package_->getFileAvailableSize(nameHash_);
}

// Moves just this handle's position. A target past the end is clamped to it, where read returns 0.
void File::seek(u32 pos) { readPos_ = std::min(pos, fileSize_); }

u32 File::read(u8* buffer, u32 count) {
    if (readPos_ >= fileSize_) return 0;
    count = std::min(count, fileSize_ - readPos_);
    if (count == 0 || !buffer) return 0;
    Lock lock(package_->mutex());
    // A start outside the file would wrap the 64-bit offset back into the header.
    if (!package_->inFile(offset_, readPos_)) return 0;
    // readAt only seeks when the shared stream is not already where this handle left it.
    const size_t got = package_->readAt(offset_ + readPos_, buffer, count);
    // After a short read no handle is recorded as the stream's last user. The position still
    // advances by the bytes that did arrive.
    package_->setLastSeekFile(got == count ? this : nullptr);
    readPos_ += static_cast<u32>(got);
    return static_cast<u32>(got);
}

CompressedFile::CompressedFile(Package* package, u64 offset, u32 packSize, u32 originSize, u32 chunkSize,
                               u32 flag, u64 nameHash)
    : offset_(offset),
      nameHash_(nameHash),
      package_(package),
      chunkSize_(chunkSize),
      flag_(flag),
      packSize_(packSize),
      originSize_(packSize == 0 ? 0 : originSize) {}

// The chunk count rounds up: 200000 bytes in chunks of 65536 give 4, with a table of 16 bytes.
// Fewer than two chunks have no table, and the file is then read as one packed block.
bool CompressedFile::init() {
    chunkCount_ = chunkSize_ == 0 ? 0 : (u64(originSize_) + chunkSize_ - 1) / chunkSize_;
    if (chunkCount_ < 2) return true;
    const u64 tableBytes = chunkCount_ * 4;
    // The table must be present, lie inside the file, and its first value (its own size) must be
    // below the stored size: checked before the table is allocated.
    bool ok = package_->getFileAvailableSize(nameHash_) >= tableBytes && tableBytes < packSize_ &&
              package_->inFile(offset_, tableBytes);
    if (ok) {
        chunkPos_.resize(size_t(chunkCount_));
        ok = package_->readAt(offset_, chunkPos_.data(), size_t(tableBytes)) == tableBytes;
        package_->setLastSeekFile(nullptr);
    }
    if (ok) ok = chunkPos_[0] == tableBytes;
    // Strictly rising starts below the packed size give each chunk at least one byte, so later
    // subtractions of neighbouring positions cannot wrap.
    for (u64 k = 1; ok && k < chunkCount_; ++k) ok = chunkPos_[k] > chunkPos_[k - 1] && chunkPos_[k] < packSize_;
    if (!ok) {
        flag_ |= FILE_DELETE;   // bit 0 of a compressed handle marks a bad chunk table
        chunkPos_.clear();
        return false;
    }
    chunkData_.resize(size_t(chunkCount_));
    return true;
}

void CompressedFile::seek(u32 pos) { readPos_ = std::min(pos, originSize_); }

// The last chunk holds the remainder: 200000 - 3 * 65536 = 3392 bytes.
u64 CompressedFile::chunkOriginSize(u64 chunkIndex) const {
    return chunkIndex + 1 < chunkCount_ ? u64(chunkSize_) : u64(originSize_) - (chunkCount_ - 1) * chunkSize_;
}

u32 CompressedFile::availableSize() {
    Lock lock(package_->mutex());
    const u32 available = package_->getFileAvailableSize(nameHash_);
    if (available == packSize_) return originSize_;
    if (chunkCount_ < 2 || available < chunkCount_ * 4) return 0;
    // A chunk is complete once the start of the next one lies below the available size. With
    // starts 16, 5000, 9000, 12000 and 9500 bytes available, two chunks count. The last chunk has
    // no successor and counts only through the full-size case above.
    u64 complete = 0;
    for (u64 k = 1; k < chunkCount_; ++k)
        if (chunkPos_[k] < available) ++complete;
    return static_cast<u32>(std::min<u64>(complete * chunkSize_, originSize_));
}

// Delivers the whole clamped count or nothing, and on failure the position stays put. Scratch is
// released only after unpacking, which may still be reading from it.
u32 CompressedFile::read(u8* buffer, u32 count) {
    if (readPos_ >= originSize_) return 0;
    count = std::min(count, originSize_ - readPos_);
    if (count == 0 || !buffer) return 0;
    Lock lock(package_->mutex());
    const bool ok = chunkCount_ < 2 ? readWhole(buffer, count) : readChunks(buffer, count);
    package_->setLastSeekFile(nullptr);
    package_->releaseScratch();
    if (!ok) return 0;
    readPos_ += count;
    return count;
}

bool CompressedFile::readWhole(u8* buffer, u32 count) {
    if (fileData_) {
        std::memcpy(buffer, fileData_->data() + readPos_, count);
        return true;
    }
    if (!package_->inFile(offset_, packSize_)) return false;
    const u8* packed = package_->mapped(offset_, packSize_);
    if (!packed) {
        u8* copy = package_->scratch(packSize_);
        if (package_->readAt(offset_, copy, packSize_) != packSize_) return false;
        packed = copy;
    }
    // A read of the entire file unpacks directly into the caller's buffer and keeps no copy. A
    // partial read unpacks everything into a cache, which is stored only once unpacking succeeds.
    if (readPos_ == 0 && count == originSize_) return unpackInto(packed, packSize_, buffer, count);
    auto cache = std::make_unique<std::vector<u8>>();
    if (!unpackExact(packed, packSize_, originSize_, *cache)) return false;
    fileData_ = std::move(cache);
    std::memcpy(buffer, fileData_->data() + readPos_, count);
    return true;
}

u64 CompressedFile::chunkEnd(u64 chunkIndex) const {
    return chunkIndex + 1 < chunkCount_ ? chunkPos_[size_t(chunkIndex + 1)] : packSize_;
}

// Position 60000 with count 10000 and chunks of 65536 touches chunks 0 and 1, starting 60000 bytes
// into the first.
bool CompressedFile::readChunks(u8* buffer, u32 count) {
    const u64 first = readPos_ / chunkSize_;
    const u64 last = (u64(readPos_) + count - 1) / chunkSize_;
    const u64 firstStart = readPos_ % chunkSize_;
    bool allCached = true, allRaw = true;
    for (u64 k = first; k <= last; ++k) {
        if (!chunkData_[size_t(k)]) allCached = false;
        // A stored length equal to the unpacked length marks a raw chunk.
        if (chunkEnd(k) - chunkPos_[size_t(k)] != chunkOriginSize(k)) allRaw = false;
    }
    // The stored bytes of all the chunks asked for come in with one read. Raw chunks lie in the
    // archive exactly as they are wanted, so a run of them goes straight into the buffer.
    const u64 spanBegin = chunkPos_[size_t(first)];
    const u64 spanLen = chunkEnd(last) - spanBegin;
    const u8* stored = nullptr;
    if (!allCached) {
        if (!package_->inFile(offset_ + spanBegin, spanLen)) return false;
        // Adding firstStart to a stored position works here because raw bytes match unpacked bytes
        // one for one.
        if (allRaw) return package_->readAt(offset_ + spanBegin + firstStart, buffer, count) == count;
        stored = package_->mapped(offset_ + spanBegin, spanLen);
        if (!stored) {
            u8* span = package_->scratch(size_t(spanLen));
            if (package_->readAt(offset_ + spanBegin, span, size_t(spanLen)) != spanLen) return false;
            stored = span;
        }
    }
    u8* dst = buffer;
    u64 left = count;
    for (u64 k = first; k <= last; ++k) {
        const u64 start = k == first ? firstStart : 0;
        // In the example above, chunk 0 gives 5536 bytes and chunk 1 the remaining 4464.
        const u64 want = std::min(chunkOriginSize(k) - start, left);
        if (!readChunk(k, start, dst, want, stored ? stored + (chunkPos_[size_t(k)] - spanBegin) : nullptr))
            return false;
        dst += want;
        left -= want;
    }
    return true;
}

// The cache is tried first, so stored may be null when the chunk has been unpacked before. A chunk
// wanted in full goes straight to dst uncached; a partial one is cached for the reads that follow.
bool CompressedFile::readChunk(u64 chunkIndex, u64 start, u8* dst, u64 count, const u8* stored) {
    if (const auto& cache = chunkData_[size_t(chunkIndex)]) {
        std::memcpy(dst, cache->data() + start, size_t(count));
        return true;
    }
    if (!stored) return false;
    const u64 packed = chunkEnd(chunkIndex) - chunkPos_[size_t(chunkIndex)];
    const u64 origin = chunkOriginSize(chunkIndex);
    const bool direct = start == 0 && count == origin;
    auto cache = std::make_unique<std::vector<u8>>();
    if (packed == origin) {   // stored raw
        if (direct) {
            std::memcpy(dst, stored, size_t(count));
            return true;
        }
        cache->assign(stored, stored + packed);
    } else {
        if (direct) return unpackInto(stored, size_t(packed), dst, size_t(origin));
        if (!unpackExact(stored, size_t(packed), origin, *cache)) return false;
    }
    std::memcpy(dst, cache->data() + start, size_t(count));
    chunkData_[size_t(chunkIndex)] = std::move(cache);
    return true;
}

}  // namespace zp
