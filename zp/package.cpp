#include "zp/package.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <zlib.h>

#include "zp/read_file.h"

namespace zp {
namespace {

// The entry table and the name table together may unpack to no more than the archive's own
// size and this much: whatever their packing ratio, an archive costs about its own size.
constexpr u64 kTableAllowance = u64(64) << 20;
// Tables are read and unpacked this many bytes at a time.
constexpr size_t kTablePiece = size_t(64) << 10;

}  // namespace

u64 stringHash(const char* str, u32 seed) {
    u64 h = 0;
    if (!str) return h;
    for (const char* p = str; *p; ++p) {
        signed char c = static_cast<signed char>(*p);
        if (c == '\\') c = '/';
        // The C locale's tolower: only ASCII letters change; bytes 0x80-0xFF stay negative.
        if (c >= 'A' && c <= 'Z') c = static_cast<signed char>(c - 'A' + 'a');
        h = h * seed + static_cast<u64>(static_cast<std::int64_t>(c));
    }
    return h;
}

bool wholeFileSize(IPackage& package, const char* filename, u32& size) {
    size = 0;
    if (!filename) return false;
    if (auto* own = dynamic_cast<Package*>(&package)) return own->deliverableSize(filename, size);
    // Another implementation: only the ratio can be checked.
    u32 unpacked = 0, stored = 0, flag = 0;
    if (!package.getFileInfo(filename, &unpacked, &stored, &flag)) return false;
    if ((flag & FILE_COMPRESS) == 0) {
        size = stored;
        return true;
    }
    if (stored == 0) return true;
    if (unpacked > maxUnpackedSize(stored)) return false;
    size = unpacked;
    return true;
}

bool readWholeFile(IPackage& package, const char* filename, std::string& out) {
    out.clear();
    u32 size = 0;
    if (!wholeFileSize(package, filename, size)) return false;
    IReadFile* file = package.openFile(filename);
    if (!file) return false;
    bool ok = file->size() == size;
    if (ok && size > 0) {
        out.resize(size);
        ok = file->read(reinterpret_cast<u8*>(&out[0]), size) == size;
    }
    package.closeFile(file);
    if (!ok) std::string().swap(out);
    return ok;
}

PackagePtr open(const char* filename, u32 flags) {
    if (!filename) return {};
    auto package = std::make_shared<Package>(filename, nullptr, flags);
    if (!package->valid()) return {};
    return package;
}

PackagePtr open(std::FILE* stream, u32 flags) {
    if (!stream) return {};
    auto package = std::make_shared<Package>(nullptr, stream, flags);
    if (!package->valid()) return {};
    return package;
}

Package::Package(const char* filename, std::FILE* stream, u32 flags)
    : filename_(filename ? filename : ""), readonly_((flags & OPEN_READONLY) != 0) {
    header_.fileEntrySize = MIN_ENTRY_SIZE;
    const bool wantNames = (flags & OPEN_NO_FILENAME) == 0;
    if (!readonly_ && !wantNames) {
        // Writing rewrites the name table, so it needs the names.
        if (stream) std::fclose(stream);
        return;
    }
    stream_ = stream ? stream : std::fopen(filename_.c_str(), readonly_ ? "rb" : "r+b");
    if (!stream_) return;
    if (!readHeader() || !readFileEntries() || (wantNames && !readFilenames()) || !buildHashTable()) {
        closeStream();
        return;
    }
    // The two work buffers are sized when a file is written, to what that file needs, so a huge
    // chunk size in a header costs nothing at open.
}

Package::~Package() {
    if (stream_ && !readonly_) {
        removeDeletedEntries();
        flush();
    }
    closeStream();
}

void Package::closeStream() {
    if (map_) munmap(const_cast<u8*>(map_), size_t(fileSize_));
    map_ = nullptr;
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    streamMoved();
}

// A read-only archive whose file has no name any more (the registry's copies) cannot be cut short
// by anyone, so it is safe to map: reads are then copies, and packed bytes are unpacked in place.
// Any other file is read with pread, so that a file truncated under us gives a short read rather
// than a fault.
void Package::mapIfPrivate() {
    struct stat st {};
    const int fd = fileno(stream_);
    if (!readonly_ || fd < 0 || fstat(fd, &st) != 0 || st.st_nlink != 0 || !S_ISREG(st.st_mode)) return;
    if (u64(st.st_size) != fileSize_ || fileSize_ > SIZE_MAX) return;
    void* m = mmap(nullptr, size_t(fileSize_), PROT_READ, MAP_SHARED, fd, 0);
    if (m != MAP_FAILED) map_ = static_cast<const u8*>(m);
}

const u8* Package::mapped(u64 offset, u64 count) const {
    return map_ && inFile(offset, count) ? map_ + offset : nullptr;
}

size_t Package::readAt(u64 offset, void* buffer, size_t count) {
    if (count == 0) return 0;
    if (map_) {
        if (offset >= fileSize_) return 0;
        const size_t n = size_t(std::min<u64>(count, fileSize_ - offset));
        std::memcpy(buffer, map_ + offset, n);
        return n;
    }
    const int fd = fileno(stream_);
    if (fd >= 0) {
        size_t got = 0;
        if (readThroughWindow(offset, buffer, count, got)) return got;
        // Positioned reads on the descriptor: one system call, and the stream keeps its place.
        if (lastOpWrite_ && std::fflush(stream_) != 0) {
            std::clearerr(stream_);
            return 0;
        }
        lastOpWrite_ = false;
        while (got < count) {
            const ssize_t n = pread(fd, static_cast<u8*>(buffer) + got, count - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        return got;
    }
    if (streamPos_ != offset || lastOpWrite_) {
        if (fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) != 0) {
            streamMoved();
            return 0;
        }
    }
    lastOpWrite_ = false;
    const size_t got = std::fread(buffer, 1, count, stream_);
    if (got != count) {
        std::clearerr(stream_);
        streamMoved();
        return got;
    }
    streamPos_ = offset + got;
    return got;
}

bool Package::readThroughWindow(u64 offset, void* buffer, size_t count, size_t& got) {
    // A package that writes changes its own file: it reads the file itself every time.
    if (!readonly_ || count > WINDOW_MAX_READ || offset >= fileSize_) return false;
    const bool held = offset >= windowOffset_ && offset - windowOffset_ < windowSize_ &&
                      count <= windowSize_ - (offset - windowOffset_);
    if (!held) {
        if (!window_) window_.reset(new u8[WINDOW_SIZE]);
        // The window starts at the read and takes a page or so beyond it: the next small file or
        // chunk table in archive order, at about the cost of the read alone.
        const size_t ahead = std::min(WINDOW_SIZE, ((count + 4095) & ~size_t(4095)) + 4096);
        const size_t want = size_t(std::min<u64>(ahead, fileSize_ - offset));
        size_t filled = 0;
        while (filled < want) {
            const ssize_t n = pread(fileno(stream_), window_.get() + filled, want - filled,
                                    static_cast<off_t>(offset + filled));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            filled += size_t(n);
        }
        windowOffset_ = offset;
        windowSize_ = filled;
    }
    got = size_t(std::min<u64>(count, windowSize_ - std::min<u64>(windowSize_, offset - windowOffset_)));
    std::memcpy(buffer, window_.get() + (offset - windowOffset_), got);
    return true;
}

size_t Package::writeAt(u64 offset, const void* buffer, size_t count) {
    if (count == 0) return 0;
    if (streamPos_ != offset || !lastOpWrite_) {
        if (fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) != 0) {
            streamMoved();
            return 0;
        }
    }
    lastOpWrite_ = true;
    const size_t put = std::fwrite(buffer, 1, count, stream_);
    if (put != count) {
        std::clearerr(stream_);
        writeFailed();
        return put;
    }
    streamPos_ = offset + put;
    if (offset + put > fileSize_) fileSize_ = offset + put;
    return put;
}

// After a failed write the stream's buffer may hold bytes that never reach the disk: the file is
// as long as the disk says, not as long as the writes asked for.
void Package::writeFailed() {
    std::fflush(stream_);
    std::clearerr(stream_);
    streamMoved();
    struct stat st {};
    if (fstat(fileno(stream_), &st) == 0) fileSize_ = static_cast<u64>(st.st_size);
}

u8* Package::scratch(size_t size) {
    if (size > scratchSize_) {
        scratch_.reset(new u8[size]);
        scratchSize_ = size;
    }
    return scratch_.get();
}

void Package::releaseScratch() {
    // Ordinary files keep their buffer between reads; a very large one is not held for the
    // package's lifetime.
    if (scratchSize_ > (4u << 20)) {
        scratch_.reset();
        scratchSize_ = 0;
    }
}

bool Package::readHeader() {
    // A stream handed over may still hold written bytes in its buffer; reads go to the descriptor.
    if (std::fflush(stream_) != 0 && !readonly_) return false;
    std::clearerr(stream_);
    if (fseeko(stream_, 0, SEEK_END) != 0) return false;
    const off_t end = ftello(stream_);
    if (end < 0) return false;
    fileSize_ = static_cast<u64>(end);
    streamMoved();
    if (fileSize_ < HEADER_SIZE) return false;
    mapIfPrivate();
    if (readAt(0, &header_, sizeof(header_)) != sizeof(header_)) return false;

    const PackageHeader& h = header_;
    if (h.signature != PACKAGE_SIGNATURE) return false;
    if (h.headerSize != HEADER_SIZE) return false;
    if (h.fileEntryOffset < HEADER_SIZE) return false;
    // Offsets are 64-bit: compare against what is left of the file, never by adding.
    if (!inFile(h.fileEntryOffset, h.allFileEntrySize)) return false;
    if (h.fileEntryOffset + h.allFileEntrySize > h.filenameOffset) return false;
    if (!inFile(h.filenameOffset, h.allFilenameSize)) return false;
    if (h.chunkSize < MIN_CHUNK_SIZE) return false;
    if (!readonly_ && h.version != CURRENT_VERSION) return false;
    if (header_.fileEntrySize == 0) header_.fileEntrySize = MIN_ENTRY_SIZE;
    if (header_.fileEntrySize < MIN_ENTRY_SIZE || header_.fileEntrySize > MAX_ENTRY_SIZE) return false;
    packageEnd_ = h.filenameOffset + h.allFilenameSize;
    return true;
}

// A table in the file, `stored` bytes at `offset` that are raw when they equal `size` and otherwise
// one zlib stream that must give exactly `size` bytes, handed to `take` a piece at a time: neither
// the stored nor the unpacked table is ever held whole.
bool Package::streamTable(u64 offset, u64 stored, u64 size, const std::function<bool(const u8*, size_t)>& take) {
    std::vector<u8> in(size_t(std::min<u64>(stored, kTablePiece)));
    if (stored == size) {
        for (u64 done = 0; done < size;) {
            const size_t n = size_t(std::min<u64>(kTablePiece, size - done));
            if (readAt(offset + done, in.data(), n) != n || !take(in.data(), n)) return false;
            done += n;
        }
        return true;
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    std::vector<u8> out(kTablePiece);
    u64 consumed = 0, produced = 0;
    bool ok = true;
    for (;;) {
        if (zs.avail_in == 0 && consumed < stored) {
            const size_t n = size_t(std::min<u64>(kTablePiece, stored - consumed));
            if (readAt(offset + consumed, in.data(), n) != n) {
                ok = false;
                break;
            }
            consumed += n;
            zs.next_in = in.data();
            zs.avail_in = static_cast<uInt>(n);
        }
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t got = out.size() - zs.avail_out;
        // A stream that gives more than promised is refused as soon as it does.
        if (got > size - produced || (got > 0 && !take(out.data(), got))) {
            ok = false;
            break;
        }
        produced += got;
        if (rc == Z_STREAM_END) break;
        // Out of input before the stream's end: the table is cut short.
        const bool starved = rc == Z_BUF_ERROR && zs.avail_in == 0 && consumed < stored;
        if (rc != Z_OK && !starved) {
            ok = false;
            break;
        }
    }
    inflateEnd(&zs);
    return ok && produced == size;
}

bool Package::readFileEntries() {
    const u32 count = header_.fileCount;
    fileEntries_.clear();
    // Reading keeps only the fields of each record that it uses; the user data behind them is
    // only read and written by a package opened for writing, which keeps whole records.
    entryStride_ = readonly_ ? MIN_ENTRY_SIZE : header_.fileEntrySize;
    if (count == 0) return true;
    // More entries than the hash table can hold never open; refuse before sizing anything.
    if (count > MAX_FILE_COUNT) return false;
    const u64 tableSize = u64(count) * header_.fileEntrySize;
    const u64 keptSize = u64(count) * entryStride_;
    const u32 stored = header_.allFileEntrySize;
    // A packed table cannot unpack to more than its stored bytes allow; what is kept of it stays
    // within the archive's allowance. Both are refused before anything is sized.
    if (stored != tableSize && tableSize > maxUnpackedSize(stored)) return false;
    if (keptSize > fileSize_ + kTableAllowance || keptSize > SIZE_MAX) return false;
    fileEntries_.resize(size_t(keptSize));
    const u64 entrySize = header_.fileEntrySize;
    u64 at = 0;   // position in the unpacked table
    const bool read = streamTable(header_.fileEntryOffset, stored, tableSize, [&](const u8* p, size_t n) {
        while (n > 0) {
            const u64 inRecord = at % entrySize;
            const size_t step = size_t(std::min<u64>(n, entrySize - inRecord));
            if (inRecord < entryStride_) {
                const size_t keep = size_t(std::min<u64>(step, entryStride_ - inRecord));
                std::memcpy(fileEntries_.data() + size_t(at / entrySize) * entryStride_ + inRecord, p, keep);
            }
            p += step;
            n -= step;
            at += step;
        }
        return true;
    });
    if (!read) {
        std::vector<u8>().swap(fileEntries_);
        return false;
    }
    return readonly_ || entriesInFile();
}

bool Package::readFilenames() {
    const u32 count = fileCount();
    filenames_.clear();
    if (count == 0) return true;
    if (header_.allFilenameSize == 0) return false;
    // Each name is at most MAX_FILENAME_LEN bytes and its line feed; a packed text cannot exceed what
    // its stored bytes unpack to.
    const u64 textSize = header_.originFilenamesSize;
    if (textSize > u64(count) * (MAX_FILENAME_LEN + 1)) return false;
    if (header_.allFilenameSize != textSize && textSize > maxUnpackedSize(header_.allFilenameSize)) return false;
    if (u64(fileEntries_.size()) + textSize > fileSize_ + kTableAllowance) return false;
    // Split as it streams in: names in entry order, one per line; a missing line gives an empty
    // name, and lines past the entry count are not kept.
    filenames_.resize(count);
    u32 next = 0;
    const bool read = streamTable(header_.filenameOffset, header_.allFilenameSize, textSize, [&](const u8* p, size_t n) {
        const u8* end = p + n;
        while (p < end && next < count) {
            const void* nl = std::memchr(p, '\n', size_t(end - p));
            const u8* stop = nl ? static_cast<const u8*>(nl) : end;
            filenames_[next].append(reinterpret_cast<const char*>(p), size_t(stop - p));
            if (!nl) break;
            ++next;
            p = stop + 1;
        }
        return true;
    });
    if (!read) {
        std::vector<std::string>().swap(filenames_);
        return false;
    }
    return true;
}

// The writer places new data and tables after the last entry's area and copies areas in defrag:
// an area that reaches past the end of the file would make it write gigabytes of nothing.
bool Package::entriesInFile() const {
    for (u32 i = 0, n = fileCount(); i < n; ++i) {
        const FileEntry e = entry(i);
        if (!inFile(e.byteOffset, e.packSize)) return false;
    }
    return true;
}

bool Package::buildHashTable() {
    const u32 count = fileCount();
    u32 bits = MIN_HASH_BITS;
    u64 size = u64(1) << bits;
    while (size < u64(count) * 4) {
        if (size >= MAX_HASH_TABLE_SIZE) return false;
        size <<= 1;
        ++bits;
    }
    hashBits_ = bits;
    hashTable_.assign(size_t(size), -1);
    hashMask_ = size - 1;
    for (u32 i = 0; i < count; ++i) {
        const u64 hash = entryHash(i);
        const bool live = (entryFlag(i) & FILE_DELETE) == 0;
        u64 slot = hash & hashMask_;
        while (hashTable_[slot] != -1) {
            const u32 other = static_cast<u32>(hashTable_[slot]);
            if (live && (entryFlag(other) & FILE_DELETE) == 0 && entryHash(other) == hash) return false;
            slot = (slot + 1) & hashMask_;
        }
        hashTable_[slot] = static_cast<int>(i);
    }
    return true;
}

FileEntry Package::entry(u32 index) const {
    FileEntry e;
    std::memcpy(&e, entryBytes(index), sizeof(e));
    return e;
}

void Package::setEntry(u32 index, const FileEntry& e) { std::memcpy(entryBytes(index), &e, sizeof(e)); }

u64 Package::entryHash(u32 index) const {
    u64 h;
    std::memcpy(&h, entryBytes(index) + offsetof(FileEntry, nameHash), sizeof(h));
    return h;
}

u32 Package::entryFlag(u32 index) const {
    u32 f;
    std::memcpy(&f, entryBytes(index) + offsetof(FileEntry, flag), sizeof(f));
    return f;
}

void Package::setEntryFlag(u32 index, u32 flag) {
    std::memcpy(entryBytes(index) + offsetof(FileEntry, flag), &flag, sizeof(flag));
}

int Package::getFileIndex(const char* filename) const { return getFileIndex(stringHash(filename)); }

int Package::getFileIndex(u64 nameHash) const {
    if (hashTable_.empty()) return -1;
    u64 slot = nameHash & hashMask_;
    for (u64 probes = 0; probes <= hashMask_; ++probes) {
        const int index = hashTable_[slot];
        if (index < 0) return -1;
        if (entryHash(static_cast<u32>(index)) == nameHash &&
            (entryFlag(static_cast<u32>(index)) & FILE_DELETE) == 0)
            return index;
        slot = (slot + 1) & hashMask_;
    }
    return -1;
}

u32 Package::getFileAvailableSize(u64 nameHash) const {
    const int index = getFileIndex(nameHash);
    if (index < 0) return 0;
    return entry(static_cast<u32>(index)).availableSize;
}

bool Package::deliverableSize(const char* filename, u32& size) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    size = 0;
    const int index = getFileIndex(filename);
    if (index < 0) return false;
    const FileEntry e = entry(static_cast<u32>(index));
    if ((e.flag & FILE_COMPRESS) == 0) {
        if (!inFile(e.byteOffset, e.packSize)) return false;
        size = e.packSize;
        return true;
    }
    if (e.packSize == 0) return true;   // read as empty
    if (!inFile(e.byteOffset, e.packSize) || e.originSize > maxUnpackedSize(e.packSize)) return false;
    size = e.originSize;
    return true;
}

bool Package::hasFile(const char* filename) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return getFileIndex(filename) >= 0;
}

IReadFile* Package::openFile(const char* filename) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int index = getFileIndex(filename);
    if (index < 0) return nullptr;
    const FileEntry e = entry(static_cast<u32>(index));
    if ((e.flag & FILE_COMPRESS) == 0)
        return new File(this, e.byteOffset, e.packSize, e.flag, e.nameHash);
    auto* file = new CompressedFile(this, e.byteOffset, e.packSize, e.originSize,
                                    e.chunkSize ? e.chunkSize : header_.chunkSize, e.flag, e.nameHash);
    if (!file->init()) {
        delete file;
        return nullptr;
    }
    return file;
}

void Package::closeFile(IReadFile* file) {
    if (!file) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (lastSeekFile_ == file) lastSeekFile_ = nullptr;
    delete file;
}

bool Package::getFileInfo(u32 index, char* filenameBuffer, u32 filenameBufferSize, u32* fileSize, u32* packSize,
                          u32* flag, u32* availableSize, u64* contentHash) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index >= filenames_.size()) return false;
    if (filenameBuffer && filenameBufferSize > 0) {
        const std::string& name = filenames_[index];
        const size_t n = std::min<size_t>(name.size(), filenameBufferSize - 1);
        std::memcpy(filenameBuffer, name.data(), n);
        filenameBuffer[n] = '\0';
    }
    const FileEntry e = entry(index);
    if (fileSize) *fileSize = e.originSize;
    if (packSize) *packSize = e.packSize;
    if (flag) *flag = e.flag;
    if (availableSize) *availableSize = e.availableSize;
    if (contentHash) *contentHash = e.contentHash;
    return true;
}

bool Package::getFileInfo(const char* filename, u32* fileSize, u32* packSize, u32* flag, u32* availableSize,
                          u64* contentHash) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int index = getFileIndex(filename);
    if (index < 0) return false;
    const FileEntry e = entry(static_cast<u32>(index));
    if (fileSize) *fileSize = e.originSize;
    if (packSize) *packSize = e.packSize;
    if (flag) *flag = e.flag;
    if (availableSize) *availableSize = e.availableSize;
    if (contentHash) *contentHash = e.contentHash;
    return true;
}

}  // namespace zp
