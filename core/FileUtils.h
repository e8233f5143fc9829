// The kit's file layer. Every read tries the mounted .zpk archives first (the *Zpk variants), then
// the file system and the packaged assets (the *Normal variants); search paths and resolution
// directories decide where a relative name is looked for, and found paths are cached per name.
// One instance, of the platform subclass (zelto::FileUtilsAndroid). Safe to use from several
// threads: the search configuration and the cache are under one lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelto {

class FileUtils {
public:
    static FileUtils* getInstance();
    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    // Archive first; empty when nowhere.
    virtual std::string getFileData(const std::string& filename);
    virtual std::string getFileDataZpk(const std::string& filename);
    virtual std::string getFileDataNormal(const std::string& filename);
    // size is the buffer's capacity: a file larger than that is not read. Returns the bytes read.
    virtual std::size_t readFile(const std::string& filename, unsigned char* buffer, std::size_t size);
    virtual std::size_t readFileZpk(const std::string& filename, unsigned char* buffer, std::size_t size);
    virtual std::size_t readFileNormal(const std::string& filename, unsigned char* buffer, std::size_t size);

    virtual std::string fullPathForFilename(const std::string& filename);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    // Copies: the lists may change on another thread.
    virtual std::vector<std::string> getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual std::vector<std::string> getSearchPaths();

    virtual std::string getExternalPath();
    virtual std::string getWritablePath() = 0;   // ends in "/" (empty when unknown)
    virtual void setWritablePath(const std::string& writablePath);

    virtual bool writeStringToFile(const std::string& text, const std::string& path);
    // False when the file cannot be opened or not every byte reaches it.
    virtual bool writeDataToFile(const std::string& data, const std::string& path);
    // A saved file's next whole contents, handed to the save writer (platform/android/saves.h)
    // and written off this thread: beside the file, synced, renamed over it, the folder synced, so
    // a kill or a power loss leaves the old or the new file whole. Returns at once; a failed write
    // is logged there and tried again at the next save.
    virtual void saveDataToFile(const std::string& data, const std::string& path);
    virtual std::string getSuitableFOpen(const std::string& filename);
    virtual bool isFileExist(const std::string& filename);
    virtual std::string getFileExtension(const std::string& filePath);
    virtual bool isAbsolutePath(const std::string& path);
    virtual bool isDirectoryExist(const std::string& dirPath);
    virtual bool createDirectory(const std::string& path);
    virtual bool removeDirectory(const std::string& path);   // path must end in "/"
    virtual bool removeFile(const std::string& path);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);

    // Bytes; 0 when missing (-1 for a plain path whose stat fails).
    virtual std::int64_t getFileSize(const std::string& filepath);
    virtual std::int64_t getFileSizeZpk(const std::string& filepath);
    virtual std::int64_t getFileSizeNormal(const std::string& filepath);
    virtual std::vector<std::string> listFiles(const std::string& dirPath);

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename);
    virtual bool isFileExistInternal(const std::string& filePath) = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath);
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename);
    virtual std::string fullPathForDirectory(const std::string& dir);

    void addSearchPath(const std::string& path, bool front = false);
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath();

    // Mounts downloaded archives listed in a hot-update manifest ahead of the packaged ones, but
    // only those whose bytes match the "md5" the manifest gives for them: an archive holds
    // scripts, so one that cannot be checked is not mounted. storagePath is put in front of each
    // asset's path; one mounted earlier is moved to the front too. Returns how many were put first.
    int mountManifestArchives(const std::string& manifestJson, const std::string& storagePath);

    // A copy of the path cache taken under its lock: workers fill it while others read.
    std::unordered_map<std::string, std::string> getFullPathCache();

protected:
    FileUtils();
    void assertLine(const char* function, int line, const char* text);

    std::mutex mutex_;
    std::vector<std::string> searchResolutionsOrder_;
    std::vector<std::string> searchPaths_;
    std::string defaultResRootPath_;
    std::unordered_map<std::string, std::string> fullPathCache_;
    std::string writablePath_;
    // Bumped whenever the search configuration is replaced, so that a lookup that ran against
    // the old configuration does not put its answer in the emptied cache.
    std::uint64_t configGeneration_ = 0;

private:
    std::string searchPathEntry(const std::string& path, const std::string& root);
    void cachePath(const std::string& name, const std::string& path, std::uint64_t generation);
    std::string cachedPath(const std::string& name);
    void searchConfig(std::vector<std::string>* paths, std::vector<std::string>* orders, std::uint64_t* generation);
};

}  // namespace zelto
