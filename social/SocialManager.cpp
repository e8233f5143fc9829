/*
 * Forwards social calls from static methods to one process-wide object, which calls static methods
 * of a Java class by name and JNI signature. The class is looked up anew for each call, and
 * nothing is kept between calls apart from the instance itself. Answers come back only as return
 * values; there are no callbacks here.
 */
#include "social/SocialManager.h"

#include <memory>
#include <mutex>

#include "core/Log.h"
#include "core/JavaCall.h"

namespace zelto {
namespace social {
namespace {

const char* kClass = "com/libSocial/SocialManagerNative";
const char* kTag = "SocialLog";

// Never destroyed: Java threads and detached workers may still call in while the process exits.
SocialManagerImpl* s_instance = nullptr;
std::once_flag s_once;

SocialManagerImpl* impl() { return SocialManagerImpl::getInstance(); }

}  // namespace

SocialManagerImpl* SocialManagerImpl::getInstance() {
    // The once-flag makes concurrent first calls build a single object and lets later callers see
    // s_instance already set.
    std::call_once(s_once, [] { s_instance = new SocialManagerImplAndroid; });
    return s_instance;
}

SocialManagerImpl::~SocialManagerImpl() = default;

void SocialManagerImplAndroid::init() {
    javacall::StaticClass java(kClass);
    if (!java) {
        log2(kTag, "init: no %s", kClass);
        return;
    }
    java.callVoid("init", "()V");
}

bool SocialManagerImplAndroid::isSupportSocialAgent(int type) {
    return javacall::StaticClass(kClass).callBool("isSupportSocialAgent", "(I)Z", static_cast<jint>(type));
}

void SocialManagerImplAndroid::launchMiniProgram(int type, const std::string& programId, const std::string& path) {
    javacall::StaticClass java(kClass);
    if (!java) return;
    // Both references are named locals so that they last until callVoid has returned; the
    // arguments must follow the signature's order: type, program id, path.
    javacall::LocalRef id(java.env(), javacall::newString(java.env(), programId));
    javacall::LocalRef where(java.env(), javacall::newString(java.env(), path));
    log2(kTag, "launchMiniProgram type=%d", type);
    java.callVoid("launchMiniProgram", "(ILjava/lang/String;Ljava/lang/String;)V", static_cast<jint>(type), id.get(),
                  where.get());
}

void SocialManager::init() { impl()->init(); }
bool SocialManager::isSupportSocialAgent(int type) { return impl()->isSupportSocialAgent(type); }
void SocialManager::launchMiniProgram(int type, const std::string& programId, const std::string& path) {
    impl()->launchMiniProgram(type, programId, path);
}

}  // namespace social
}  // namespace zelto
