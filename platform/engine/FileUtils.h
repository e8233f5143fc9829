// The engine's file utilities: packaged assets and search paths, the writable folder, plists,
// and the hook points through which the service kit's file layer takes over reads (a provider)
// and the archive list (archive hooks). Resolution rules: docs/engine-resources.md ("Files").
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Value.h"

namespace engine {

// The file layer that answers instead of the engine once installed (archives first).
class FileProvider {
public:
    virtual ~FileProvider() = default;
    virtual std::string fullPathForFilename(const std::string& name) = 0;
    virtual bool isFileExist(const std::string& name) = 0;
    // Size in bytes; 0 or below means "not found" (an empty file counts as missing).
    virtual long long getFileSize(const std::string& name) = 0;
    // Reads at most size bytes into buffer and returns how many were read.
    virtual long long readFile(const std::string& name, unsigned char* buffer, long long size) = 0;
    virtual void setSearchPaths(const std::vector<std::string>& paths) = 0;
    virtual void addSearchPath(const std::string& path, bool front) = 0;
};

// The archive registry's operations, forwarded by addZpkFile/getZpkPaths/setZpkPaths.
struct ArchiveHooks {
    std::function<bool(const std::string& name)> addZpkFile;
    std::function<std::vector<std::string>()> getZpkPaths;
    std::function<void(const std::vector<std::string>& paths)> setZpkPaths;
    // Mounts the archives a downloaded manifest lists, ahead of the packaged ones. Downloaded
    // code must be checked before it runs, so only the archive layer (which can verify the
    // digests the manifest carries) does it; without it nothing is mounted.
    std::function<int(const std::string& manifestJson, const std::string& storagePath)> mountManifestArchives;
    // The project id that "#prjid#" in a manifest's addresses stands for.
    std::function<std::string()> projectId;
};

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Packaged assets: the app's asset manager folder when the Java side handed one over, else
    // the folder set here. Relative search paths are taken under it.
    void setAssetRoot(const std::string& folder);
    std::string getAssetRoot() const;

    // Resolution (the provider answers when installed). Missing: "" / false / -1.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    long long getFileSize(const std::string& name) const;

    // Whole contents; false when the file is missing or cannot be read completely (out then
    // holds what was read).
    bool getContents(const std::string& name, std::string* out) const;
    std::string getDataFromFile(const std::string& name) const;     // bytes; empty when missing
    std::string getStringFromFile(const std::string& name) const;

    // XML property lists (dict, key, string, integer, real, true, false, array, date, data).
    ValueMap getValueMapFromFile(const std::string& name) const;
    ValueVector getValueVectorFromFile(const std::string& name) const;
    static ValueMap getValueMapFromData(const std::string& xml);
    static ValueVector getValueVectorFromData(const std::string& xml);

    // A relative folder is looked for in the search paths.
    bool isDirectoryExist(const std::string& path) const;
    // Writing, folders and removal: a relative path is taken under the writable path.
    bool writeDataToFile(const std::string& bytes, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    bool appendStringToFile(const std::string& text, const std::string& path) const;
    bool createDirectory(const std::string& path) const;
    // The path must end in "/"; removes the folder and everything below it.
    bool removeDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;

    // GAMEBOX_WRITABLE when set, else a fresh folder under the temp dir (removed at exit);
    // always ends in "/". setWritablePath overrides both (tests).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;   // root-prefixed, each ending in "/"
    void purgeCachedEntries();

    // The kit's file layer; null gives the engine's own resolution back. Not owned.
    void setProvider(FileProvider* provider);
    FileProvider* getProvider() const;

    // Archive forwarders (no-ops answering false / nothing until hooks are installed).
    void setArchiveHooks(ArchiveHooks hooks);
    bool addZpkFile(const std::string& name);
    std::vector<std::string> getZpkPaths() const;
    void setZpkPaths(const std::vector<std::string>& paths);

    // Hot update: "#prjid#" in the values of "remoteManifestUrl", "remoteVersionUrl" and
    // "packageUrl" replaced by prjid (text that is not a JSON object comes back unchanged).
    static std::string expandPrjid(const std::string& manifestJson, const std::string& prjid);
    // The same with the project id of the installed archive layer (unchanged without one); what
    // the hot-update component calls when it has loaded a version file or a manifest.
    std::string expandPrjid(const std::string& manifestJson) const;
    // Mounts the ".zpk" assets of a downloaded manifest (storagePath + path) at the front of the
    // archive list through the archive layer's hook, which verifies them; returns the count.
    int mountManifestArchives(const std::string& manifestJson, const std::string& storagePath = "");

private:
    FileUtils() = default;
    std::string root() const;
    // root() == path, without making a copy of the root.
    bool rootIs(const std::string& path) const;
    std::string writablePathLocked() const;
    std::string underWritable(const std::string& path) const;
    std::vector<std::string> searchPathsLocked() const;
    static void makeSearchEntry(const std::string& path, std::string* entry, bool* relative);

    mutable std::mutex mutex_;
    std::string assetRoot_;
    // Entries as given, "/"-terminated; relative ones are put under the root at lookup time,
    // so an asset manager handed over later still counts.
    struct SearchEntry {
        std::string path;
        bool relative;
    };
    std::vector<SearchEntry> searchPaths_;
    bool searchPathsSet_ = false;
    mutable std::unordered_map<std::string, std::string> cache_;
    mutable std::string cacheRoot_;
    mutable std::string writablePath_;
    FileProvider* provider_ = nullptr;
    ArchiveHooks archive_;
};

}  // namespace engine
