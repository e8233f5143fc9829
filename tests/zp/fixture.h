// Archives made byte by byte, without the library's writer, so that a reader fault and a writer
// fault cannot cancel out; plus data makers and resource caps for hostile-input tests.
#pragma once
#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zp/zp.h"

namespace zpfix {

const std::uint32_t kSignature = 0x5A455A50;
const std::uint32_t kVersion = 0x30303130;
const std::uint32_t kDeleted = 1;
const std::uint32_t kCompressed = 2;

// The name hash written out the long way, as the format defines it.
std::uint64_t referenceHash(const std::string& name);

std::string deflateBytes(const std::string& data);
// The chunked layout by hand: offset table, then each chunk packed or (when that does not shrink
// it) raw.
std::string chunkedBytes(const std::string& data, std::uint32_t chunkSize);
// A zlib stream of `mebibytes` MiB of one repeated byte, made without holding what it unpacks to:
// about 1 KiB per MiB (deflate's best ratio).
std::string zlibBomb(size_t mebibytes, char byte = 'a');
std::string compressible(size_t size, unsigned seed = 1);   // text-like, packs well
std::string incompressible(size_t size, unsigned seed = 1); // random bytes

struct FixtureFile {
    std::string name;
    std::string stored;          // the bytes in the archive
    std::uint32_t unpacked = 0;
    std::uint32_t flags = 0;
    std::uint32_t chunkSize = 0;
    std::optional<std::uint32_t> available;   // default: stored size
    std::optional<std::uint64_t> hash;        // default: the name's hash
    std::string userData;
};

FixtureFile plainFile(const std::string& name, const std::string& data);
FixtureFile singleStreamFile(const std::string& name, const std::string& data);
FixtureFile chunkedFile(const std::string& name, const std::string& data, std::uint32_t chunkSize);

// Layout: header, the files' data in order, the entry table, the name table.
struct Fixture {
    std::uint32_t version = kVersion;
    std::uint32_t chunkSize = 4096;
    std::uint32_t entrySize = 48;   // as written in the header (0 is read as 48)
    bool packTables = false;
    std::vector<FixtureFile> files;

    // Filled by build():
    std::string bytes;
    std::vector<std::uint64_t> dataOffsets;
    std::uint64_t entryTableOffset = 0;
    std::uint64_t nameTableOffset = 0;

    const std::string& build();
};

// An archive's tables read back independently of the library (for checking what the writer made).
struct ParsedEntry {
    std::uint32_t storedSize, unpackedSize;
    std::uint64_t dataOffset, nameHash;
    std::uint32_t chunkSize, availableSize, flags;
    std::string name;
    std::string userData;
};
std::vector<ParsedEntry> parseArchive(const std::string& bytes);

void put32(std::string& bytes, size_t offset, std::uint32_t value);
void put64(std::string& bytes, size_t offset, std::uint64_t value);
std::uint32_t get32(const std::string& bytes, size_t offset);
std::uint64_t get64(const std::string& bytes, size_t offset);

std::string writeFile(const std::string& path, const std::string& bytes);   // returns path
std::string readFile(const std::string& path);
// A packed file read whole with one read call ("<absent>" when it does not open); got receives
// the count the read delivered.
std::string readAll(zp::IPackage& p, const char* name, zp::u32* got = nullptr);

// Caps the process's address space at what it uses now plus `headroom` bytes while alive, so a
// reader that trusts a hostile size fails with bad_alloc instead of passing.
class MemoryCap {
public:
    explicit MemoryCap(std::uint64_t headroom);
    ~MemoryCap();

private:
    rlimit saved_{};
};

// Caps the size of files this process writes: writes past the cap fail (EFBIG).
class FileSizeCap {
public:
    explicit FileSizeCap(std::uint64_t maxBytes);
    ~FileSizeCap();

private:
    rlimit saved_{};
};

}  // namespace zpfix
