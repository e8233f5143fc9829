/*
 * Forwards page requests to static methods of one Java class, with call as the common route. The
 * channel pages first look up their address under a key of the channel set and stop when there is
 * none. The feedback page builds its own address from the app's settings. A false result can
 * therefore mean either that Java answered false or that it was not reached.
 */
#include "services/Pages.h"

#include "channel/MMChnlManager.h"
#include "core/Base64.h"
#include "core/JavaCall.h"
#include "core/KitSettings.h"
#include "core/SysConfig.h"

namespace zelto {
namespace {

const char* kClass = "com/libZelto/CoreManagerNative";
const char* kFeedbackPath = "/feedback/questionFeedback.html";

// One static call with one or two text arguments; a boolean method's result, false for a void
// one or when the thread has no Java, the class or the method.
bool call(const char* method, const char* signature, bool returnsBool, const std::string& first,
          const std::string* second = nullptr) {
    javacall::StaticClass java(kClass);
    if (!java) return false;
    // A method of one argument reads only the first.
    javacall::LocalRef a(java.env(), javacall::newString(java.env(), first));
    // Both references are declared after java, so they are destroyed before it. Without a second
    // text, b is built from a null reference.
    javacall::LocalRef b(java.env(), second ? javacall::newString(java.env(), *second) : nullptr);
    if (returnsBool) return java.callBool(method, signature, a.get(), b.get());
    java.callVoid(method, signature, a.get(), b.get());
    return false;
}

std::string channelValue(const char* key) {
    MMChnl* set = MMChnlManager::getInstance()->getMMChnl();
    if (!set) return std::string();
    const char* value = set->getValueForKey(key);
    // A std::string must not be built from a null pointer, so a missing value becomes an empty
    // string, the same result as a missing channel set.
    return value ? std::string(value) : std::string();
}

// Both text and flag matter here: the signature ends in Z, so the method must be called as a
// boolean one for its result to come back.
bool openChannelPage(const char* key, const char* method) {
    const std::string url = channelValue(key);
    if (url.empty()) return false;
    return call(method, "(Ljava/lang/String;)Z", true, url);
}

}  // namespace

namespace browser {

void open(const std::string& url) {
    if (!url.empty()) call("openUrl", "(Ljava/lang/String;)V", false, url);
}

void openDialogWeb(const std::string& url, const std::string& text) {
    if (!url.empty()) call("openDialogWeb", "(Ljava/lang/String;Ljava/lang/String;)V", false, url, &text);
}

void openActivityWeb(const std::string& url, const std::string& text) {
    if (!url.empty()) call("openActivityWeb", "(Ljava/lang/String;Ljava/lang/String;)V", false, url, &text);
}

void openInnerWeb(const std::string& url) {
    if (!url.empty()) call("openInnerUrl", "(Ljava/lang/String;)V", false, url);
}

}  // namespace browser

namespace feedback {
namespace {

std::string pageUrl() {
    SysConfig* sys = SysConfig::getInstance();
    const std::string query = "appid=" + sys->getAppid() + "&pid=" + sys->getPrjid() + "&lsn=" + sys->getLsn();
    // The whole query is encoded as one piece, so its inner & signs do not split the outer
    // address: "appid=1&pid=2&lsn=3" travels as a single value parameter.
    return KitSettings::get(KitSettings::kRealNameService) + kFeedbackPath + "?value=" + base64_encode(query);
}

}  // namespace

// The address contains at least the fixed path, so the empty-url check in openActivityWeb does not
// stop this call.
void open() { browser::openActivityWeb(pageUrl(), ""); }

void openEmail(const std::string& first, const std::string& second) {
    call("openEmail", "(Ljava/lang/String;Ljava/lang/String;)V", false, first, &second);
}

}  // namespace feedback

namespace AppDownloaer {
// There is no check for an empty url here or in community::open, unlike the browser functions: the
// text goes to Java as it is.
void open(const std::string& url) { call("downloadApp", "(Ljava/lang/String;)V", false, url); }
}  // namespace AppDownloaer

namespace community {
bool open(const std::string& url) { return call("openCommunity", "(Ljava/lang/String;)Z", true, url); }
}  // namespace community

namespace activity {
std::string getUrl() { return channelValue("activity"); }
bool open() { return openChannelPage("activity", "openActivity"); }
}  // namespace activity

namespace notice {
std::string getUrl() { return channelValue("headline"); }
bool open() { return openChannelPage("headline", "openNotice"); }
}  // namespace notice

namespace rank {
std::string getUrl() { return channelValue("bonus"); }
bool open() { return openChannelPage("bonus", "openRank"); }
}  // namespace rank

}  // namespace zelto
