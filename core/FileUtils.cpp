/*
 * Turns file and folder names into real paths, reads, writes and lists what lies there, and mounts
 * checked archives. A plain read resolves its name through fullPathForFilename, which tries the
 * archives, then an absolute path, then the cache, then the search paths combined with the
 * resolution folders. The configuration, the cache and the generation counter share mutex_, which
 * is not recursive, so lookups copy what they need and release the lock before they touch the
 * disk. init() has to run first, because it supplies the starting search path. Existence tests and
 * the plain reads are virtual, which lets the same lookup reach packaged assets.
 */
#include "core/FileUtils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/Log.h"
#include "core/Utils.h"
#include "platform/android/log.h"
#include "platform/android/saves.h"
#include "zp/FileUtils.h"

namespace zelto {
namespace {

const char* kSourceFile = "core/FileUtils.cpp";
const char* kInvalidPath = "Invalid path";
const char* kInvalidParameters = "Invalid parameters.";

bool endsWithSlash(const std::string& s) { return !s.empty() && s.back() == '/'; }

std::string lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so a byte above 127 has to
    // pass through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

FileUtils::FileUtils() = default;
FileUtils::~FileUtils() = default;

// Only logs and returns. Callers that need to stop on a bad argument must return themselves, as
// saveDataToFile does; the others carry on and rely on the system call to fail.
void FileUtils::assertLine(const char* function, int line, const char* text) {
    android::logPrint(android::LOG_ERROR, "zelto assert", "file:%s function:%s line:%d, %s", kSourceFile, function,
                      line, text);
}

bool FileUtils::init() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Starts with one search path, the resource root, and one empty resolution folder, so a lookup
    // tries the plain name under the root. The root is copied here, so it must be set before
    // init() runs; a later setDefaultResourceRootPath leaves this entry as it is.
    searchPaths_.assign(1, defaultResRootPath_);
    searchResolutionsOrder_.assign(1, std::string());
    fullPathCache_.clear();
    ++configGeneration_;
    return true;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

// Takes all three values under one lock, so the generation belongs to exactly these lists. The
// caller then walks its copies without the lock while other threads may change the configuration.
void FileUtils::searchConfig(std::vector<std::string>* paths, std::vector<std::string>* orders,
                             std::uint64_t* generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    *paths = searchPaths_;
    *orders = searchResolutionsOrder_;
    *generation = configGeneration_;
}

std::string FileUtils::cachedPath(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = fullPathCache_.find(name);
    // An empty string means "not cached"; callers test for it, and only non-empty paths are
    // stored.
    return it == fullPathCache_.end() ? std::string() : it->second;
}

void FileUtils::cachePath(const std::string& name, const std::string& path, std::uint64_t generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops an answer found under a replaced configuration. For example, a lookup copies
    // generation 3, setSearchPaths empties the cache and moves to 4, and the late result is not
    // stored because 3 differs from 4.
    if (generation == configGeneration_) fullPathCache_[name] = path;
}

// ---- reads

std::string FileUtils::getFileData(const std::string& filename) {
    std::string data = getFileDataZpk(filename);
    // Emptiness is the only sign of a miss, so an archive entry with no bytes also falls through
    // to the plain layer.
    if (!data.empty()) return data;
    return getFileDataNormal(filename);
}

std::string FileUtils::getFileDataZpk(const std::string& filename) {
    return zp::FileUtils::getInstance()->getFileData(filename);
}

std::string FileUtils::getFileDataNormal(const std::string& filename) {
    const std::int64_t size = getFileSizeNormal(filename);
    log("size_t size %d %s", static_cast<int>(size), filename.c_str());
    std::string data;
    // Covers both 0 (not found, or an empty file) and -1 (stat failed). The test must come before
    // the cast to size_t, which would turn -1 into a huge length.
    if (size <= 0) return data;
    data.resize(static_cast<size_t>(size));
    const size_t read = readFileNormal(filename, reinterpret_cast<unsigned char*>(&data[0]), data.size());
    // The file can change between the size query and the read. If it grew, readFileNormal refuses
    // it and returns 0; if it shrank, fewer bytes arrive. Both end as empty data instead of a
    // block padded with zeros.
    if (read < data.size()) data.clear();
    return data;
}

std::size_t FileUtils::readFile(const std::string& filename, unsigned char* buffer, std::size_t size) {
    const size_t read = readFileZpk(filename, buffer, size);
    if (read > 0) return read;
    return readFileNormal(filename, buffer, size);
}

std::size_t FileUtils::readFileZpk(const std::string& filename, unsigned char* buffer, std::size_t size) {
    return zp::FileUtils::getInstance()->readFile(filename, buffer, size);
}

std::size_t FileUtils::readFileNormal(const std::string& filename, unsigned char* buffer, std::size_t size) {
    const std::string full = fullPathForFilename(filename);
    if (full.empty() || !buffer) return 0;
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return 0;
    size_t read = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long length = std::ftell(f);
        // A file larger than the buffer is refused whole and not cut: with size 100 and a file of
        // 120 bytes the result is 0 and the buffer stays untouched. ftell returns -1 on failure,
        // so the sign is tested before the cast.
        if (length >= 0 && static_cast<unsigned long>(length) <= size) {
            std::rewind(f);
            read = std::fread(buffer, 1, static_cast<size_t>(length), f);
        }
    }
    std::fclose(f);
    return read;
}

std::int64_t FileUtils::getFileSize(const std::string& filepath) {
    const std::int64_t size = getFileSizeZpk(filepath);
    // Zero from the archive layer sends the question on to the plain layer.
    if (size != 0) return size;
    return getFileSizeNormal(filepath);
}

std::int64_t FileUtils::getFileSizeZpk(const std::string& filepath) {
    return static_cast<std::int64_t>(zp::FileUtils::getInstance()->getFileSize(filepath));
}

std::int64_t FileUtils::getFileSizeNormal(const std::string& filepath) {
    log("size_t FileUtils::getFileSizeNormal1 %s", filepath.c_str());
    std::string full = filepath;
    if (!isAbsolutePath(full)) {
        full = fullPathForFilename(full);
        if (full.empty()) return 0;
    }
    log("size_t FileUtils::getFileSizeNormal2 %s", filepath.c_str());
    struct stat st {};
    const int result = ::stat(full.c_str(), &st);
    log("size_t FileUtils::getFileSizeNormal3 %s", filepath.c_str());
    if (result != 0) {
        log("result %d", result);
        log("size_t FileUtils::getFileSizeNormal4 %s", filepath.c_str());
        return -1;
    }
    log("size_t FileUtils::getFileSizeNormal5 %s", filepath.c_str());
    return static_cast<std::int64_t>(st.st_size);
}

bool FileUtils::isFileExist(const std::string& filename) {
    if (zp::FileUtils::getInstance()->isFileExist(filename)) return true;
    // An absolute path needs its own test on the disk, because fullPathForFilename hands such a
    // path back without looking whether the file exists.
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

// ---- resolution

std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty()) return std::string();
    // A name found in an archive comes back unchanged, so a result without a leading folder does
    // not mean the lookup failed; only an empty string does.
    if (zp::FileUtils::getInstance()->isFileExist(filename) || isAbsolutePath(filename)) return filename;
    std::string cached = cachedPath(filename);
    // A hit is not tested against the disk again. A path whose file has since gone stays the
    // answer until purgeCachedEntries or a replaced configuration empties the cache.
    if (!cached.empty()) return cached;
    std::vector<std::string> paths, orders;
    std::uint64_t generation = 0;
    searchConfig(&paths, &orders, &generation);
    const std::string name = getNewFilename(filename);
    // Search paths are the outer loop, so an earlier search path wins over a better resolution
    // folder in a later one. With paths A/, B/ and orders hd/, "" the tries are A/hd, A, B/hd, B.
    for (const auto& searchPath : paths) {
        for (const auto& resolution : orders) {
            std::string full = getPathForFilename(name, resolution, searchPath);
            if (!full.empty()) {
                // Stored under the name as requested, not as rewritten by getNewFilename, since
                // the cache is asked before the rewrite. Misses are not stored, so a file that
                // appears later is found.
                cachePath(filename, full, generation);
                return full;
            }
        }
    }
    return std::string();
}

// Puts the resolution folder directly in front of the file name, after the name's own folders.
// "ui/btn.png" with "hd/" and "assets/" gives "assets/ui/hd/btn.png".
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) {
    std::string file = filename;
    std::string directory;
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        directory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename) {
    std::string full = directory;
    if (!full.empty() && full.back() != '/') full += '/';
    full += filename;
    return isFileExistInternal(full) ? full : std::string();
}

// Swaps the last part of relativeFile for filename without checking that the result exists:
// "btn.png" beside "ui/main.json" gives "ui/btn.png". Without a slash in relativeFile the base is
// empty.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    const size_t slash = relativeFile.find_last_of('/');
    std::string base = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return base + getNewFilename(filename);
}

std::string FileUtils::getNewFilename(const std::string& filename) { return filename; }

// Here the resolution folder follows the whole directory: "ui" becomes "assets/ui/hd/". An
// absolute path returns unchecked, so callers that need a real folder must test it, as listFiles
// does.
std::string FileUtils::fullPathForDirectory(const std::string& dir) {
    if (dir.empty()) return std::string();
    if (isAbsolutePath(dir)) return dir;
    std::string d = dir;
    if (!endsWithSlash(d)) d += '/';
    std::vector<std::string> paths, orders;
    std::uint64_t generation = 0;
    searchConfig(&paths, &orders, &generation);
    for (const auto& searchPath : paths)
        for (const auto& resolution : orders) {
            std::string candidate = searchPath + d + resolution;
            if (isDirectoryExistInternal(candidate)) return candidate;
        }
    return std::string();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) {
    struct stat st {};
    return !dirPath.empty() && ::stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) {
    if (dirPath.empty()) assertLine("isDirectoryExist", __LINE__, kInvalidPath);
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);
    std::string cached = cachedPath(dirPath);
    // Files and folders share one cache keyed by name, so a hit may be a file's path and has to be
    // tested as a folder again.
    if (!cached.empty()) return isDirectoryExistInternal(cached);
    std::vector<std::string> paths, orders;
    std::uint64_t generation = 0;
    searchConfig(&paths, &orders, &generation);
    for (const auto& searchPath : paths)
        for (const auto& resolution : orders) {
            std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (isDirectoryExistInternal(candidate)) {
                cachePath(dirPath, candidate, generation);
                return true;
            }
        }
    return false;
}

// ---- search configuration

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
    ++configGeneration_;
    searchResolutionsOrder_.clear();
    bool hasEmpty = false;
    for (std::string order : searchResolutionsOrder) {
        if (order.empty())
            hasEmpty = true;
        else if (!endsWithSlash(order))
            order += '/';
        searchResolutionsOrder_.push_back(order);
    }
    if (!hasEmpty) searchResolutionsOrder_.push_back(std::string());
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string entry = order;
    if (!entry.empty() && !endsWithSlash(entry)) entry += '/';
    std::lock_guard<std::mutex> lock(mutex_);
    if (front)
        searchResolutionsOrder_.insert(searchResolutionsOrder_.begin(), entry);
    else
        searchResolutionsOrder_.push_back(entry);
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchResolutionsOrder_;
}

// A search path as it is kept: under the resource root unless absolute, ending in "/".
std::string FileUtils::searchPathEntry(const std::string& path, const std::string& root) {
    std::string entry = isAbsolutePath(path) ? path : root + path;
    if (!endsWithSlash(entry)) entry += '/';
    return entry;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    std::vector<std::string> entries;
    bool hasRoot = false;
    // The entries are built before the lock is taken. Both getDefaultResourceRootPath and the
    // Android isAbsolutePath lock mutex_, and taking it twice on one thread would be undefined.
    const std::string root = getDefaultResourceRootPath();
    for (const auto& path : searchPaths) {
        std::string entry = searchPathEntry(path, root);
        if (entry == root) hasRoot = true;
        entries.push_back(entry);
    }
    // The root is added last unless already listed, so packaged files stay reachable as the final
    // fallback. With root "assets/", {"res", "/data/x"} becomes "assets/res/", "/data/x/",
    // "assets/".
    if (!hasRoot) entries.push_back(root);
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
    ++configGeneration_;
    searchPaths_ = std::move(entries);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    const std::string entry = searchPathEntry(path, getDefaultResourceRootPath());
    std::lock_guard<std::mutex> lock(mutex_);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), entry);
    else
        searchPaths_.push_back(entry);
}

std::vector<std::string> FileUtils::getSearchPaths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultResRootPath_ = path;
}

std::string FileUtils::getDefaultResourceRootPath() {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultResRootPath_;
}

// ---- paths

std::string FileUtils::getExternalPath() { return getWritablePath(); }

void FileUtils::setWritablePath(const std::string& writablePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = writablePath;
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FileUtils::getSuitableFOpen(const std::string& filename) { return filename; }

std::string FileUtils::getFileExtension(const std::string& filePath) {
    const size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos) return std::string();
    return lower(filePath.substr(dot));
}

// ---- writing, files and folders

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeDataToFile(text, path);
}

bool FileUtils::writeDataToFile(const std::string& data, const std::string& path) {
    // Logs only. An empty path then fails in fopen and gives false, whereas empty data truncates
    // the file to nothing and counts as success, since 0 of 0 bytes were written.
    if (data.empty() || path.empty()) assertLine("writeDataToFile", __LINE__, kInvalidParameters);
    std::FILE* f = std::fopen(getSuitableFOpen(path).c_str(), "wb");
    if (!f) return false;
    const size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    // fwrite may leave bytes in the stdio buffer, and a full disk can show up only when fclose
    // flushes them, so its result is part of the answer.
    const bool closed = std::fclose(f) == 0;
    if (written < data.size() || !closed) {
        log("short write to %s: %lu of %lu bytes", path.c_str(), static_cast<unsigned long>(written),
            static_cast<unsigned long>(data.size()));
        return false;
    }
    return true;
}

void FileUtils::saveDataToFile(const std::string& data, const std::string& path) {
    if (path.empty()) {
        assertLine("saveDataToFile", __LINE__, kInvalidPath);
        return;
    }
    android::saves::write(path, data);
}

bool FileUtils::removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

// The three parts are joined without a separator, so path must bring its own trailing "/".
bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    if (oldfullpath.empty() || newfullpath.empty()) assertLine("renameFile", __LINE__, kInvalidPath);
    // An existing file at the new path is replaced, as POSIX rename does.
    const int code = std::rename(oldfullpath.c_str(), newfullpath.c_str());
    if (code != 0) {
        log("Fail to rename file %s to %s !Error code is %d", oldfullpath.c_str(), newfullpath.c_str(), code);
        return false;
    }
    return true;
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) assertLine("createDirectory", __LINE__, kInvalidPath);
    if (isDirectoryExist(path)) return true;
    std::vector<std::string> pieces;
    size_t start = 0;
    // Each piece keeps its separator, so that adding them up gives every parent in turn: "/a/b/c"
    // yields "/", "/a/", "/a/b/" and "/a/b/c".
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\') {
            pieces.push_back(path.substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < path.size()) pieces.push_back(path.substr(start));
    std::string prefix;
    for (const auto& piece : pieces) {
        prefix += piece;
        DIR* dir = ::opendir(prefix.c_str());
        if (dir) {
            ::closedir(dir);
            continue;
        }
        // EEXIST is let through because opendir can fail on a folder that exists but may not be
        // read, and because another thread may have created it since the test. Parents created
        // before a failure stay on disk.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& path) {
    if (!endsWithSlash(path)) {
        log("Fail to remove directory, path must terminate with '/': %s", path.c_str());
        return false;
    }
    std::error_code ec;
    // The error_code overloads report failure without throwing. A path that was not there is no
    // error for remove_all, so it also ends in true.
    std::filesystem::remove_all(path, ec);
    return !ec && !std::filesystem::exists(path, ec);
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) {
    std::vector<std::string> files;
    const std::string full = fullPathForDirectory(dirPath);
    if (full.empty() || !isDirectoryExistInternal(full)) return files;
    std::string base = full;
    if (!endsWithSlash(base)) base += '/';
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return files;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        std::string path = base + name;
        if (path.size() >= 4096 || name.size() > 255) break;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) break;
        // Results are full paths, and a trailing "/" is what tells a folder from a file.
        if (S_ISDIR(st.st_mode)) path += '/';
        files.push_back(path);
    }
    ::closedir(dir);
    return files;
}

// ---- downloaded archives

int FileUtils::mountManifestArchives(const std::string& manifestJson, const std::string& storagePath) {
    rapidjson::Document doc;
    doc.Parse(manifestJson.c_str(), manifestJson.size());
    // An unreadable manifest mounts nothing. The object tests matter because RapidJSON's
    // FindMember may only be called on an object.
    if (doc.HasParseError() || !doc.IsObject()) return 0;
    auto assets = doc.FindMember("assets");
    if (assets == doc.MemberEnd() || !assets->value.IsObject()) return 0;
    zp::FileUtils* registry = zp::FileUtils::getInstance();
    int mounted = 0;
    for (auto it = assets->value.MemberBegin(); it != assets->value.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        // The search is for the first dot, so the rest of the name from there must be exactly
        // ".zpk": "res/a.zpk" passes, "a.v2.zpk" does not, because its rest is ".v2.zpk".
        const size_t dot = name.find('.');
        if (dot == std::string::npos || name.compare(dot, std::string::npos, ".zpk") != 0) continue;
        // Joined as it is, so storagePath has to end in "/".
        const std::string path = storagePath + name;
        std::string expected;
        if (it->value.IsObject()) {
            auto md5 = it->value.FindMember("md5");
            // Lowered because the comparison with md5Hex below is case-sensitive. A digest that is
            // absent or not a string leaves expected empty, and the archive is skipped.
            if (md5 != it->value.MemberEnd() && md5->value.IsString())
                expected = lower(std::string(md5->value.GetString(), md5->value.GetStringLength()));
        }
        if (expected.empty()) {
            log("archive %s has no digest in the manifest; not mounted", path.c_str());
            continue;
        }
        // Reads through the plain layer, so the digest covers the file in storage and not an entry
        // of the same name inside a mounted archive. The whole archive is held in memory for this
        // step.
        if (md5Hex(getFileDataNormal(path)) != expected) {
            log("archive %s does not match its digest; not mounted", path.c_str());
            continue;
        }
        // Already mounted (-2) still moves to the front: the manifest now names it as current.
        const int result = registry->addZpkFile(path);
        if (result != 0 && result != -2) continue;
        // Rebuilds the order with this path first and the others in their former order. Since each
        // asset goes in front of the one before, a manifest listing a.zpk then b.zpk ends with
        // b.zpk, a.zpk, then the rest.
        std::vector<std::string> order{path};
        for (const auto& p : registry->getZpkPaths())
            if (p != path) order.push_back(p);
        registry->setZpkPaths(order);
        ++mounted;
    }
    return mounted;
}

std::unordered_map<std::string, std::string> FileUtils::getFullPathCache() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fullPathCache_;
}

}  // namespace zelto
