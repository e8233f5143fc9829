// The share bridge's static facade over the Java side's share service
// (com/libShare/ShareManagerNative). Share and invite results are handed to their callbacks on the
// Java thread that reports them; share texts come from the configuration service.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace zelto {
namespace share {

// A share request: texts by key; a new one holds "shareTo" "1", "platform" "1", "shareType" "0".
class ShareInfo {
public:
    ShareInfo();
    void setValue(const std::string& key, const std::string& value);
    std::string getValue(const std::string& key) const;   // "" when absent
    const std::map<std::string, std::string>& getValues() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

// Share texts of the configuration service.
struct WXShareData {
    std::string resultCode;
    std::string resultMsg;
    std::string url;
    std::string title;
    std::string content;
};

using ShareCallback = std::function<void(int, std::string)>;   // result code, text

class ShareManager {
public:
    static void init();
    // Each keeps its callback (replacing the previous share / invite one) and sends the request.
    static void share(const ShareInfo& info, const ShareCallback& callback);
    static void invite(const ShareInfo& info, const ShareCallback& callback);
    static bool inviteEnable(const ShareInfo& info);
    static bool isShareAvailable(const ShareInfo& info);   // true on this platform
    // Blocking GET of the share texts; all empty when the service gave none.
    static WXShareData getWXShare(int level, int score);
};

class ShareManagerImpl {
public:
    // Created once, under a once-flag, as the Android implementation; lives for the process.
    static ShareManagerImpl* getInstance();
    virtual ~ShareManagerImpl();

    virtual void init() {}
    void share(const ShareInfo& info, const ShareCallback& callback);
    void invite(const ShareInfo& info, const ShareCallback& callback);
    virtual bool inviteEnable(const ShareInfo&) { return false; }
    virtual bool isShareAvailable(const ShareInfo&) { return true; }
    WXShareData getWXShare(int level, int score);

    // From the platform, on its own thread.
    void shareResult(int code, const std::string& text);
    void inviteResult(int code, const std::string& text);

    // Reads the five texts out of a reply by their tags ("<url>...</url>"); a missing tag gives "".
    static WXShareData parseWXShare(const std::string& reply);

protected:
    ShareManagerImpl() = default;
    virtual void sendShare(const ShareInfo&) {}
    virtual void sendInvite(const ShareInfo&) {}

private:
    std::mutex mutex_;
    ShareCallback shareCallback_;
    ShareCallback inviteCallback_;
};

class ShareManagerImplAndroid : public ShareManagerImpl {
public:
    void init() override;
    bool inviteEnable(const ShareInfo& info) override;

protected:
    void sendShare(const ShareInfo& info) override;
    void sendInvite(const ShareInfo& info) override;
};

}  // namespace share
}  // namespace zelto
