// Write handle over the stored area of one packed file, and the chunked compressed layout.
#pragma once
#include <cstdio>
#include <vector>

#include "zp/zp.h"

namespace zp {

class Package;

class WriteFile : public IWriteFile {
public:
    WriteFile(Package* package, u64 offset, u32 size, u32 flag, u64 nameHash);
    ~WriteFile() override = default;

    u32 size() override { return fileSize_; }
    u32 flag() override { return flag_; }
    void seek(u32 pos) override;
    u32 tell() override { return writePos_; }
    u32 write(const u8* buffer, u32 count) override;

private:
    Package* package_;
    u64 offset_;
    u32 flag_;
    u32 fileSize_;
    u64 nameHash_;
    u32 writePos_ = 0;
};

// Bytes the chunked layout may take at most for `size` bytes: the data (a chunk is stored raw
// when packing does not shrink it) plus the offset table when there are two chunks or more.
u64 maxCompressedSize(u32 size, u32 chunkSize);

// Writes `size` bytes read from src (at its current position) into dst at `offset` in the chunked
// layout and returns the stored size. Clears FILE_COMPRESS in `flags` when a single chunk ends up
// raw. Returns 0 when size > 0 and a read or write failed.
u32 writeCompressFile(std::FILE* dst, u64 offset, std::FILE* src, u32 size, u32 chunkSize, u32& flags,
                      std::vector<u8>& chunkBuffer, std::vector<u8>& packBuffer, std::vector<u32>& offsetTable);

}  // namespace zp
