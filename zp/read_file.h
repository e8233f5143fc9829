// Read handles of one packed file: plain, or zlib-compressed as one stream or in chunks.
#pragma once
#include <memory>
#include <vector>

#include "zp/zp.h"

namespace zp {

class Package;

class File : public IReadFile {
public:
    File(Package* package, u64 offset, u32 size, u32 flag, u64 nameHash);
    ~File() override = default;

    u32 size() override { return fileSize_; }
    u32 availableSize() override;
    u32 flag() override { return flag_; }
    void seek(u32 pos) override;
    u32 tell() override { return readPos_; }
    u32 read(u8* buffer, u32 count) override;

private:
    u64 offset_;
    u64 nameHash_;
    Package* package_;
    u32 flag_;
    u32 fileSize_;
    u32 readPos_ = 0;
};

class CompressedFile : public IReadFile {
public:
    CompressedFile(Package* package, u64 offset, u32 packSize, u32 originSize, u32 chunkSize, u32 flag,
                   u64 nameHash);
    ~CompressedFile() override = default;

    // Reads and checks the chunk table (caller holds the package lock); false marks bit 0 of the
    // flags and the handle must be dropped.
    bool init();

    u32 size() override { return originSize_; }
    u32 availableSize() override;
    u32 flag() override { return flag_; }
    void seek(u32 pos) override;
    u32 tell() override { return readPos_; }
    u32 read(u8* buffer, u32 count) override;

private:
    bool readWhole(u8* buffer, u32 count);
    bool readChunks(u8* buffer, u32 count);
    // `stored` points at the chunk's stored bytes; null is only allowed for a cached chunk.
    bool readChunk(u64 chunkIndex, u64 start, u8* dst, u64 count, const u8* stored);
    u64 chunkOriginSize(u64 chunkIndex) const;
    u64 chunkEnd(u64 chunkIndex) const;   // end of its stored bytes, relative to the data offset

    u64 offset_;
    u64 nameHash_;
    Package* package_;
    u32 chunkSize_;
    u32 flag_;
    u32 packSize_;
    u32 originSize_;
    u32 readPos_ = 0;
    u64 chunkCount_ = 0;
    std::vector<u32> chunkPos_;
    std::unique_ptr<std::vector<u8>> fileData_;                // whole-file cache (one stream)
    std::vector<std::unique_ptr<std::vector<u8>>> chunkData_;   // per-chunk caches
};

}  // namespace zp
