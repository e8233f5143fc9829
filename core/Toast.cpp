#include "core/Toast.h"

#include "core/JNIHelper.h"
#include "core/Log.h"

namespace zelto {

void Toast::makeText(const std::string& text) {
    log("makeText 11111111111111");
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    log("makeText 222222222222222");
    // Through the app's class loader: a worker thread's own FindClass does not see app classes.
    jclass core = JNIHelper::findClass("com/libZelto/CoreManagerNative");
    if (!core) return;
    jmethodID makeTextId = env->GetStaticMethodID(core, "makeText", "(Ljava/lang/String;)V");
    jstring jtext = makeTextId ? zelto::JNIHelper::newJString(env, text) : nullptr;
    if (jtext) env->CallStaticVoidMethod(core, makeTextId, jtext);
    if (env->ExceptionCheck()) env->ExceptionClear();
    log("makeText 33333333333333");
    if (jtext) env->DeleteLocalRef(jtext);
    env->DeleteLocalRef(core);
}

}  // namespace zelto
