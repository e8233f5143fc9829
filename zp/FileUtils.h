// The process-wide registry of mounted .zpk archives. Each archive is read once through the plain
// file layer, copied into an unlinked temporary file (so nothing is left behind after a crash)
// and opened read-only from that copy. Lookups walk the archive path list first, then every other
// mounted archive. Safe to use from several threads: the registry has its own lock, and every
// read from an archive takes that archive's lock.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "zp/zp.h"

namespace zp {

// A packed file extracted for a player that can only read from a descriptor.
struct OpenedFileInfo {
    std::string path;            // the temporary copy's name (already unlinked)
    std::FILE* stream = nullptr;
    std::int32_t fd = -1;
    std::int64_t start = 0;      // always 0: the copy holds the file alone
    std::int64_t length = 0;
};

class FileUtils {
public:
    static FileUtils* getInstance();

    // 0 mounted; -1 when the archive cannot be read, copied or opened as an archive; -2 when the
    // path is already mounted.
    int addZpkFile(const std::string& path);

    std::string getFileData(const std::string& path);   // empty when absent
    std::string getFileData(IPackage* package, const std::string& path);
    std::string getFileData(const std::string& zpkPath, const std::string& path);
    // Reads the whole file into buffer when it holds at most capacity bytes; returns the bytes
    // read (0 when absent, empty or larger than the buffer).
    std::size_t readFile(const std::string& path, unsigned char* buffer, std::size_t capacity);
    // 0 when absent. A file whose recorded size the archive cannot deliver (more than it holds,
    // or more than its stored bytes unpack to) counts as absent here and in the reads above.
    std::size_t getFileSize(const std::string& path);
    bool isFileExist(const std::string& path);
    bool isFileExist(IPackage* package, const std::string& path);
    bool isFileExist(const std::string& zpkPath, const std::string& path);

    // The packed file in a temporary copy that stays open for the life of the process; cached
    // per path. fd -1 (and nothing cached) when no archive holds the file.
    OpenedFileInfo getOpenedFile(const std::string& path);

    void setZpkPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getZpkPaths();
    std::string getFilePath(const std::string& path);   // always empty

    // Where the registry gets archive bytes and where it puts its temporary copies. The kit's
    // file layer installs its plain reader (packaged assets and files, never an archive) and
    // its writable path; until then archives are read as files and copies go to the temp dir.
    using PlainReader = std::function<std::string(const std::string& path)>;
    using DirectoryGetter = std::function<std::string()>;   // ends in "/"
    void setPlainReader(PlainReader reader);
    void setTempDirectory(DirectoryGetter dir);

    ~FileUtils();

private:
    FileUtils() = default;
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // The archives to ask, in lookup order: the path list, then the others.
    std::vector<PackagePtr> searchOrder();
    std::FILE* extractToTempFile(const std::string& path, const std::string& data, std::string* copyName);

    std::mutex mutex_;
    std::unordered_map<std::string, PackagePtr> packages_;
    std::unordered_map<std::string, OpenedFileInfo> openedFiles_;
    std::vector<std::string> zpkPaths_;
    PlainReader plainReader_;
    DirectoryGetter tempDirectory_;
};

}  // namespace zp
