// Where the kit's file layer meets the engine and the Java side: the engine's reads, search paths,
// archive list and sound sources go through the kit, so any asset, script or sound may live in a
// mounted archive; and the two exports that hand packed files to Java.
#include <jni.h>

#include <string>
#include <vector>

#include "core/FileUtils.h"
#include "core/JNIHelper.h"
#include "core/SysConfig.h"
#include "platform/android/log.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/FileUtils.h"
#include "zp/FileUtils.h"

namespace zelto {
namespace {

class KitFileProvider : public engine::FileProvider {
public:
    std::string fullPathForFilename(const std::string& name) override {
        return FileUtils::getInstance()->fullPathForFilename(name);
    }
    bool isFileExist(const std::string& name) override { return FileUtils::getInstance()->isFileExist(name); }
    long long getFileSize(const std::string& name) override {
        return static_cast<long long>(FileUtils::getInstance()->getFileSize(name));
    }
    long long readFile(const std::string& name, unsigned char* buffer, long long size) override {
        if (size <= 0) return 0;
        return static_cast<long long>(FileUtils::getInstance()->readFile(name, buffer, static_cast<size_t>(size)));
    }
    void setSearchPaths(const std::vector<std::string>& paths) override {
        FileUtils::getInstance()->setSearchPaths(paths);
    }
    void addSearchPath(const std::string& path, bool front) override {
        FileUtils::getInstance()->addSearchPath(path, front);
    }
};

engine::AudioSource resolveSound(const std::string& path) {
    if (!path.empty() && path[0] == '/') return engine::AudioSource::file(path);
    zp::FileUtils* registry = zp::FileUtils::getInstance();
    if (registry->isFileExist(path)) {
        zp::OpenedFileInfo info = registry->getOpenedFile(path);
        if (info.fd < 0) return engine::AudioSource::failure();
        return engine::AudioSource::archive(info.fd, info.start, info.length);
    }
    const std::string root = "assets/";
    return engine::AudioSource::asset(path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path);
}

}  // namespace

void installEngineFileHooks() {
    static KitFileProvider provider;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setProvider(&provider);
    engine::ArchiveHooks hooks;
    hooks.addZpkFile = [](const std::string& name) { return zp::FileUtils::getInstance()->addZpkFile(name) == 0; };
    hooks.getZpkPaths = [] { return zp::FileUtils::getInstance()->getZpkPaths(); };
    hooks.setZpkPaths = [](const std::vector<std::string>& paths) { zp::FileUtils::getInstance()->setZpkPaths(paths); };
    hooks.mountManifestArchives = [](const std::string& manifest, const std::string& storage) {
        return FileUtils::getInstance()->mountManifestArchives(manifest, storage);
    };
    hooks.projectId = [] { return SysConfig::getInstance()->getPrjid(); };
    files->setArchiveHooks(std::move(hooks));
    engine::AudioEngine::getInstance()->setSourceResolver(resolveSound);
}

}  // namespace zelto

// Java asks for one file out of an archive (mounted here first; an archive already mounted is fine).
extern "C" JNIEXPORT jbyteArray JNICALL Java_com_libZelto_CoreManagerNative_nativeGetZFileData(JNIEnv* env, jclass,
                                                                                             jstring zpkPath,
                                                                                             jstring fileName) {
    const std::string zpk = zelto::JNIHelper::jstring2string(env, zpkPath);
    const std::string name = zelto::JNIHelper::jstring2string(env, fileName);
    zelto::FileUtils* files = zelto::FileUtils::getInstance();
    zp::FileUtils::getInstance()->addZpkFile(zpk);
    const std::string data = files->getFileData(name);
    android::logPrint(android::LOG_DEBUG, "ZELTOFileUtils-android", "getZFileData,byteSize = %ld",
                      static_cast<long>(data.size()));
    if (data.empty()) return nullptr;
    jbyteArray out = env->NewByteArray(static_cast<jsize>(data.size()));
    if (!out) {
        env->ExceptionClear();
        return nullptr;
    }
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(data.size()), reinterpret_cast<const jbyte*>(data.data()));
    return out;
}

// The engine's Java audio layer asks for a descriptor of a sound that lives in an archive: the
// descriptor goes into fd, the sound's start and length into the two Longs. -1 when there is none.
extern "C" JNIEXPORT jint JNICALL Java_gamebox_engine_EngineHelper_nativeGetZpkFileDescriptor(
    JNIEnv* env, jclass, jstring path, jobject fileDescriptor, jobject start, jobject length) {
    if (!fileDescriptor || !start || !length) return -1;
    const zp::OpenedFileInfo info =
        zp::FileUtils::getInstance()->getOpenedFile(zelto::JNIHelper::jstring2string(env, path));
    if (info.fd == -1) return -1;
    jclass fdClass = env->FindClass("java/io/FileDescriptor");
    jclass longClass = env->FindClass("java/lang/Long");
    jint result = -1;
    if (fdClass && longClass) {
        jmethodID setInt = env->GetMethodID(fdClass, "setInt$", "(I)V");
        jfieldID fdField = nullptr;
        if (!setInt) {
            // The desktop VM has no setter; its FileDescriptor keeps the number in "fd".
            env->ExceptionClear();
            fdField = env->GetFieldID(fdClass, "fd", "I");
        }
        if (env->ExceptionCheck()) env->ExceptionClear();
        jfieldID value = env->GetFieldID(longClass, "value", "J");
        if (env->ExceptionCheck()) env->ExceptionClear();
        if ((setInt || fdField) && value) {
            if (setInt)
                env->CallVoidMethod(fileDescriptor, setInt, static_cast<jint>(info.fd));
            else
                env->SetIntField(fileDescriptor, fdField, static_cast<jint>(info.fd));
            env->SetLongField(start, value, static_cast<jlong>(info.start));
            env->SetLongField(length, value, static_cast<jlong>(info.length));
            if (env->ExceptionCheck())
                env->ExceptionClear();
            else
                result = info.fd;
        }
    } else {
        env->ExceptionClear();
    }
    if (fdClass) env->DeleteLocalRef(fdClass);
    if (longClass) env->DeleteLocalRef(longClass);
    return result;
}
