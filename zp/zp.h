// Package archives (.zpk): opening, reading and writing the files packed in them.
// A package is held through a shared pointer; every handle it gives out must be closed through
// the same package before the package goes away.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zp {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Flags of zp::open.
const u32 OPEN_READONLY = 1;
const u32 OPEN_NO_FILENAME = 2;

// Flags word of a packed file. Other bits are carried as they are.
const u32 FILE_DELETE = 1;
const u32 FILE_COMPRESS = 2;

const u32 MIN_CHUNK_SIZE = 0x1000;
// What new archives use unless told otherwise: large enough that unpacking runs near the
// inflater's own speed, small enough that a short read unpacks little it does not need.
const u32 DEFAULT_CHUNK_SIZE = 0x10000;
const u32 MAX_FILENAME_LEN = 1023;

// Called by defrag for each entry in order; returning false cancels the compaction.
using Callback = bool (*)(const char* filename, u32 fileSize, void* param);

class IReadFile {
public:
    virtual u32 size() = 0;            // unpacked size
    virtual u32 availableSize() = 0;   // bytes readable now (less while the file is being written)
    virtual u32 flag() = 0;
    virtual void seek(u32 pos) = 0;    // position = min(pos, size)
    virtual u32 tell() = 0;
    virtual u32 read(u8* buffer, u32 count) = 0;   // bytes delivered
    virtual ~IReadFile() {}
};

class IWriteFile {
public:
    virtual u32 size() = 0;            // the entry's stored area
    virtual u32 flag() = 0;
    virtual void seek(u32 pos) = 0;
    virtual u32 tell() = 0;
    virtual u32 write(const u8* buffer, u32 count) = 0;   // bytes really written
    virtual ~IWriteFile() {}
};

class IPackage {
public:
    virtual bool readonly() const = 0;
    virtual const char* packageFilename() const = 0;   // "" when opened from a stream
    virtual bool hasFile(const char* filename) = 0;
    virtual IReadFile* openFile(const char* filename) = 0;
    virtual void closeFile(IReadFile* file) = 0;
    virtual u32 getFileCount() const = 0;   // deleted entries included
    virtual bool getFileInfo(u32 index, char* filenameBuffer, u32 filenameBufferSize, u32* fileSize = nullptr,
                             u32* packSize = nullptr, u32* flag = nullptr, u32* availableSize = nullptr,
                             u64* contentHash = nullptr) = 0;
    virtual bool getFileInfo(const char* filename, u32* fileSize = nullptr, u32* packSize = nullptr,
                             u32* flag = nullptr, u32* availableSize = nullptr, u64* contentHash = nullptr) = 0;

    // Writing; all of these refuse (false / null) on a read-only package.
    virtual bool addFile(const char* filename, const char* externalFilename, u32 fileSize, u32 flag,
                         u32* outPackSize = nullptr, u32* outFlag = nullptr, u32 chunkSize = 0) = 0;
    virtual IWriteFile* createFile(const char* filename, u32 fileSize, u32 packSize, u32 chunkSize = 0,
                                   u32 flag = 0, u64 contentHash = 0) = 0;
    virtual IWriteFile* openFileToWrite(const char* filename) = 0;
    virtual void closeFile(IWriteFile* file) = 0;
    virtual bool removeFile(const char* filename) = 0;
    virtual bool dirty() const = 0;
    // Writes the tables and the header when dirty. False when a write failed; the package then
    // stays dirty and the header on disk still names the previous tables.
    virtual bool flush() = 0;
    virtual bool defrag(Callback callback, void* callbackParam) = 0;
    virtual u32 getFileUserDataSize() const = 0;
    virtual bool writeFileUserData(const char* filename, const u8* data, u32 dataLen) = 0;
    virtual bool readFileUserData(const char* filename, u8* data, u32 dataLen) = 0;

    virtual ~IPackage() {}
};

using PackagePtr = std::shared_ptr<IPackage>;

// flags: OPEN_READONLY, OPEN_NO_FILENAME. Empty pointer when the archive is invalid.
PackagePtr open(const char* filename, u32 flags = OPEN_READONLY);
// Takes the stream over: it is closed on failure and when the package is destroyed.
PackagePtr open(std::FILE* stream, u32 flags = OPEN_READONLY);
// Creates (or truncates) an empty archive and opens it for writing.
PackagePtr create(const char* filename, u32 chunkSize = DEFAULT_CHUNK_SIZE, u32 fileUserDataSize = 0);

// The unpacked size of a live packed file when the archive can really deliver it: a plain file's
// bytes must lie inside the archive, a compressed file cannot claim more than its stored bytes
// unpack to. False when the file is absent or its size cannot be true; a caller sizes a buffer for
// a whole file by this, never by size() alone.
bool wholeFileSize(IPackage& package, const char* filename, u32& size);
// Reads one whole packed file into out, sized as above; false (and out empty) when it is absent
// or cannot be read whole.
bool readWholeFile(IPackage& package, const char* filename, std::string& out);

// The name hash of the archive format (seed 131; "\\" reads as "/", ASCII letters fold to lower case).
u64 stringHash(const char* str, u32 seed = 131);

}  // namespace zp
