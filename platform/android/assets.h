// Packaged assets of the app, read through the asset manager the Java side hands over.
// Here the package is a folder; names are relative to it, "/"-separated, without a leading "/".
#pragma once
#include <jni.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace android {

class Asset {
public:
    ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    int read(void* buffer, size_t count);           // bytes read, 0 at the end, -1 on error
    off64_t seek(off64_t offset, int whence);       // new position or -1
    off64_t getLength() const { return length_; }
    off64_t getRemainingLength() const { return length_ - position_; }
    // A descriptor of the file holding the asset, with the asset's start and length in it;
    // the caller closes it. -1 when none can be opened.
    int openFileDescriptor(off64_t* outStart, off64_t* outLength) const;
    const std::string& path() const { return path_; }

private:
    friend class AssetManager;
    Asset(std::string path, int fd, off64_t length);
    std::string path_;
    int fd_;
    off64_t length_;
    off64_t position_ = 0;
};

class AssetDir {
public:
    // Next file name (not sub-folders) in the folder, null at the end.
    const char* getNextFileName();
    void rewind() { next_ = 0; }

private:
    friend class AssetManager;
    std::vector<std::string> names_;
    size_t next_ = 0;
};

class AssetManager {
public:
    explicit AssetManager(std::string root);
    const std::string& root() const { return root_; }

    std::unique_ptr<Asset> open(const std::string& name) const;   // null when missing
    std::unique_ptr<AssetDir> openDir(const std::string& dir) const;
    bool exists(const std::string& name) const;

private:
    std::string resolve(const std::string& name) const;
    std::string root_;
};

// The asset manager behind a Java AssetManager object (one per folder, kept for the process).
AssetManager* assetManagerFromJava(JNIEnv* env, jobject javaAssetManager);
// The app's own asset manager, set when the Java side starts the library; null before.
AssetManager* appAssetManager();
void setAppAssetManager(AssetManager* manager);

}  // namespace android
