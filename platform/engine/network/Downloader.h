// Downloads of whole files into memory, over the same transport seam as the HTTP client.
// Callbacks run on the main thread through the scheduler's queue; destroying the downloader
// drops the callbacks still pending.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/network/HttpTransport.h"

namespace engine {
namespace network {

struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    std::string storagePath;
};

class Downloader {
public:
    enum ErrorCode { ERROR_NO_ERROR = 0, ERROR_NETWORK = 1, ERROR_HTTP = 2 };

    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& url,
                                                               const std::string& identifier = "");

    std::function<void(const DownloadTask&, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask&, int errorCode, int internalCode, const std::string& message)> onTaskError;
    std::function<void(const DownloadTask&, int64_t bytesReceived, int64_t totalReceived, int64_t totalExpected)>
        onTaskProgress;

    // The transport of every downloader; empty restores libcurl.
    static void setTransport(Transport transport);

private:
    struct Alive {
        std::atomic<bool> alive{true};
    };
    std::shared_ptr<Alive> alive_;
};

}  // namespace network
}  // namespace engine
