// The writing side of a package opened read-write: placing files, the tables, compaction.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "zp/package.h"
#include "zp/write_file.h"

namespace zp {

using Lock = std::lock_guard<std::recursive_mutex>;

// Writes a bare header and passes the file to open, so a new archive is loaded the same way as an
// existing one. With no entries, both table offsets point just past the header, at 128, and the
// table sizes stay zero.
PackagePtr create(const char* filename, u32 chunkSize, u32 fileUserDataSize) {
    // An entry size the reader refuses would make an archive that never opens again.
    if (!filename || u64(fileUserDataSize) + MIN_ENTRY_SIZE > MAX_ENTRY_SIZE) return {};
    // Mode "wb" empties a file already under this name, so the arguments are checked before this
    // point.
    std::FILE* f = std::fopen(filename, "wb");
    if (!f) return {};
    PackageHeader h{};
    h.signature = PACKAGE_SIGNATURE;
    h.version = CURRENT_VERSION;
    h.headerSize = HEADER_SIZE;
    h.chunkSize = chunkSize;
    h.fileCount = 0;
    h.fileEntrySize = MIN_ENTRY_SIZE + fileUserDataSize;
    h.fileEntryOffset = HEADER_SIZE;
    h.filenameOffset = HEADER_SIZE;
    const bool written = std::fwrite(&h, sizeof(h), 1, f) == 1;
    // fclose stands first in the test so the stream is released even after a failed write.
    // Buffered bytes may reach the file only here, so its result counts as well.
    if (std::fclose(f) != 0 || !written) return {};
    return open(filename, 0);
}

// Looks the entry up by name hash because an index shifts when another file is inserted in front
// of it. The mutex is recursive, so a handle already holding it can call this.
bool Package::setFileAvailableSize(u64 nameHash, u32 size) {
    Lock lock(mutex_);
    const int index = getFileIndex(nameHash);
    if (index < 0) return false;
    FileEntry e = entry(static_cast<u32>(index));
    e.availableSize = size;
    setEntry(static_cast<u32>(index), e);
    dirty_ = true;
    return true;
}

// Placement: the first gap between entries that fits and keeps clear of the tables the header
// on disk names, else the end of the data.
u32 Package::insertFileEntry(FileEntry& e, const char* filename, u64 need) {
    // The walk expects entries in offset order and keeps them so. With entries at 128 (100 bytes)
    // and 500, tables further on and a need of 200, it passes the first entry, finds 228 + 200 <=
    // 500 and picks index 1 at offset 228. Deleted entries still count as occupied.
    const u32 count = fileCount();
    const u64 tablesEnd = header_.filenameOffset + header_.allFilenameSize;
    u64 prevEnd = header_.headerSize;
    u32 index = count;
    for (u32 i = 0; i < count; ++i) {
        const FileEntry cur = entry(i);
        if (cur.byteOffset >= prevEnd + need &&
            (prevEnd + need <= header_.fileEntryOffset || prevEnd >= tablesEnd)) {
            index = i;
            break;
        }
        prevEnd = cur.byteOffset + cur.packSize;
    }
    if (index < count) {
        e.byteOffset = prevEnd;
    } else if (header_.fileCount == 0 || header_.fileEntryOffset > prevEnd + need) {
        // Either no tables are on disk yet or the room between the last entry and the tables is
        // large enough. packageEnd_ may already lie beyond the tables, so it is raised here but
        // not lowered.
        e.byteOffset = prevEnd;
        packageEnd_ = std::max(packageEnd_, prevEnd + need);
    } else {
        e.byteOffset = packageEnd_;
        packageEnd_ += need;
    }
    const size_t entrySize = header_.fileEntrySize;
    const auto at = fileEntries_.begin() + std::ptrdiff_t(size_t(index) * entrySize);
    // The record goes in zero-filled at its full size, so user data behind the 48 known bytes
    // starts as zeros. Records and names are matched by position, so both vectors must grow at the
    // same index.
    fileEntries_.insert(at, entrySize, 0);
    setEntry(index, e);
    filenames_.insert(filenames_.begin() + index, filename);
    // Existing slots move before the new entry gets its own; done afterwards, the shift would also
    // move the new index.
    if (index < count) fixHashTable(index);
    return index;
}

// Makes room for an entry inserted at index: with index 2, slots holding 2 and 3 become 3 and 4.
// Empty slots hold -1 and so stay as they are.
void Package::fixHashTable(u32 index) {
    for (int& slot : hashTable_)
        if (slot >= static_cast<int>(index)) ++slot;
}

// Expects the new record to be in the entry table already, so a rebuild covers it too. 64 entries
// still fit a table of 256 slots, but a 65th needs 260 and forces the rebuild. Otherwise linear
// probing finds a free slot, and the low load guarantees there is one.
bool Package::insertFileHash(u64 nameHash, u32 index, int replacedIndex) {
    if (hashTable_.size() < u64(fileCount()) * 4) return buildHashTable();
    u64 slot = nameHash & hashMask_;
    while (hashTable_[slot] != -1) {
        const u32 other = static_cast<u32>(hashTable_[slot]);
        // A live entry with the same hash is a collision and refuses the insert. Deleted entries
        // and the one being replaced may share the hash.
        if (static_cast<int>(other) != replacedIndex && (entryFlag(other) & FILE_DELETE) == 0 &&
            entryHash(other) == nameHash)
            return false;
        slot = (slot + 1) & hashMask_;
    }
    hashTable_[slot] = static_cast<int>(index);
    return true;
}

bool Package::prepareInsert(const char* filename, u64 hash, int& oldIndex) {
    // An entry past what the hash table can hold would make the archive unopenable once flushed.
    if (!filename || fileCount() >= MAX_FILE_COUNT) return false;
    // A negative oldIndex tells the caller that there is no entry to replace.
    oldIndex = getFileIndex(hash);
    return true;
}

// A refused file keeps its record, marked deleted; the entry it was to replace stays live.
void Package::refuseInsert(u32 newIndex, int oldIndex) {
    // Flagging keeps the indices of the other entries stable, where erasing the record would shift
    // them again.
    setEntryFlag(newIndex, entryFlag(newIndex) | FILE_DELETE);
    if (oldIndex >= 0) setEntryFlag(static_cast<u32>(oldIndex), entryFlag(static_cast<u32>(oldIndex)) & ~FILE_DELETE);
    buildHashTable();   // rare; also repairs a table whose rebuild was what failed
}

// Reserves a place and a hash slot first, then copies the data, and reports sizes last. A failure
// after the reservation goes through refuseInsert, which brings the old entry back. Until then the
// old file's bytes stay untouched, because its extent still counts as occupied.
bool Package::addFile(const char* filename, const char* externalFilename, u32 fileSize, u32 flag, u32* outPackSize,
                      u32* outFlag, u32 chunkSize) {
    if (readonly_ || !filename || !externalFilename) return false;
    Lock lock(mutex_);
    if (chunkSize == 0) chunkSize = header_.chunkSize;
    // The source is opened before the tables change, so a missing file leaves the package as it
    // was.
    std::FILE* src = std::fopen(externalFilename, "rb");
    if (!src) return false;
    const u64 hash = stringHash(filename);
    int oldIndex = -1;
    // A packed file can outgrow its size by its offset table when no chunk shrinks, so its place
    // is chosen for the most it may take; the data end moves back to what it really took.
    const u64 need = (flag & FILE_COMPRESS) ? maxCompressedSize(fileSize, chunkSize) : fileSize;
    // Sizes in an entry are 32-bit, so a worst case beyond that range is refused before anything
    // is placed.
    if (need > 0xFFFFFFFFull || !prepareInsert(filename, hash, oldIndex)) {
        std::fclose(src);
        return false;
    }
    dirty_ = true;
    streamMoved();
    // The old entry is set aside only for the probe; it comes back if the new file is refused.
    if (oldIndex >= 0) setEntryFlag(static_cast<u32>(oldIndex), entryFlag(static_cast<u32>(oldIndex)) | FILE_DELETE);

    FileEntry e{};
    e.packSize = e.originSize = e.availableSize = fileSize;
    e.nameHash = hash;
    e.chunkSize = chunkSize;
    e.flag = flag;
    const u32 index = insertFileEntry(e, filename, need);
    // A record inserted at or before the old one pushes it up by one: old index 5 with new index 3
    // becomes 6.
    if (oldIndex >= static_cast<int>(index)) ++oldIndex;
    if (!insertFileHash(hash, index, oldIndex)) {
        refuseInsert(index, oldIndex);
        std::fclose(src);
        return false;
    }

    bool ok = true;
    if (fileSize > 0 && (flag & FILE_COMPRESS) == 0) {
        const u32 piece = std::min(header_.chunkSize, fileSize);
        if (chunkData_.size() < piece) chunkData_.resize(piece);
        // The copy runs in pieces of at most the package's chunk size: 100000 bytes with 65536 per
        // piece take 65536 and then 34464. A source shorter than fileSize gives a short fread and
        // fails the add.
        for (u32 done = 0; ok && done < fileSize;) {
            const u32 n = std::min(piece, fileSize - done);
            ok = std::fread(chunkData_.data(), 1, n, src) == n &&
                 writeAt(e.byteOffset + done, chunkData_.data(), n) == n;
            done += n;
        }
    } else if (fileSize > 0) {
        const u32 stored = writeCompressFile(stream_, e.byteOffset, src, fileSize, chunkSize, e.flag, chunkData_,
                                             compressBuffer_, chunkPosition_);
        // writeCompressFile used the stream directly, so the tracked position no longer holds and
        // the next access has to seek.
        streamMoved();
        lastOpWrite_ = true;
        ok = stored > 0;
        if (!ok) writeFailed();
        if (ok) {
            // The packed bytes did not pass through writeAt, so the known file length is raised by
            // hand. The entry was inserted before its packed size was known and is stored again
            // with it.
            fileSize_ = std::max(fileSize_, e.byteOffset + stored);
            e.packSize = e.availableSize = stored;
            setEntry(index, e);
            // Applies when the file was placed at the end of the data. Placed at 5000 with a need
            // of 1100, it set the end to 6100; if it packs to 700, the end moves back to 5700.
            if (packageEnd_ == e.byteOffset + need) packageEnd_ = e.byteOffset + stored;
        }
    }
    std::fclose(src);
    if (!ok) {
        refuseInsert(index, oldIndex);
        return false;
    }
    if (oldIndex >= 0) setEntryFlag(static_cast<u32>(oldIndex), entryFlag(static_cast<u32>(oldIndex)) | FILE_DELETE);
    if (outPackSize) *outPackSize = e.packSize;
    if (outFlag) *outFlag = e.flag;
    return true;
}

// Reserves exactly packSize bytes and returns a handle for filling them in. The old entry is
// retired as soon as the new one has its hash slot, without waiting for the data.
IWriteFile* Package::createFile(const char* filename, u32 fileSize, u32 packSize, u32 chunkSize, u32 flag,
                                u64 contentHash) {
    if (readonly_ || !filename) return nullptr;
    Lock lock(mutex_);
    const u64 hash = stringHash(filename);
    int oldIndex = -1;
    if (!prepareInsert(filename, hash, oldIndex)) return nullptr;
    dirty_ = true;
    if (oldIndex >= 0) setEntryFlag(static_cast<u32>(oldIndex), entryFlag(static_cast<u32>(oldIndex)) | FILE_DELETE);
    FileEntry e{};
    e.packSize = packSize;
    e.originSize = fileSize;
    // Nothing has been delivered yet. While this stays 0, CompressedFile::availableSize reports 0
    // and its init refuses a chunk table.
    e.availableSize = 0;
    e.nameHash = hash;
    e.contentHash = contentHash;
    e.chunkSize = (flag & FILE_COMPRESS) ? chunkSize : 0;
    e.flag = flag;
    const u32 index = insertFileEntry(e, filename, packSize);
    if (oldIndex >= static_cast<int>(index)) ++oldIndex;
    if (!insertFileHash(hash, index, oldIndex)) {
        refuseInsert(index, oldIndex);
        return nullptr;
    }
    if (oldIndex >= 0) setEntryFlag(static_cast<u32>(oldIndex), entryFlag(static_cast<u32>(oldIndex)) | FILE_DELETE);
    // The handle gets the hash and not the index, which later inserts can shift. The caller gives
    // it back through closeFile, which deletes it.
    return new WriteFile(this, e.byteOffset, packSize, flag, hash);
}

// Writes go over the bytes the entry already occupies; no new place is chosen and the entry itself
// is not changed here.
IWriteFile* Package::openFileToWrite(const char* filename) {
    if (readonly_) return nullptr;
    Lock lock(mutex_);
    const int index = getFileIndex(filename);
    if (index < 0) return nullptr;
    const FileEntry e = entry(static_cast<u32>(index));
    return new WriteFile(this, e.byteOffset, e.packSize, e.flag, e.nameHash);
}

void Package::closeFile(IWriteFile* file) {
    if (!file) return;
    Lock lock(mutex_);
    // Without this, a later handle allocated at the same address could pass for the one that last
    // moved the stream.
    if (lastSeekFile_ == file) lastSeekFile_ = nullptr;
    delete file;
}

// Only the flag changes. The record, its name and its hash slot stay, so indices remain valid and
// probe chains running through the slot are not cut.
bool Package::removeFile(const char* filename) {
    if (readonly_) return false;
    Lock lock(mutex_);
    const int index = getFileIndex(filename);
    if (index < 0) return false;
    setEntryFlag(static_cast<u32>(index), entryFlag(static_cast<u32>(index)) | FILE_DELETE);
    dirty_ = true;
    return true;
}

bool Package::writeFileUserData(const char* filename, const u8* data, u32 dataLen) {
    if (readonly_ || (dataLen > 0 && !data)) return false;
    Lock lock(mutex_);
    // The room is the record size less the 48 known bytes: a record of 64 bytes holds 16. Shorter
    // data leaves the remaining bytes as they were.
    if (dataLen > getFileUserDataSize()) return false;
    const int index = getFileIndex(filename);
    if (index < 0) return false;
    std::memcpy(entryBytes(static_cast<u32>(index)) + MIN_ENTRY_SIZE, data, dataLen);
    dirty_ = true;
    return true;
}

bool Package::readFileUserData(const char* filename, u8* data, u32 dataLen) {
    // Read-only packages are refused because their records in memory keep just the known fields,
    // with no user bytes behind them.
    if (readonly_ || (dataLen > 0 && !data)) return false;
    Lock lock(mutex_);
    if (dataLen > getFileUserDataSize()) return false;
    const int index = getFileIndex(filename);
    if (index < 0) return false;
    std::memcpy(data, entryBytes(static_cast<u32>(index)) + MIN_ENTRY_SIZE, dataLen);
    return true;
}

namespace {

// Packs `raw` with zlib when that makes it smaller; otherwise the bytes stay as they are.
void packTable(const std::vector<u8>& raw, std::vector<u8>& out) {
    // The output gets no more room than the input, so compress fails when the result would not
    // fit. That failure, like an equal size, leads to a plain copy, so equal stored and unpacked
    // sizes mean raw bytes.
    out.resize(raw.size());
    uLongf len = raw.size();
    if (!raw.empty() && compress(out.data(), &len, raw.data(), raw.size()) == Z_OK && len < raw.size()) {
        out.resize(len);
    } else {
        out = raw;
    }
}

}  // namespace

// Writes both tables and fills `h` with where they went; the caller commits `h` once the header
// itself is written, so a failure leaves the header in memory naming the tables on disk.
bool Package::writeTables(bool avoidOldTables, PackageHeader& h) {
    const u32 count = fileCount();
    if (count == 0) {
        h.fileCount = 0;
        h.fileEntryOffset = h.filenameOffset = HEADER_SIZE;
        h.allFileEntrySize = h.allFilenameSize = h.originFilenamesSize = 0;
        return true;
    }
    std::vector<u8> entries;
    packTable(fileEntries_, entries);
    std::vector<u8> text;
    // Names are joined in entry order, one per line, so the nth line belongs to the nth record.
    for (const std::string& name : filenames_) {
        text.insert(text.end(), name.begin(), name.end());
        text.push_back('\n');
    }
    std::vector<u8> names;
    packTable(text, names);
    if (entries.size() > 0xFFFFFFFFull || names.size() > 0xFFFFFFFFull || text.size() > 0xFFFFFFFFull) return false;

    // insertFileEntry keeps entries in offset order, so the last one marks where the data ends.
    const FileEntry last = entry(count - 1);
    const u64 lastEnd = last.byteOffset + last.packSize;
    u64 pos = lastEnd;
    // The header on disk still names the old tables, so they must survive until it is replaced.
    // With data ending at 1000 and old tables from 1200 to 1500, new tables of 150 bytes go to
    // 1000, while 300 bytes would reach 1300 and go to 1500 instead.
    if (avoidOldTables) {
        const u64 oldEnd = header_.filenameOffset + header_.allFilenameSize;
        if (lastEnd >= oldEnd)
            pos = lastEnd;
        else if (lastEnd + entries.size() + names.size() <= header_.fileEntryOffset)
            pos = lastEnd;
        else
            pos = oldEnd;
    }
    if (writeAt(pos, entries.data(), entries.size()) != entries.size()) return false;
    if (writeAt(pos + entries.size(), names.data(), names.size()) != names.size()) return false;
    h.fileCount = count;
    h.fileEntryOffset = pos;
    h.allFileEntrySize = static_cast<u32>(entries.size());
    h.filenameOffset = pos + entries.size();
    h.allFilenameSize = static_cast<u32>(names.size());
    h.originFilenamesSize = static_cast<u32>(text.size());
    return true;
}

bool Package::writeHeader(const PackageHeader& h) {
    return writeAt(0, &h, sizeof(h)) == sizeof(h);
}

// Tables are written first and the header after them, because the header is what makes the new
// tables count. header_ takes the new values only after fflush succeeds; on failure dirty_ stays
// set, so a later flush tries again.
bool Package::flush() {
    if (readonly_) return false;
    Lock lock(mutex_);
    if (!dirty_) return true;
    streamMoved();
    PackageHeader h = header_;
    if (!writeTables(true, h) || !writeHeader(h) || std::fflush(stream_) != 0) {
        writeFailed();
        return false;
    }
    header_ = h;
    buildHashTable();
    // Moves the data end past the tables just written, so that files appended next do not
    // overwrite them.
    packageEnd_ = std::max(packageEnd_, header_.filenameOffset + header_.allFilenameSize);
    dirty_ = false;
    return true;
}

// Closes the gaps in place: with live, deleted, live, record 2 moves into slot 1. Kept indices
// change, so the hash table is rebuilt when something was dropped.
void Package::removeDeletedEntries() {
    const size_t entrySize = header_.fileEntrySize;
    u32 kept = 0;
    const u32 count = fileCount();
    for (u32 i = 0; i < count; ++i) {
        if (entryFlag(i) & FILE_DELETE) continue;
        if (kept != i) {
            std::memmove(entryBytes(kept), entryBytes(i), entrySize);
            filenames_[kept] = std::move(filenames_[i]);
        }
        ++kept;
    }
    if (kept == count) return;
    fileEntries_.resize(size_t(kept) * entrySize);
    filenames_.resize(kept);
    buildHashTable();
    dirty_ = true;
}

// Copies the stored bytes unchanged into a new file without gaps, then adds tables and header.
// Order and number of entries stay the same, so the hash table remains valid and just the offsets
// change.
bool Package::defrag(Callback callback, void* callbackParam) {
    // A package opened from a stream has no file name to write the compacted copy beside.
    if (readonly_ || filename_.empty()) return false;
    Lock lock(mutex_);
    if (dirty_) return false;
    streamMoved();
    // The compacted archive is written beside the old one and renamed over it only once it is
    // complete, so stopping at any point leaves one whole archive under the package's name.
    const std::string tempName = filename_ + "_";
    std::FILE* temp = std::fopen(tempName.c_str(), "w+b");
    if (!temp) return false;
    // The loop below writes new offsets into the live entry table; this copy undoes that if a
    // later step fails.
    const std::vector<u8> savedEntries = fileEntries_;
    std::vector<u8> buffer;
    const u64 maxRun = 1u << 20;

    u64 runSrc = 0, runDst = 0, runLen = 0;
    // Copies the pending run from the old archive to the new one in pieces of at most 1 MiB. An
    // empty run succeeds at once.
    auto flushRun = [&]() -> bool {
        if (runLen == 0) return true;
        if (!inFile(runSrc, runLen) || fseeko(temp, static_cast<off_t>(runDst), SEEK_SET) != 0) return false;
        for (u64 done = 0; done < runLen;) {
            const size_t n = size_t(std::min(runLen - done, maxRun));
            buffer.resize(n);
            if (readAt(runSrc + done, buffer.data(), n) != n) return false;
            if (std::fwrite(buffer.data(), 1, n, temp) != n) return false;
            done += n;
        }
        runLen = 0;
        return true;
    };

    bool ok = true;
    u64 writePos = header_.headerSize;
    const u32 count = fileCount();
    for (u32 i = 0; ok && i < count; ++i) {
        FileEntry e = entry(i);
        if (callback && !callback(filenames_[i].c_str(), e.originSize, callbackParam)) {
            ok = false;
            break;
        }
        // An empty entry has nothing to copy, and handling it here keeps its offset from splitting
        // a run.
        if (e.packSize == 0) {
            e.byteOffset = writePos;
            setEntry(i, e);
            continue;
        }
        // Neighbours are copied together: 100 bytes at 128 and 50 at 228 form one run of 150, and
        // an entry at 400 starts the next.
        if (runLen > 0 && (e.byteOffset != runSrc + runLen || runLen > maxRun)) ok = flushRun();
        if (runLen == 0) {
            runSrc = e.byteOffset;
            runDst = writePos;
        }
        runLen += e.packSize;
        e.byteOffset = writePos;
        writePos += e.packSize;
        setEntry(i, e);
    }
    if (ok) ok = flushRun();

    std::FILE* const oldStream = stream_;
    const u64 oldFileSize = fileSize_;
    PackageHeader h = header_;
    if (ok) {
        // Tables and header go into the new file through the package's own writer.
        stream_ = temp;
        streamMoved();
        lastOpWrite_ = true;
        fileSize_ = writePos;
        // The new file holds no old tables to avoid. fsync comes before rename so that the
        // package's name does not pass to a file whose contents have not been synced.
        ok = writeTables(false, h) && writeHeader(h) && std::fflush(temp) == 0 && fsync(fileno(temp)) == 0 &&
             std::rename(tempName.c_str(), filename_.c_str()) == 0;
    }
    if (!ok) {
        stream_ = oldStream;
        fileSize_ = oldFileSize;
        streamMoved();
        std::fclose(temp);
        std::remove(tempName.c_str());
        fileEntries_ = savedEntries;
        return false;
    }
    // stream_ stays on the new file, since renaming does not disturb an open stream on POSIX.
    std::fclose(oldStream);
    streamMoved();
    header_ = h;
    packageEnd_ = header_.filenameOffset + header_.allFilenameSize;
    return true;
}

}  // namespace zp
