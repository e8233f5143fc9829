// The kit's file layer on the phone: packaged assets through the app's asset manager (paths under
// the root "assets/"), the writable and external folders from the Java side.
#pragma once
#include <atomic>

#include "core/FileUtils.h"

namespace android {
class AssetManager;
}

namespace zelto {

class FileUtilsAndroid : public FileUtils {
public:
    FileUtilsAndroid();
    ~FileUtilsAndroid() override;

    static bool initAssetManager();
    static std::atomic<android::AssetManager*> assetmanager;

    bool init() override;
    std::string getNewFilename(const std::string& filename) override;
    bool isFileExistInternal(const std::string& filePath) override;
    bool isDirectoryExistInternal(const std::string& dirPath) override;
    bool isAbsolutePath(const std::string& path) override;
    std::size_t readFileNormal(const std::string& filename, unsigned char* buffer, std::size_t size) override;
    std::int64_t getFileSizeNormal(const std::string& filepath) override;
    std::vector<std::string> listFiles(const std::string& dirPath) override;
    std::string getWritablePath() override;
    std::string getExternalPath() override;
};

}  // namespace zelto
