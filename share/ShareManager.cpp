/*
 * Passes share and invite requests to a Java class and brings the results back to C++ callbacks.
 * ShareManager forwards its calls to one process-wide ShareManagerImpl, whose share and invite
 * store the callback under a mutex and then call the virtual send methods of the Android subclass.
 * The Java side answers through the two exported JNI functions at the end, which reach shareResult
 * and inviteResult. getWXShare stands apart: it makes a blocking HTTP request and picks the texts
 * out of the reply by tag search.
 */
#include "share/ShareManager.h"

#include <memory>

#include "core/Base64.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/SysConfig.h"
#include "core/JavaCall.h"

namespace zelto {
namespace share {
namespace {

// The exported functions at the end carry this class name in their own names, so a renamed Java
// class needs both changed.
const char* kClass = "com/libShare/ShareManagerNative";
const char* kTag = "ShareLog";
const char* kSharePath = "/wxshare";

// Never destroyed: Java threads and detached workers may still call in while the process exits.
ShareManagerImpl* s_instance = nullptr;
std::once_flag s_once;

ShareManagerImpl* impl() { return ShareManagerImpl::getInstance(); }

// Takes the text between the first opening tag and the next closing tag: in "<url>a</url>" from is
// 5, end is 6 and the result is "a". The tag must match exactly, so one with attributes is not
// found, and entities in the text stay undecoded.
std::string tagText(const std::string& reply, const std::string& tag) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    const size_t start = reply.find(open);
    if (start == std::string::npos) return std::string();
    const size_t from = start + open.size();
    const size_t end = reply.find(close, from);
    if (end == std::string::npos) return std::string();
    return reply.substr(from, end - from);
}

void sendRequest(const char* method, const ShareInfo& info) {
    javacall::StaticClass java(kClass);
    if (!java) {
        log2(kTag, "%s: no %s", method, kClass);
        return;
    }
    javacall::LocalRef map(java.env(), javacall::newHashMap(info.getValues()));
    java.callVoid(method, "(Ljava/util/HashMap;)V", map.get());
}

}  // namespace

ShareInfo::ShareInfo() : values_{{"shareTo", "1"}, {"platform", "1"}, {"shareType", "0"}} {}

// Replaces an existing value, which is how a caller changes the defaults set by the constructor.
void ShareInfo::setValue(const std::string& key, const std::string& value) { values_[key] = value; }

std::string ShareInfo::getValue(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

ShareManagerImpl* ShareManagerImpl::getInstance() {
    std::call_once(s_once, [] { s_instance = new ShareManagerImplAndroid; });
    return s_instance;
}

ShareManagerImpl::~ShareManagerImpl() = default;

void ShareManagerImpl::share(const ShareInfo& info, const ShareCallback& callback) {
    {
        // Stored before sending, since a result may arrive on another thread before sendShare
        // returns. The lock ends before the send: a result reported on this same thread would
        // otherwise block on the non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        shareCallback_ = callback;
    }
    sendShare(info);
}

void ShareManagerImpl::invite(const ShareInfo& info, const ShareCallback& callback) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Kept apart from the share callback, so a share and an invite can be pending together.
        inviteCallback_ = callback;
    }
    sendInvite(info);
}

void ShareManagerImpl::shareResult(int code, const std::string& text) {
    ShareCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied under the lock and called outside it, so the callback may itself start a new
        // share. The slot is not cleared: a further result calls the same callback again.
        callback = shareCallback_;
    }
    log2(kTag, "share result %d", code);
    if (callback) callback(code, text);
}

void ShareManagerImpl::inviteResult(int code, const std::string& text) {
    ShareCallback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback = inviteCallback_;
    }
    log2(kTag, "invite result %d", code);
    // Calling an empty std::function would throw, so without a callback the result is only logged.
    if (callback) callback(code, text);
}

WXShareData ShareManagerImpl::parseWXShare(const std::string& reply) {
    WXShareData data;
    data.resultCode = tagText(reply, "resultCode");
    data.resultMsg = tagText(reply, "resultMsg");
    data.url = tagText(reply, "url");
    data.title = tagText(reply, "title");
    data.content = tagText(reply, "content");
    return data;
}

WXShareData ShareManagerImpl::getWXShare(int level, int score) {
    SysConfig* sys = SysConfig::getInstance();
    // For level 3 and score 50 the text ends in "&level=3&score=50" before it is encoded.
    const std::string query = "pid=" + sys->getPrjid() + "&lsn=" + sys->getLsn() + "&appid=" + sys->getAppid() +
                              "&chlid=" + sys->getMmid() + "&level=" + std::to_string(level) +
                              "&score=" + std::to_string(score);
    const std::string url =
        KitSettings::get(KitSettings::kConfigService) + kSharePath + "?value=" + base64_encode(query);
    const http::response reply = http::get(url);
    if (reply.status != 200) {
        log2(kTag, "getWXShare failed, status %d", reply.status);
        // All five texts are empty here, as they are for a 200 reply without the tags, so a caller
        // cannot tell the two apart.
        return WXShareData();
    }
    return parseWXShare(reply.body);
}

void ShareManagerImplAndroid::init() {
    javacall::StaticClass java(kClass);
    if (!java) {
        log2(kTag, "init: no %s", kClass);
        return;
    }
    java.callVoid("init", "()V");
}

bool ShareManagerImplAndroid::inviteEnable(const ShareInfo& info) {
    javacall::StaticClass java(kClass);
    if (!java) return false;
    javacall::LocalRef map(java.env(), javacall::newHashMap(info.getValues()));
    return java.callBool("inviteEnable", "(Ljava/util/HashMap;)Z", map.get());
}

void ShareManagerImplAndroid::sendShare(const ShareInfo& info) { sendRequest("share", info); }

void ShareManagerImplAndroid::sendInvite(const ShareInfo& info) { sendRequest("invite", info); }

void ShareManager::init() { impl()->init(); }
void ShareManager::share(const ShareInfo& info, const ShareCallback& callback) { impl()->share(info, callback); }
void ShareManager::invite(const ShareInfo& info, const ShareCallback& callback) { impl()->invite(info, callback); }
bool ShareManager::inviteEnable(const ShareInfo& info) { return impl()->inviteEnable(info); }
// The Android class does not override this one, so the base class's true is the answer.
bool ShareManager::isShareAvailable(const ShareInfo& info) { return impl()->isShareAvailable(info); }
WXShareData ShareManager::getWXShare(int level, int score) { return impl()->getWXShare(level, score); }

}  // namespace share
}  // namespace zelto

// Results of the Java side's share and invite, on the thread that reports them.
extern "C" JNIEXPORT void JNICALL Java_com_libShare_ShareManagerNative_nativeOnShareResult(JNIEnv* env, jclass,
                                                                                         jint code, jstring text) {
    zelto::share::ShareManagerImpl::getInstance()->shareResult(code, zelto::JNIHelper::jstring2string(env, text));
}

extern "C" JNIEXPORT void JNICALL Java_com_libShare_ShareManagerNative_nativeOnInviteResult(JNIEnv* env, jclass,
                                                                                          jint code, jstring text) {
    zelto::share::ShareManagerImpl::getInstance()->inviteResult(code, zelto::JNIHelper::jstring2string(env, text));
}
