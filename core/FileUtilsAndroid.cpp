/*
 * Supplies the Android side of the file layer: packaged assets through the asset manager, and the
 * writable and external folders through static Java methods. Resolved names starting with "/" go
 * to the file system, and the others are opened in the package after the "assets/" prefix is
 * removed. The asset manager and both folder paths are fetched on first use and kept, while a
 * failed attempt is not remembered, so a later call tries again. The single instance is built here
 * too, together with its links to the archive registry and the engine.
 */
#include "core/FileUtilsAndroid.h"

#include <jni.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "core/JNIHelper.h"
#include "core/Log.h"
#include "platform/android/assets.h"
#include "platform/android/log.h"
#include "zp/FileUtils.h"

namespace zelto {

// Defined in FileUtilsEngine.cpp: points the engine's file layer, archive list and audio sources
// at this one.
void installEngineFileHooks();

namespace {

const char* kTag = "ZELTOFileUtils-android";
const char* kRoot = "assets/";
const char* kCoreClass = "com/libZelto/CoreManagerNative";

std::mutex pathsMutex;
std::string s_writablePath;
std::string s_externalPath;

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::string withoutRoot(const std::string& path) {
    return startsWith(path, kRoot) ? path.substr(std::char_traits<char>::length(kRoot)) : path;
}

// A static String-returning method of the kit's core class; empty when anything is missing.
std::string callCoreString(const char* method) {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return std::string();
    jclass cls = JNIHelper::findClass(kCoreClass);
    if (!cls) return std::string();
    std::string out;
    jmethodID id = env->GetStaticMethodID(cls, method, "()Ljava/lang/String;");
    if (id) {
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
        // A pending Java exception has to be cleared before further JNI calls. The text is then
        // null and the method answers with an empty string.
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (text) {
            out = JNIHelper::jstring2string(env, text);
            env->DeleteLocalRef(text);
        }
    } else if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
    // Local references are freed by hand because a native thread attached to the VM may not return
    // to Java, which is what would otherwise release them.
    env->DeleteLocalRef(cls);
    return out;
}

// Gives null while the JNI environment or the context is not available, so callers must test the
// result.
android::AssetManager* manager() {
    android::AssetManager* m = FileUtilsAndroid::assetmanager.load();
    if (!m && FileUtilsAndroid::initAssetManager()) m = FileUtilsAndroid::assetmanager.load();
    return m;
}

}  // namespace

std::atomic<android::AssetManager*> FileUtilsAndroid::assetmanager{nullptr};

FileUtils* FileUtils::getInstance() {
    // The static's initializer runs once even when several threads arrive together. Nothing it
    // runs may call FileUtils::getInstance() on the same thread, as re-entering the initialization
    // is undefined; the lambdas therefore capture the new object. The instance is not deleted, so
    // that pointer stays valid.
    static FileUtils* instance = [] {
        FileUtils* created = new FileUtilsAndroid();
        created->init();
        // Archives are read through the plain layer (assets or files, never another archive)
        // and copied into the writable folder.
        zp::FileUtils* registry = zp::FileUtils::getInstance();
        registry->setPlainReader([created](const std::string& path) { return created->getFileDataNormal(path); });
        registry->setTempDirectory([created] { return created->getWritablePath(); });
        installEngineFileHooks();
        return created;
    }();
    return instance;
}

FileUtilsAndroid::FileUtilsAndroid() = default;
FileUtilsAndroid::~FileUtilsAndroid() = default;

bool FileUtilsAndroid::init() {
    // The root must be in place first, because FileUtils::init copies it into the search paths.
    setDefaultResourceRootPath(kRoot);
    return FileUtils::init();
}

bool FileUtilsAndroid::initAssetManager() {
    static std::mutex initMutex;
    std::lock_guard<std::mutex> lock(initMutex);
    // Tested under the lock, so a thread that waited for another's setup uses that result and does
    // not create a second global reference.
    if (assetmanager.load()) return true;
    JNIEnv* env = JNIHelper::getEnv();
    jobject context = JNIHelper::getContext();
    if (!env || !context) return false;
    jclass cls = env->GetObjectClass(context);
    jmethodID getAssets = env->GetMethodID(cls, "getAssets", "()Landroid/content/res/AssetManager;");
    env->DeleteLocalRef(cls);
    if (!getAssets) {
        // A failed GetMethodID leaves a NoSuchMethodError pending, which would upset the next JNI
        // call.
        env->ExceptionClear();
        return false;
    }
    jobject assets = env->CallObjectMethod(context, getAssets);
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (!assets) return false;
    jobject global = env->NewGlobalRef(assets);   // kept for the process, as the manager is
    env->DeleteLocalRef(assets);
    android::AssetManager* m = android::assetManagerFromJava(env, global);
    assetmanager.store(m);
    android::logPrint(android::LOG_DEBUG, kTag, "0000000 assetmanager = %p", static_cast<void*>(m));
    return m != nullptr;
}

bool FileUtilsAndroid::isAbsolutePath(const std::string& path) {
    // A path under the resource root counts as absolute, so "assets/ui/a.png" is not searched for
    // again. Unless the path starts with "/", this locks mutex_ through getDefaultResourceRootPath
    // and must not be called with that mutex held.
    return (!path.empty() && path[0] == '/') || startsWith(path, getDefaultResourceRootPath());
}

// Folds "../" by text alone, as asset names are not resolved by a file system: "a/b/../c.png"
// becomes "a/c.png". A name whose first "../" is at the very start is returned unchanged.
std::string FileUtilsAndroid::getNewFilename(const std::string& filename) {
    const size_t first = filename.find("../");
    if (first == std::string::npos || first == 0) return filename;
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < filename.size(); ++i)
        if (filename[i] == '/') {
            pieces.push_back(filename.substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < filename.size()) pieces.push_back(filename.substr(start));
    std::vector<std::string> kept;
    for (const auto& piece : pieces) {
        // A step up removes the piece before it, unless nothing is left or that piece is itself a
        // step up. So "a/../../b" becomes "../b": the first step cancels "a/", the second has
        // nothing to cancel and is kept.
        if ((piece == "../" || piece == "..") && !kept.empty() && kept.back() != "../") {
            kept.pop_back();
            continue;
        }
        kept.push_back(piece);
    }
    std::string out;
    for (const auto& piece : kept) out += piece;
    return out;
}

bool FileUtilsAndroid::isFileExistInternal(const std::string& filePath) {
    if (filePath.empty()) return false;
    if (filePath[0] == '/') {
        std::FILE* f = std::fopen(filePath.c_str(), "r");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    android::AssetManager* m = manager();
    return m && m->open(withoutRoot(filePath)) != nullptr;
}

bool FileUtilsAndroid::isDirectoryExistInternal(const std::string& dirPath) {
    if (dirPath.empty()) return false;
    if (dirPath[0] == '/') {
        android::logPrint(android::LOG_DEBUG, kTag, "find in flash memory dirPath(%s)", dirPath.c_str());
        struct stat st {};
        // Only a successful stat decides here; a path that cannot be found in flash memory goes on
        // to the package lookup.
        if (::stat(dirPath.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    }
    android::logPrint(android::LOG_DEBUG, kTag, "find in apk dirPath(%s)", dirPath.c_str());
    android::AssetManager* m = manager();
    if (!m) return false;
    std::string dir = withoutRoot(dirPath);
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    std::unique_ptr<android::AssetDir> d = m->openDir(dir);
    // A packaged folder counts as present only when its listing yields at least one name; an
    // opened but empty listing means it does not exist.
    return d && d->getNextFileName() != nullptr;
}

// The packaged asset behind a resolved name, with the log lines of a packaged read.
static std::unique_ptr<android::Asset> openPackaged(const std::string& requested, const std::string& full) {
    const std::string relative = withoutRoot(full);
    log2("FileLog", "filename = %s", requested.c_str());
    log2("FileLog", "relative path = %s", relative.c_str());
    android::AssetManager* m = manager();
    if (!m) {
        android::logPrint(android::LOG_DEBUG, kTag, "... FileUtilsAndroid::assetmanager is nullptr");
        return nullptr;
    }
    // An unresolved name arrives as an empty string and must not be opened; the result is null, as
    // for a missing asset.
    std::unique_ptr<android::Asset> asset = relative.empty() ? nullptr : m->open(relative);
    if (!asset) log2("FileLog", "asset is nullptr");
    return asset;
}

std::size_t FileUtilsAndroid::readFileNormal(const std::string& filename, unsigned char* buffer, std::size_t size) {
    const std::string full = fullPathForFilename(filename);
    // A name that an archive also holds resolves to itself, for example "ui/a.png", and is then
    // opened directly under the package root without the search paths.
    if (!full.empty() && full[0] == '/') return FileUtils::readFileNormal(filename, buffer, size);
    std::unique_ptr<android::Asset> asset = openPackaged(filename, full);
    if (!asset) return 0;
    const off64_t length = asset->getLength();
    if (!buffer || length < 0 || static_cast<std::uint64_t>(length) > size) return 0;
    size_t done = 0;
    // One read may deliver less than asked, so the loop goes on from where it stopped until the
    // length is reached.
    while (done < static_cast<size_t>(length)) {
        const int n = asset->read(buffer + done, static_cast<size_t>(length) - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // All or nothing: if reading stops at 60 of 100 bytes the result is 0, though the buffer
    // already holds those 60.
    return done == static_cast<size_t>(length) ? done : 0;
}

std::int64_t FileUtilsAndroid::getFileSizeNormal(const std::string& filepath) {
    const std::string full = fullPathForFilename(filepath);
    if (!full.empty() && full[0] == '/') return FileUtils::getFileSizeNormal(filepath);
    std::unique_ptr<android::Asset> asset = openPackaged(filepath, full);
    // A missing asset gives 0, while a missing file with a "/" path gives -1 from the base method.
    if (!asset) return 0;
    return static_cast<std::int64_t>(asset->getLength());
}

// Packaged folders are listed through the asset manager, "assets/..." ones included (the plain
// listing cannot open them); a relative folder found on a search path in flash memory is listed
// as a plain folder.
std::vector<std::string> FileUtilsAndroid::listFiles(const std::string& dirPath) {
    if (isAbsolutePath(dirPath) && !startsWith(dirPath, kRoot)) return FileUtils::listFiles(dirPath);
    std::vector<std::string> files;
    const std::string full = fullPathForDirectory(dirPath);
    if (full.empty()) return files;
    // Passes the resolved path, so the base method does not search for the folder again.
    if (full[0] == '/') return FileUtils::listFiles(full);
    android::AssetManager* m = manager();
    if (!m) {
        android::logPrint(android::LOG_DEBUG, kTag, "... FileUtilsAndroid::assetmanager is nullptr");
        return files;
    }
    std::string dir = withoutRoot(full);
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    std::unique_ptr<android::AssetDir> d = m->openDir(dir);
    if (!d) {
        android::logPrint(android::LOG_DEBUG, kTag, "... FileUtilsAndroid::failed to open dir %s", dir.c_str());
        return files;
    }
    std::string base = full;
    if (base.back() != '/') base += '/';
    while (const char* name = d->getNextFileName()) {
        std::string entry = name;
        if (isDirectoryExistInternal(base + entry)) entry += '/';
        // Packaged entries are bare names, folders with a trailing "/", unlike the plain listing,
        // which returns full paths.
        files.push_back(entry);
    }
    return files;
}

std::string FileUtilsAndroid::getWritablePath() {
    {
        std::lock_guard<std::mutex> lock(pathsMutex);
        if (!s_writablePath.empty()) return s_writablePath;
    }
    // The Java call runs without pathsMutex, so a slow answer does not hold up other threads. Two
    // threads may both ask; the second test under the lock keeps the first answer for all.
    const std::string answer = callCoreString("getWritablePath");
    if (answer.empty()) return std::string();
    std::lock_guard<std::mutex> lock(pathsMutex);
    if (s_writablePath.empty()) {
        s_writablePath = answer + "/";
        android::logPrint(android::LOG_DEBUG, kTag, "getWritablePath s_WritablePath = %s", s_writablePath.c_str());
    }
    return s_writablePath;
}

std::string FileUtilsAndroid::getExternalPath() {
    {
        std::lock_guard<std::mutex> lock(pathsMutex);
        if (!s_externalPath.empty()) return s_externalPath;
    }
    std::string answer = callCoreString("getExternalPath");
    // Falls back to the writable path, which already ends in "/", so only the Java answer gets
    // one. This must happen outside pathsMutex, which getWritablePath locks itself. A non-empty
    // fallback is then kept for the life of the process.
    answer = answer.empty() ? getWritablePath() : answer + "/";
    std::lock_guard<std::mutex> lock(pathsMutex);
    if (s_externalPath.empty()) s_externalPath = answer;
    return s_externalPath;
}

}  // namespace zelto
