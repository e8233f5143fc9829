/*
 * Forwards script file operations to two kit singletons: zelto::FileUtils for files, directories
 * and search paths, and zp::FileUtils for the package archives. Most methods pass arguments and
 * results through unchanged. Two helpers adapt the rest: readWith turns the in-out size pointer of
 * the buffer reads into the capacity the kit expects, and sizeOf fits 64-bit file sizes into the
 * unsigned int that scripts get. The facade holds no state of its own, so settings made here, such
 * as search paths, apply to native users of the same singletons as well.
 */
#include "script/JFileUtils.h"

#include <cstdint>
#include <limits>
#include <mutex>

#include "core/FileUtils.h"
#include "zp/FileUtils.h"

namespace jzelto {
namespace {

// The instance is asked for on each call and no pointer to it is stored here.
zelto::FileUtils* files() { return zelto::FileUtils::getInstance(); }

// Clamps a signed 64-bit size to the unsigned range. A result of 0 can mean an empty file as well
// as a missing one, so it does not prove absence.
unsigned int sizeOf(std::int64_t bytes) {
    if (bytes <= 0) return 0;   // missing, or a stat that failed (-1)
    // With a 32-bit unsigned int, a size of 5000000000 gives 4294967295 here; the bare cast below
    // would wrap it to 705032704.
    if (bytes > std::numeric_limits<unsigned int>::max()) return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(bytes);
}

// Shared body of the three buffer reads; the member pointer selects which kit reader runs. *size
// is overwritten with the result: a capacity of 100 and a read of 40 bytes leave 40 in it, so a
// caller reusing the variable must set the capacity again before the next read.
std::size_t readWith(std::size_t (zelto::FileUtils::*read)(const std::string&, unsigned char*, std::size_t),
                     const std::string& filename, unsigned char* buffer, std::size_t* size) {
    // Without a size pointer the buffer's capacity is unknown, so nothing is read.
    if (!size) return 0;
    // A null buffer skips the read, and the caller finds 0 in *size as well as in the return
    // value.
    const std::size_t got = buffer ? (files()->*read)(filename, buffer, *size) : 0;
    *size = got;
    return got;
}

}  // namespace

void JFileUtils::purgeCachedEntries() { files()->purgeCachedEntries(); }
// The facade does not choose between the plain, Zpk and Normal variants: each goes to the kit
// method of the same name, here and in the buffer reads and sizes below.
std::string JFileUtils::getFileData(const std::string& filename) { return files()->getFileData(filename); }
std::string JFileUtils::getFileDataZpk(const std::string& filename) { return files()->getFileDataZpk(filename); }
std::string JFileUtils::getFileDataNormal(const std::string& filename) { return files()->getFileDataNormal(filename); }
std::size_t JFileUtils::readFile(const std::string& filename, unsigned char* buffer, std::size_t* size) {
    return readWith(&zelto::FileUtils::readFile, filename, buffer, size);
}
std::size_t JFileUtils::readFileZpk(const std::string& filename, unsigned char* buffer, std::size_t* size) {
    return readWith(&zelto::FileUtils::readFileZpk, filename, buffer, size);
}
std::size_t JFileUtils::readFileNormal(const std::string& filename, unsigned char* buffer, std::size_t* size) {
    return readWith(&zelto::FileUtils::readFileNormal, filename, buffer, size);
}
std::string JFileUtils::fullPathForFilename(const std::string& filename) {
    return files()->fullPathForFilename(filename);
}
std::string JFileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    return files()->fullPathFromRelativeFile(filename, relativeFile);
}
void JFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& orders) {
    files()->setSearchResolutionsOrder(orders);
}
void JFileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    files()->addSearchResolutionsOrder(order, front);
}
std::vector<std::string> JFileUtils::getSearchResolutionsOrder() { return files()->getSearchResolutionsOrder(); }
void JFileUtils::setSearchPaths(const std::vector<std::string>& paths) { files()->setSearchPaths(paths); }
void JFileUtils::setDefaultResourceRootPath(const std::string& path) { files()->setDefaultResourceRootPath(path); }
// A false front puts the path at the back of the list, as JCore::init does with its own path.
void JFileUtils::addSearchPath(const std::string& path, bool front) { files()->addSearchPath(path, front); }
std::vector<std::string> JFileUtils::getSearchPaths() { return files()->getSearchPaths(); }
std::string JFileUtils::getExternalPath() { return files()->getExternalPath(); }
std::string JFileUtils::getWritablePath() { return files()->getWritablePath(); }
void JFileUtils::setWritablePath(const std::string& path) { files()->setWritablePath(path); }
bool JFileUtils::writeStringToFile(const std::string& content, const std::string& path) {
    return files()->writeStringToFile(content, path);
}
// The data travels as a std::string with its length, so zero bytes inside it do not cut it short
// on the way to the kit.
bool JFileUtils::writeDataToFile(const std::string& data, const std::string& path) {
    return files()->writeDataToFile(data, path);
}
std::string JFileUtils::getSuitableFOpen(const std::string& filename) { return files()->getSuitableFOpen(filename); }
bool JFileUtils::isFileExist(const std::string& filename) { return files()->isFileExist(filename); }
std::string JFileUtils::getFileExtension(const std::string& path) { return files()->getFileExtension(path); }
bool JFileUtils::isAbsolutePath(const std::string& path) { return files()->isAbsolutePath(path); }
bool JFileUtils::isDirectoryExist(const std::string& path) { return files()->isDirectoryExist(path); }
bool JFileUtils::createDirectory(const std::string& path) { return files()->createDirectory(path); }
bool JFileUtils::removeDirectory(const std::string& path) { return files()->removeDirectory(path); }
bool JFileUtils::removeFile(const std::string& path) { return files()->removeFile(path); }
// The two overloads differ in argument count: three strings name a directory and two names in it,
// two strings are the old and new paths.
bool JFileUtils::renameFile(const std::string& directory, const std::string& oldName, const std::string& newName) {
    return files()->renameFile(directory, oldName, newName);
}
bool JFileUtils::renameFile(const std::string& oldPath, const std::string& newPath) {
    return files()->renameFile(oldPath, newPath);
}
// The three size queries share sizeOf, so a failure reported as -1 reaches the script as 0 and not
// as a huge unsigned number.
unsigned int JFileUtils::getFileSize(const std::string& filename) { return sizeOf(files()->getFileSize(filename)); }
unsigned int JFileUtils::getFileSizeZpk(const std::string& filename) {
    return sizeOf(files()->getFileSizeZpk(filename));
}
unsigned int JFileUtils::getFileSizeNormal(const std::string& filename) {
    return sizeOf(files()->getFileSizeNormal(filename));
}
// Returned by value: changing the map does not change the kit's cache.
std::unordered_map<std::string, std::string> JFileUtils::getFullPathCache() { return files()->getFullPathCache(); }

// The archive methods use zp::FileUtils, a different singleton from the one files() returns. The
// result code is passed on as it is, so a script has to test it to learn whether the archive was
// mounted.
int JZPFileUtils::addZpkFile(std::string path) { return zp::FileUtils::getInstance()->addZpkFile(path); }
std::string JZPFileUtils::getFilePath(std::string path) { return zp::FileUtils::getInstance()->getFilePath(path); }
void JZPFileUtils::setZpkPaths(std::vector<std::string> paths) { zp::FileUtils::getInstance()->setZpkPaths(paths); }
std::vector<std::string> JZPFileUtils::getZpkPaths() { return zp::FileUtils::getInstance()->getZpkPaths(); }

}  // namespace jzelto
