// The script facade of the kit's file utilities and of the package-archive registry. Reading,
// writing and mounting are what the app's own scripts do with them: the operations pass through
// as the kit has them.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace jzelto {

class JFileUtils {
public:
    static void purgeCachedEntries();
    static std::string getFileData(const std::string& filename);
    static std::string getFileDataZpk(const std::string& filename);
    static std::string getFileDataNormal(const std::string& filename);
    // *size: the buffer's capacity in, the bytes read out; the bytes read are returned too.
    static std::size_t readFile(const std::string& filename, unsigned char* buffer, std::size_t* size);
    static std::size_t readFileZpk(const std::string& filename, unsigned char* buffer, std::size_t* size);
    static std::size_t readFileNormal(const std::string& filename, unsigned char* buffer, std::size_t* size);
    static std::string fullPathForFilename(const std::string& filename);
    static std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);
    static void setSearchResolutionsOrder(const std::vector<std::string>& orders);
    static void addSearchResolutionsOrder(const std::string& order, bool front);
    static std::vector<std::string> getSearchResolutionsOrder();
    static void setSearchPaths(const std::vector<std::string>& paths);
    static void setDefaultResourceRootPath(const std::string& path);
    static void addSearchPath(const std::string& path, bool front);
    static std::vector<std::string> getSearchPaths();
    static std::string getExternalPath();
    static std::string getWritablePath();
    static void setWritablePath(const std::string& path);
    static bool writeStringToFile(const std::string& content, const std::string& path);
    static bool writeDataToFile(const std::string& data, const std::string& path);
    static std::string getSuitableFOpen(const std::string& filename);
    static bool isFileExist(const std::string& filename);
    static std::string getFileExtension(const std::string& path);
    static bool isAbsolutePath(const std::string& path);
    static bool isDirectoryExist(const std::string& path);
    static bool createDirectory(const std::string& path);
    static bool removeDirectory(const std::string& path);
    static bool removeFile(const std::string& path);
    static bool renameFile(const std::string& directory, const std::string& oldName, const std::string& newName);
    static bool renameFile(const std::string& oldPath, const std::string& newPath);
    // Bytes; 0 when the file is missing or cannot be measured.
    static unsigned int getFileSize(const std::string& filename);
    static unsigned int getFileSizeZpk(const std::string& filename);
    static unsigned int getFileSizeNormal(const std::string& filename);
    // A copy of the full-path cache, taken under the file utilities' lock (workers share it).
    static std::unordered_map<std::string, std::string> getFullPathCache();
};

class JZPFileUtils {
public:
    static int addZpkFile(std::string path);   // 0 mounted, -1 no archive, -2 already mounted
    static std::string getFilePath(std::string path);
    static void setZpkPaths(std::vector<std::string> paths);
    static std::vector<std::string> getZpkPaths();
};

}  // namespace jzelto
