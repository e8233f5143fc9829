/*
 * Serves packaged assets from a plain folder behind an interface of managers, assets and directory
 * listings. A name goes through AssetManager::resolve, which makes it a path below the root or
 * refuses it with an empty string; open, openDir and exists all start there. An opened Asset owns
 * its descriptor and tracks its own position, while an AssetDir is a finished list of names.
 * Managers are created once per path string that Java reports and are kept, so their plain
 * pointers stay valid for the process.
 */
#include "platform/android/assets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/android/jvm.h"

namespace android {

// Takes over the descriptor, which the destructor closes. The length is fixed here and not read
// from the file again.
Asset::Asset(std::string path, int fd, off64_t length) : path_(std::move(path)), fd_(fd), length_(length) {}

Asset::~Asset() {
    if (fd_ >= 0) ::close(fd_);
}

int Asset::read(void* buffer, size_t count) {
    if (position_ >= length_) return 0;
    // Cut to what is left: with length 100 and position 90, a request for 64 bytes asks for 10.
    size_t want = std::min<off64_t>(static_cast<off64_t>(count), length_ - position_);
    // pread64 takes the offset as an argument and leaves the descriptor's own offset alone, so
    // position_ is the one place that says where reading stands.
    ssize_t got = ::pread64(fd_, buffer, want, position_);
    if (got < 0) return -1;
    // Moves on by the bytes really read, which may be fewer than asked for, so callers that need
    // an exact amount have to loop.
    position_ += got;
    return static_cast<int>(got);
}

off64_t Asset::seek(off64_t offset, int whence) {
    // An unknown whence gives -1, which cannot be mistaken for a real base, as position and length
    // are not negative.
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : whence == SEEK_END ? length_ : -1;
    if (base < 0) return -1;
    off64_t next = base + offset;
    // The end itself is a valid position, one past it is not. With length 100, seek(-10, SEEK_END)
    // gives 90, and seek(1, SEEK_END) returns -1 and leaves the position unchanged.
    if (next < 0 || next > length_) return -1;
    position_ = next;
    return position_;
}

int Asset::openFileDescriptor(off64_t* outStart, off64_t* outLength) const {
    // Opened anew by path, so the caller gets a descriptor with its own offset and lifetime,
    // independent of this Asset. The start is 0 because the asset is the whole file.
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (outStart) *outStart = 0;
    if (outLength) *outLength = length_;
    return fd;
}

const char* AssetDir::getNextFileName() {
    if (next_ >= names_.size()) return nullptr;
    // The pointer belongs to the stored name and lasts as long as this AssetDir; rewind() does not
    // invalidate it.
    return names_[next_++].c_str();
}

AssetManager::AssetManager(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

// Leading slashes are dropped, so "/img/a.png" and "img/a.png" name the same file. Just whole ".."
// components are refused: "img/../a.png" gives an empty string, while "a..b" passes.
std::string AssetManager::resolve(const std::string& name) const {
    std::string n = name;
    while (!n.empty() && n.front() == '/') n.erase(0, 1);
    // Package names never climb out of the package.
    if (n == ".." || n.rfind("../", 0) == 0 || n.find("/../") != std::string::npos ||
        (n.size() >= 3 && n.compare(n.size() - 3, 3, "/..") == 0)) {
        return std::string();
    }
    // An empty name, or one of slashes alone, means the root folder, which lets openDir("") list
    // the top level.
    return n.empty() ? root_ : root_ + "/" + n;
}

bool AssetManager::exists(const std::string& name) const {
    std::string p = resolve(name);
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<Asset> AssetManager::open(const std::string& name) const {
    std::string p = resolve(name);
    if (p.empty()) return nullptr;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // open() with O_RDONLY also succeeds on a folder, so the type is checked. Asking the
    // descriptor instead of the path makes type and length describe the very file that was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<Asset>(new Asset(p, fd, st.st_size));
}

std::unique_ptr<AssetDir> AssetManager::openDir(const std::string& dir) const {
    // The result is not null even for a refused name or a missing folder; the listing is then
    // empty.
    auto out = std::unique_ptr<AssetDir>(new AssetDir);
    std::string p = resolve(dir);
    if (p.empty()) return out;
    DIR* d = ::opendir(p.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st {};
        if (::stat((p + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) out->names_.push_back(n);
    }
    ::closedir(d);
    // readdir promises no order, so sorting gives the same sequence on each run.
    std::sort(out->names_.begin(), out->names_.end());
    return out;
}

namespace {

std::mutex managersMutex;
// Never destroyed: the managers are handed out as plain pointers, and detached kit workers may
// still read assets through them while the process exits.
std::map<std::string, std::unique_ptr<AssetManager>>& managers() {
    static auto* m = new std::map<std::string, std::unique_ptr<AssetManager>>;
    return *m;
}
// Atomic because it is read and replaced without managersMutex, possibly from different threads.
std::atomic<AssetManager*> appManager{nullptr};

}  // namespace

AssetManager* assetManagerFromJava(JNIEnv* env, jobject javaAssetManager) {
    if (!env || !javaAssetManager) return nullptr;
    jclass cls = env->GetObjectClass(javaAssetManager);
    jmethodID getRoot = env->GetMethodID(cls, "getRoot", "()Ljava/lang/String;");
    env->DeleteLocalRef(cls);
    if (!getRoot) {
        // A failed GetMethodID leaves a Java exception pending, which must be cleared before JNI
        // is used further.
        clearException(env);
        return nullptr;
    }
    auto root = static_cast<jstring>(env->CallObjectMethod(javaAssetManager, getRoot));
    if (clearException(env)) return nullptr;
    std::string path = toStdString(env, root);
    env->DeleteLocalRef(root);
    std::lock_guard<std::mutex> lock(managersMutex);
    // The same path yields the same manager again, so repeated calls from Java do not add up and
    // earlier pointers stay good.
    auto& slot = managers()[path];
    if (!slot) slot.reset(new AssetManager(path));
    return slot.get();
}

AssetManager* appAssetManager() { return appManager.load(); }
void setAppAssetManager(AssetManager* manager) { appManager.store(manager); }

}  // namespace android

extern "C" JNIEXPORT void JNICALL Java_gamebox_device_Bootstrap_nativeSetAssetManager(JNIEnv* env, jclass,
                                                                                     jobject assets) {
    // When no manager can be made from the Java object, null is stored and replaces one set
    // earlier.
    android::setAppAssetManager(android::assetManagerFromJava(env, assets));
}
