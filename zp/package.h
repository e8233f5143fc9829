// The in-memory package: header, entry table, names and the hash table over them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zp/zp.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the archive layout is read in place");

namespace zp {

const u32 PACKAGE_SIGNATURE = 0x5A455A50;   // "PZEZ"
const u32 CURRENT_VERSION = 0x30303130;
const u32 HEADER_SIZE = 128;
const u32 MIN_ENTRY_SIZE = 48;
const u32 MIN_HASH_BITS = 8;
const u32 MAX_HASH_TABLE_SIZE = 1u << 20;
const u32 MAX_FILE_COUNT = MAX_HASH_TABLE_SIZE / 4;   // the table's load stays at most one quarter
// Per-file user data is a few bytes of the writer's own; a header that claims more describes no
// archive anyone wrote, and each entry of it would cost that much memory.
const u32 MAX_ENTRY_SIZE = 0x10000;
// zlib cannot unpack one stored byte to more than this many (deflate's limit is about 1032:1), so
// a packed size bounds every unpacked size claimed for it.
const u64 MAX_UNPACK_RATIO = 1032;
inline u64 maxUnpackedSize(u64 packed) { return packed * MAX_UNPACK_RATIO + 64; }

struct PackageHeader {
    u32 signature;
    u32 version;
    u32 headerSize;
    u32 chunkSize;
    u32 fileCount;
    u32 fileEntrySize;
    u64 fileEntryOffset;
    u64 filenameOffset;
    u32 allFileEntrySize;   // stored bytes of the entry table
    u32 allFilenameSize;    // stored bytes of the name table
    u32 originFilenamesSize;
    u8 reserved[76];
};
static_assert(sizeof(PackageHeader) == HEADER_SIZE, "header layout");

struct FileEntry {
    u32 packSize;        // stored size
    u32 originSize;      // unpacked size
    u64 byteOffset;      // data offset
    u64 nameHash;
    u64 contentHash;
    u32 chunkSize;
    u32 availableSize;
    u32 flag;
    u32 reserved;
};
static_assert(sizeof(FileEntry) == MIN_ENTRY_SIZE, "entry layout");

class Package : public IPackage {
public:
    Package(const char* filename, std::FILE* stream, u32 flags);
    ~Package() override;

    bool valid() const { return stream_ != nullptr; }

    bool readonly() const override { return readonly_; }
    const char* packageFilename() const override { return filename_.c_str(); }
    bool hasFile(const char* filename) override;
    IReadFile* openFile(const char* filename) override;
    void closeFile(IReadFile* file) override;
    u32 getFileCount() const override { return fileCount(); }
    bool getFileInfo(u32 index, char* filenameBuffer, u32 filenameBufferSize, u32* fileSize, u32* packSize,
                     u32* flag, u32* availableSize, u64* contentHash) override;
    bool getFileInfo(const char* filename, u32* fileSize, u32* packSize, u32* flag, u32* availableSize,
                     u64* contentHash) override;

    bool addFile(const char* filename, const char* externalFilename, u32 fileSize, u32 flag, u32* outPackSize,
                 u32* outFlag, u32 chunkSize) override;
    IWriteFile* createFile(const char* filename, u32 fileSize, u32 packSize, u32 chunkSize, u32 flag,
                           u64 contentHash) override;
    IWriteFile* openFileToWrite(const char* filename) override;
    void closeFile(IWriteFile* file) override;
    bool removeFile(const char* filename) override;
    bool dirty() const override { return dirty_; }
    bool flush() override;
    bool defrag(Callback callback, void* callbackParam) override;
    u32 getFileUserDataSize() const override { return header_.fileEntrySize - MIN_ENTRY_SIZE; }
    bool writeFileUserData(const char* filename, const u8* data, u32 dataLen) override;
    bool readFileUserData(const char* filename, u8* data, u32 dataLen) override;

    // Used by the handles; the caller holds the lock.
    int getFileIndex(const char* filename) const;
    int getFileIndex(u64 nameHash) const;
    u32 getFileAvailableSize(u64 nameHash) const;
    u64 getFileOffset(u32 index) const { return entry(index).byteOffset; }
    bool setFileAvailableSize(u64 nameHash, u32 size);
    // See zp::wholeFileSize.
    bool deliverableSize(const char* filename, u32& size);

    std::recursive_mutex& mutex() { return mutex_; }
    u32 chunkSize() const { return header_.chunkSize; }
    u64 fileSize() const { return fileSize_; }

    // Stream access for the handles, under the lock. readAt/writeAt seek only when the stream is
    // elsewhere; both return the bytes really moved.
    size_t readAt(u64 offset, void* buffer, size_t count);
    size_t writeAt(u64 offset, const void* buffer, size_t count);
    // True when `count` bytes at `offset` lie inside the file (checked without overflow).
    bool inFile(u64 offset, u64 count) const { return offset <= fileSize_ && count <= fileSize_ - offset; }
    const void* lastSeekFile() const { return lastSeekFile_; }
    void setLastSeekFile(const void* file) { lastSeekFile_ = file; }
    // The bytes at offset when the archive is mapped and holds them all; null otherwise (then
    // readAt reads them).
    const u8* mapped(u64 offset, u64 count) const;
    // Reusable buffer of at least `size` bytes for stored bytes (under the lock), left uninitialised;
    // releaseScratch gives a large one back once the read is done.
    u8* scratch(size_t size);
    void releaseScratch();

private:
    u32 fileCount() const { return static_cast<u32>(fileEntries_.size() / entryStride_); }
    FileEntry entry(u32 index) const;
    void setEntry(u32 index, const FileEntry& e);
    u8* entryBytes(u32 index) { return fileEntries_.data() + size_t(index) * entryStride_; }
    const u8* entryBytes(u32 index) const { return fileEntries_.data() + size_t(index) * entryStride_; }
    u64 entryHash(u32 index) const;
    u32 entryFlag(u32 index) const;
    void setEntryFlag(u32 index, u32 flag);

    bool readHeader();
    bool readFileEntries();
    bool readFilenames();
    bool streamTable(u64 offset, u64 stored, u64 size, const std::function<bool(const u8*, size_t)>& take);
    bool buildHashTable();
    bool entriesInFile() const;
    void closeStream();

    // Writing helpers (caller holds the lock).
    bool prepareInsert(const char* filename, u64 hash, int& oldIndex);
    u32 insertFileEntry(FileEntry& entry, const char* filename, u64 need);
    void fixHashTable(u32 index);
    bool insertFileHash(u64 nameHash, u32 index, int replacedIndex);
    void refuseInsert(u32 newIndex, int oldIndex);
    bool writeTables(bool avoidOldTables, PackageHeader& h);
    bool writeHeader(const PackageHeader& h);
    void removeDeletedEntries();
    void streamMoved() { streamPos_ = UNKNOWN_POS; lastSeekFile_ = nullptr; }
    void writeFailed();
    void mapIfPrivate();

    static const u64 UNKNOWN_POS = ~u64(0);

    mutable std::recursive_mutex mutex_;
    std::string filename_;
    std::FILE* stream_ = nullptr;
    PackageHeader header_{};
    u32 hashBits_ = MIN_HASH_BITS;
    std::vector<int> hashTable_;
    std::vector<u8> fileEntries_;   // records of entryStride_ bytes
    u32 entryStride_ = MIN_ENTRY_SIZE;   // whole records when writing, only their known fields when reading
    std::vector<std::string> filenames_;
    u64 packageEnd_ = 0;   // data end
    u64 hashMask_ = 0;
    std::vector<u8> chunkData_;
    std::vector<u8> compressBuffer_;
    std::vector<u32> chunkPosition_;
    const void* lastSeekFile_ = nullptr;
    bool readonly_ = true;
    bool dirty_ = false;

    u64 fileSize_ = 0;     // current length of the archive file
    u64 streamPos_ = UNKNOWN_POS;
    bool lastOpWrite_ = false;   // a read after a write (or the reverse) must seek first
    const u8* map_ = nullptr;   // the whole file, for read-only archives that no one else can change
    std::unique_ptr<u8[]> scratch_;
    size_t scratchSize_ = 0;
    // Read-only archives read by path: a small read (a small file, a chunk table, a short stream)
    // fills a window of the file from its start and a page beyond, which serves the reads that
    // fall inside it (the same file again, the next one in archive order) without a system call;
    // larger reads go straight into the caller's buffer.
    static constexpr size_t WINDOW_SIZE = 64 * 1024;
    static constexpr size_t WINDOW_MAX_READ = 16 * 1024;
    bool readThroughWindow(u64 offset, void* buffer, size_t count, size_t& got);
    std::unique_ptr<u8[]> window_;
    u64 windowOffset_ = 0;
    size_t windowSize_ = 0;   // bytes held; 0: none
};

}  // namespace zp
