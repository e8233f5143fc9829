/*
 * Mounts archives by path and answers lookups for the files packed in them. addZpkFile turns an
 * archive into a package object kept in packages_, and searchOrder hands the lookups a snapshot of
 * those packages to ask one after another. getOpenedFile takes a packed file out again through
 * extractToTempFile, the helper that mounting uses too. The maps, the path list and the two
 * callbacks share mutex_, which is held just for short lookups and updates, never while a file is
 * read, copied or opened. That mutex is not recursive, so code holding it must not call another
 * method that locks it.
 */
#include "zp/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "platform/android/log.h"

namespace zp {
namespace {

const char* kTag = "zpFileLog";

std::string readWholeFile(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 at the end of the file and on an error alike; without this test a partly
    // read archive would pass for a whole one.
    if (std::ferror(f)) out.clear();
    std::fclose(f);
    return out;
}

std::string defaultTempDirectory() {
    // With an error_code the call reports failure as an empty path instead of throwing, which
    // leads to the fallback below.
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    if (dir.empty()) dir = "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

// Reads one whole packed file; empty on a short read or a size the archive cannot hold.
std::string readPacked(IPackage* package, const std::string& path) {
    std::string out;
    if (package) readWholeFile(*package, path.c_str(), out);
    return out;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Never destroyed: detached kit workers may still read archives while the process exits;
    // the system closes the copies' descriptors (and so removes the unlinked copies) at exit.
    static FileUtils* instance = new FileUtils;
    return instance;
}

// Takes no lock, so no other thread may be using the object by now. The cached streams are owned
// here, and fclose ends their descriptors too.
FileUtils::~FileUtils() {
    for (auto& entry : openedFiles_) {
        android::logPrint(android::LOG_DEBUG, kTag, "fileInfo = %s", entry.second.path.c_str());
        if (entry.second.stream) std::fclose(entry.second.stream);
    }
    openedFiles_.clear();
    packages_.clear();
}

void FileUtils::setPlainReader(PlainReader reader) {
    std::lock_guard<std::mutex> lock(mutex_);
    plainReader_ = std::move(reader);
}

void FileUtils::setTempDirectory(DirectoryGetter dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    tempDirectory_ = std::move(dir);
}

// Returns a stream positioned at the first byte, owned by the caller, or null; copyName is set on
// success alone. With directory "/data/tmp" and path "a/b.zpk" the template is
// "/data/tmp/a_b.zpk-XXXXXX".
std::FILE* FileUtils::extractToTempFile(const std::string& path, const std::string& data, std::string* copyName) {
    DirectoryGetter dirGetter;
    {
        // The getter is copied out and called after the lock is released, so it may itself use
        // this registry without deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        dirGetter = tempDirectory_;
    }
    std::string dir = dirGetter ? dirGetter() : defaultTempDirectory();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string flat = path;
    for (char& c : flat)
        if (c == '/') c = '_';
    // A unique suffix: the plain name could be a real file of the writable folder (a mounted
    // "update.zpk" itself), which opening for writing would truncate.
    std::string name = dir + flat + "-XXXXXX";
    // mkstemp replaces the six X's in place, so from here on name holds the real file name.
    const int fd = ::mkstemp(&name[0]);
    if (fd < 0) {
        android::logPrint(android::LOG_DEBUG, kTag, "cannot create a copy for %s: errno %d", path.c_str(), errno);
        return nullptr;
    }
    // Once fdopen succeeds the stream owns fd and fclose releases both; until then fd has to be
    // closed by hand.
    std::FILE* stream = ::fdopen(fd, "w+b");
    if (!stream) {
        ::close(fd);
        ::unlink(name.c_str());
        return nullptr;
    }
    // The data live only as long as the stream.
    ::unlink(name.c_str());
    size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), stream);
    // fwrite may have filled the stream's buffer without reaching the disk, so a full disk can
    // show up as late as this flush. The flush also makes the bytes visible to readers that use
    // the descriptor directly.
    if (std::fflush(stream) != 0) written = 0;
    android::logPrint(android::LOG_DEBUG, kTag, "writesize=%ld", static_cast<long>(written));
    std::rewind(stream);
    if (written < data.size()) {
        std::fclose(stream);
        return nullptr;
    }
    struct stat st {};
    const int links = ::fstat(fd, &st) == 0 ? static_cast<int>(st.st_nlink) : -1;
    android::logPrint(android::LOG_DEBUG, kTag, "filePath = %s, size = %lu, writesize = %lu, link = %d", name.c_str(),
                      static_cast<unsigned long>(data.size()), static_cast<unsigned long>(written), links);
    *copyName = name;
    return stream;
}

int FileUtils::addZpkFile(const std::string& path) {
    PlainReader reader;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // This early test saves reading and copying an archive that is already mounted; emplace
        // below decides the race.
        if (packages_.count(path)) return -2;
        reader = plainReader_;
    }
    const std::string data = reader ? reader(path) : readWholeFile(path);
    if (data.empty()) {
        android::logPrint(android::LOG_DEBUG, kTag, "cannot read %s", path.c_str());
        return -1;
    }
    std::string copyName;
    std::FILE* stream = extractToTempFile(path, data, &copyName);
    if (!stream) return -1;
    // A failed open has already closed the stream, so closing it again here would be a double
    // close.
    PackagePtr package = open(stream, OPEN_READONLY);   // takes the stream over
    if (!package) {
        android::logPrint(android::LOG_DEBUG, kTag, "not a package: %s", path.c_str());
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Another thread may have mounted the same path meanwhile.
    if (!packages_.emplace(path, package).second) return -2;
    // The path may already be in the list through setZpkPaths; searchOrder drops the repeat.
    zpkPaths_.push_back(path);
    return 0;
}

// With the list {b, x, a} and a, b, c mounted, the order is b, a, c: x is skipped as not mounted.
// Archives outside the list follow in the map's unspecified order. The shared pointers keep each
// package alive after the lock is gone.
std::vector<PackagePtr> FileUtils::searchOrder() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PackagePtr> order;
    order.reserve(packages_.size());
    std::unordered_set<IPackage*> seen;
    for (const auto& p : zpkPaths_) {
        auto it = packages_.find(p);
        if (it != packages_.end() && seen.insert(it->second.get()).second) order.push_back(it->second);
    }
    for (const auto& entry : packages_)
        if (seen.insert(entry.second.get()).second) order.push_back(entry.second);
    return order;
}

std::string FileUtils::getFileData(const std::string& path) {
    for (const auto& package : searchOrder()) {
        // Absent, unreadable and empty files all come back empty, so an empty file in one archive
        // does not hide a filled one in a later archive.
        std::string data = readPacked(package.get(), path);
        if (!data.empty()) return data;
    }
    return std::string();
}

std::string FileUtils::getFileData(IPackage* package, const std::string& path) { return readPacked(package, path); }

std::string FileUtils::getFileData(const std::string& zpkPath, const std::string& path) {
    PackagePtr package;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = packages_.find(zpkPath);
        if (it == packages_.end()) return std::string();
        package = it->second;
    }
    return readPacked(package.get(), path);
}

std::size_t FileUtils::readFile(const std::string& path, unsigned char* buffer, std::size_t capacity) {
    for (const auto& package : searchOrder()) {
        u32 size = 0;
        if (!wholeFileSize(*package, path.c_str(), size) || size == 0) continue;
        IReadFile* file = package->openFile(path.c_str());
        if (!file) continue;
        // The first archive holding a non-empty copy answers, even when it does not fit.
        std::size_t read = 0;
        // With capacity 200, a 300-byte copy in the first archive gives 0 even if a later archive
        // has one of 100 bytes.
        if (buffer && size <= capacity) read = file->read(buffer, size);
        package->closeFile(file);
        return read;
    }
    return 0;
}

// Uses the same order and skips the same entries as readFile, so a buffer of this size fits that
// read while the mounts and the path list stay unchanged and the file can be opened.
std::size_t FileUtils::getFileSize(const std::string& path) {
    for (const auto& package : searchOrder()) {
        // A size the archive cannot deliver counts as absent: callers size their buffers by it.
        u32 size = 0;
        if (wholeFileSize(*package, path.c_str(), size) && size > 0) return size;
    }
    return 0;
}

// Order does not matter for a yes or no, so the map is walked directly. An empty or undeliverable
// file still counts as existing, although getFileSize gives 0 for it.
bool FileUtils::isFileExist(const std::string& path) {
    std::vector<PackagePtr> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : packages_) all.push_back(entry.second);
    }
    for (const auto& package : all)
        if (package->hasFile(path.c_str())) return true;
    return false;
}

bool FileUtils::isFileExist(IPackage* package, const std::string& path) {
    return package && package->hasFile(path.c_str());
}

bool FileUtils::isFileExist(const std::string& zpkPath, const std::string& path) {
    PackagePtr package;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = packages_.find(zpkPath);
        if (it == packages_.end()) return false;
        package = it->second;
    }
    return package->hasFile(path.c_str());
}

OpenedFileInfo FileUtils::getOpenedFile(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = openedFiles_.find(path);
        if (it != openedFiles_.end()) return it->second;
    }
    OpenedFileInfo info;
    // Runs without the lock because searchOrder takes the same mutex.
    const std::string data = getFileData(path);
    if (data.empty()) return info;
    std::string copyName;
    std::FILE* stream = extractToTempFile(path, data, &copyName);
    if (!stream) return info;
    info.path = copyName;
    info.stream = stream;
    // The descriptor belongs to the cached stream: callers must close neither, and all callers for
    // one path share its file position.
    info.fd = ::fileno(stream);
    info.start = 0;
    info.length = static_cast<std::int64_t>(data.size());
    std::lock_guard<std::mutex> lock(mutex_);
    auto inserted = openedFiles_.emplace(path, info);
    if (!inserted.second) {
        // Another thread extracted it first: keep one copy, so every caller sees one descriptor.
        std::fclose(stream);
        return inserted.first->second;
    }
    return info;
}

// Changes lookup order only: nothing is mounted or unmounted, and mounted archives left out are
// still searched, after the listed ones.
void FileUtils::setZpkPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    zpkPaths_ = paths;
}

std::vector<std::string> FileUtils::getZpkPaths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return zpkPaths_;
}

std::string FileUtils::getFilePath(const std::string&) { return std::string(); }

}  // namespace zp
