#include "services/Pages.h"

#include <jni.h>

#include <initializer_list>
#include <vector>

#include "core/Base64.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "core/SysConfig.h"
#include "services/MMChnlManager.h"

namespace zelto {
namespace {

const char* kClass = "com/libZelto/CoreManagerNative";
const char* kFeedbackPath = "/feedback/questionFeedback.html";

// One static call with text arguments; a boolean method's result, false for a void one or when
// the thread has no Java, the class or the method.
bool call(const char* method, const char* signature, bool returnsBool, std::initializer_list<const std::string*> texts) {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return false;
    jclass cls = env->FindClass(kClass);
    if (!cls) {
        env->ExceptionClear();
        return false;
    }
    bool result = false;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
        env->ExceptionClear();
    } else {
        std::vector<jvalue> args;
        std::vector<jstring> strings;
        for (const std::string* t : texts) {
            jstring s = env->NewStringUTF(t->c_str());
            strings.push_back(s);
            jvalue v;
            v.l = s;
            args.push_back(v);
        }
        if (returnsBool)
            result = env->CallStaticBooleanMethodA(cls, id, args.data()) == JNI_TRUE;
        else
            env->CallStaticVoidMethodA(cls, id, args.data());
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            result = false;
        }
        for (jstring s : strings)
            if (s) env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(cls);
    return result;
}

std::string channelValue(const char* key) {
    MMChnl* set = MMChnlManager::getInstance()->getMMChnl();
    if (!set) return std::string();
    const char* value = set->getValueForKey(key);
    return value ? std::string(value) : std::string();
}

bool openChannelPage(const char* key, const char* method) {
    const std::string url = channelValue(key);
    if (url.empty()) return false;
    return call(method, "(Ljava/lang/String;)Z", true, {&url});
}

}  // namespace

namespace browser {

void open(const std::string& url) {
    if (!url.empty()) call("openUrl", "(Ljava/lang/String;)V", false, {&url});
}

void openDialogWeb(const std::string& url, const std::string& text) {
    if (!url.empty()) call("openDialogWeb", "(Ljava/lang/String;Ljava/lang/String;)V", false, {&url, &text});
}

void openActivityWeb(const std::string& url, const std::string& text) {
    if (!url.empty()) call("openActivityWeb", "(Ljava/lang/String;Ljava/lang/String;)V", false, {&url, &text});
}

void openInnerWeb(const std::string& url) {
    if (!url.empty()) call("openInnerUrl", "(Ljava/lang/String;)V", false, {&url});
}

}  // namespace browser

namespace feedback {
namespace {

std::string pageUrl() {
    SysConfig* sys = SysConfig::getInstance();
    const std::string query = "appid=" + sys->getAppid() + "&pid=" + sys->getPrjid() + "&lsn=" + sys->getLsn();
    return KitSettings::get(KitSettings::kRealNameService) + kFeedbackPath + "?value=" + base64_encode(query);
}

}  // namespace

void open() { browser::openActivityWeb(pageUrl(), ""); }

void openEmail(const std::string& first, const std::string& second) {
    call("openEmail", "(Ljava/lang/String;Ljava/lang/String;)V", false, {&first, &second});
}

}  // namespace feedback

namespace AppDownloaer {
void open(const std::string& url) { call("downloadApp", "(Ljava/lang/String;)V", false, {&url}); }
}  // namespace AppDownloaer

namespace community {
bool open(const std::string& url) { return call("openCommunity", "(Ljava/lang/String;)Z", true, {&url}); }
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
