/*
 * Resolves file names through an ordered list of search paths, reads whole files, parses XML
 * property lists and writes below a writable folder. An installed provider is asked first for
 * lookups and reads; otherwise a relative name is tried under each search path and the hit is
 * cached. mutex_ guards the settings and the cache and is not recursive: root(), rootIs() and the
 * methods ending in Locked expect it held, while the public methods take it themselves. Archive
 * work is passed on to installed hooks, which are copied under the lock and called after it is
 * released.
 */
#include "platform/engine/FileUtils.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <tinyxml2.h>

#include "platform/android/assets.h"
#include "platform/android/log.h"
#include "platform/numbers.h"

namespace engine {
namespace {

const char* kTag = "FileUtils";

// A function-local static is built on first use, so other static initialisers can call
// getInstance() whatever the order of initialisation.
FileUtils*& instanceSlot() {
    static FileUtils* instance = nullptr;
    return instance;
}
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

// An empty string stays empty instead of becoming "/". Search entries depend on this: "" means the
// root itself, and root + "" is again the root.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writable folders this process made itself under the temp dir; removed at exit.
std::string& madeWritable() {
    static std::string path;
    return path;
}
// Runs at exit, where an exception would end in std::terminate, so the error_code overload is used
// and a failure is ignored.
void removeMadeWritable() {
    std::error_code ec;
    if (!madeWritable().empty()) std::filesystem::remove_all(madeWritable(), ec);
}

bool readWholeFile(const std::string& path, std::string* out) {
    out->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    // After an error, out keeps the bytes read so far.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeFile(const std::string& path, const std::string& bytes, const char* mode) {
    FILE* f = std::fopen(path.c_str(), mode);
    if (!f) {
        android::logPrint(android::LOG_WARN, kTag, "cannot open %s for writing", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes the buffer, so a full disk may show up only here. It stands first in the
    // condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// Declared ahead because dictionaries and arrays call it for their members and it calls them back
// for nested ones.
Value plistValue(const tinyxml2::XMLElement* e);

// Walks key/value pairs: the element after a <key> is its value, and setting c to it makes the
// loop step land on the next key. For <key>a</key><integer>1</integer><key>b</key><true/>, c goes
// from key a to the integer, then on to key b. A last key with no value is dropped, and stray
// elements between pairs are skipped.
ValueMap plistDict(const tinyxml2::XMLElement* dict) {
    ValueMap map;
    for (const tinyxml2::XMLElement* c = dict->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::string(c->Name()) != "key") continue;
        const char* key = c->GetText();
        const tinyxml2::XMLElement* v = c->NextSiblingElement();
        if (!v) break;
        map[key ? key : ""] = plistValue(v);
        c = v;
    }
    return map;
}

ValueVector plistArray(const tinyxml2::XMLElement* array) {
    ValueVector vec;
    for (const tinyxml2::XMLElement* c = array->FirstChildElement(); c; c = c->NextSiblingElement())
        vec.push_back(plistValue(c));
    return vec;
}

// GetText() gives null for an element without text, so empty elements become "", 0 or 0.0. Dates
// and data keep their raw text, with no decoding. An unknown tag gives a default Value, so the
// later items of an array keep their positions.
Value plistValue(const tinyxml2::XMLElement* e) {
    const std::string name = e->Name();
    const char* text = e->GetText();
    if (name == "dict") return Value(plistDict(e));
    if (name == "array") return Value(plistArray(e));
    if (name == "string" || name == "date" || name == "data") return Value(std::string(text ? text : ""));
    if (name == "integer") return Value(text ? std::atoi(text) : 0);
    if (name == "real") return Value(text ? platform::parseDouble(text) : 0.0);
    if (name == "true") return Value(true);
    if (name == "false") return Value(false);
    return Value();
}

// The top value of a property list: the first element inside <plist>, or the root itself.
const tinyxml2::XMLElement* plistTop(const tinyxml2::XMLDocument& doc) {
    // Null for a document without a root and for an empty <plist/>; callers must test it before
    // use.
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return nullptr;
    if (std::string(root->Name()) == "plist") return root->FirstChildElement();
    return root;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!instanceSlot()) instanceSlot() = new FileUtils();
    return instanceSlot();
}

// Pointers obtained earlier from getInstance() dangle after this. The next getInstance() builds a
// new object with default settings, without the former search paths, provider or hooks.
void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    delete instanceSlot();
    instanceSlot() = nullptr;
}

// The cache needs no clearing here: fullPathForFilename compares the root with cacheRoot_ and
// drops stale answers itself.
void FileUtils::setAssetRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    assetRoot_ = withSlash(folder);
}

std::string FileUtils::getAssetRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return root();
}

// The asset manager wins over assetRoot_ whenever there is one, so the result can change between
// calls. Call with mutex_ held.
std::string FileUtils::root() const {
    if (android::AssetManager* am = android::appAssetManager()) return withSlash(am->root());
    return assetRoot_;
}

// Must agree with root(), including the slash that withSlash adds. With a manager root of
// "/a/assets" (9 characters), the path "/a/assets/" matches: its size is 9 + 1, it ends in "/" and
// its first 9 characters are equal. An empty root gets no slash, so it matches only an empty path.
bool FileUtils::rootIs(const std::string& path) const {
    android::AssetManager* am = android::appAssetManager();
    if (!am) return path == assetRoot_;
    const std::string& r = am->root();
    if (r.empty() || r.back() == '/') return path == r;
    return path.size() == r.size() + 1 && path.back() == '/' && path.compare(0, r.size(), r) == 0;
}

void FileUtils::makeSearchEntry(const std::string& path, std::string* entry, bool* relative) {
    *relative = !isAbsolute(path);
    *entry = withSlash(path);
}

// Builds the list in lookup order, and a repeated folder keeps its first, higher place. With root
// "/a/", the entries "res/", "" and "/a/" give "/a/res/" and "/a/". Until search paths have been
// set or added, the root is the only one.
std::vector<std::string> FileUtils::searchPathsLocked() const {
    const std::string r = root();
    std::vector<std::string> out;
    auto add = [&out](const std::string& p) {
        for (auto& q : out)
            if (q == p) return;
        out.push_back(p);
    };
    for (auto& e : searchPaths_) add(e.relative ? r + e.path : e.path);
    if (!searchPathsSet_) add(r);
    return out;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    // Done before the lock below, because getProvider() takes mutex_ itself. The engine's own list
    // is updated as well, so it is current if the provider is later taken away.
    if (FileProvider* p = getProvider()) p->setSearchPaths(paths);
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
    searchPaths_.clear();
    bool hasRoot = false;
    for (auto& path : paths) {
        SearchEntry e;
        makeSearchEntry(path, &e.path, &e.relative);
        if (e.relative && e.path.empty()) hasRoot = true;
        searchPaths_.push_back(e);
    }
    // The root goes last when the caller did not list it, so packaged files are still found:
    // {"res"} becomes "res/" followed by "". An explicit "" keeps the place the caller gave it.
    if (!hasRoot) searchPaths_.push_back({"", true});
    searchPathsSet_ = true;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (FileProvider* p = getProvider()) p->addSearchPath(path, front);
    std::lock_guard<std::mutex> lock(mutex_);
    // The root was only implied until now. It is made a real entry first, or the added path would
    // replace it instead of joining it.
    if (!searchPathsSet_) {
        searchPaths_.push_back({"", true});
        searchPathsSet_ = true;
    }
    SearchEntry e;
    makeSearchEntry(path, &e.path, &e.relative);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), e);
    else
        searchPaths_.push_back(e);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPathsLocked();
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
}

void FileUtils::setProvider(FileProvider* provider) {
    std::lock_guard<std::mutex> lock(mutex_);
    provider_ = provider;
    cache_.clear();
}

FileProvider* FileUtils::getProvider() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return provider_;
}

// The provider is asked before the absolute test, so it sees absolute names too. Without one, an
// absolute name comes back unchecked, and callers that need the file to exist must test it, as
// isFileExist does.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return std::string();
    if (FileProvider* p = getProvider()) return p->fullPathForFilename(name);
    if (isAbsolute(name)) return name;
    std::lock_guard<std::mutex> lock(mutex_);
    // Every path is looked up here, many per frame: the root is compared in place.
    if (!rootIs(cacheRoot_)) {
        // Cached paths start with the old root, so none of them holds once setAssetRoot or a newly
        // arrived asset manager has changed it.
        cache_.clear();
        cacheRoot_ = root();
    }
    auto hit = cache_.find(name);
    if (hit != cache_.end()) return hit->second;
    // The first folder that has the file wins. Misses are not cached, so a file that appears later
    // is found by the next call.
    for (auto& sp : searchPathsLocked()) {
        std::string candidate = sp + name;
        if (isRegularFile(candidate)) {
            cache_[name] = candidate;
            return candidate;
        }
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty()) return false;
    if (FileProvider* p = getProvider()) return p->isFileExist(name);
    if (isAbsolute(name)) return isRegularFile(name);
    return !fullPathForFilename(name).empty();
}

long long FileUtils::getFileSize(const std::string& name) const {
    if (FileProvider* p = getProvider()) return p->getFileSize(name);
    const std::string full = fullPathForFilename(name);
    struct stat st;
    // The stat is needed even after a successful lookup, since absolute names are resolved without
    // a check. A folder also gives -1.
    if (full.empty() || ::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

bool FileUtils::getContents(const std::string& name, std::string* out) const {
    out->clear();
    if (name.empty()) return false;
    if (FileProvider* p = getProvider()) {
        const long long size = p->getFileSize(name);
        // Through a provider an empty file counts as missing, while the direct read below succeeds
        // with empty contents.
        if (size <= 0) return false;
        out->resize(static_cast<size_t>(size));
        long long got = p->readFile(name, reinterpret_cast<unsigned char*>(&(*out)[0]), size);
        if (got < size) {
            // Cuts off the unread tail, which resize filled with zeros: 60 of 100 bytes read
            // leaves 60, and a negative count leaves none.
            out->resize(static_cast<size_t>(got > 0 ? got : 0));
            android::logPrint(android::LOG_WARN, kTag, "short read of %s: %lld of %lld bytes", name.c_str(),
                              got, size);
            return false;
        }
        return true;
    }
    const std::string full = fullPathForFilename(name);
    if (full.empty()) return false;
    return readWholeFile(full, out);
}

// Drops partial contents, so the property list parsers never see a cut-off file. An empty result
// may also be an empty file; use getContents to tell the cases apart.
std::string FileUtils::getDataFromFile(const std::string& name) const {
    std::string data;
    if (!getContents(name, &data)) data.clear();
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const { return getDataFromFile(name); }

// Empty text, malformed XML and a top element other than <dict> all give an empty map, the same
// result as an empty dictionary.
ValueMap FileUtils::getValueMapFromData(const std::string& xml) {
    tinyxml2::XMLDocument doc;
    if (xml.empty() || doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return ValueMap();
    const tinyxml2::XMLElement* top = plistTop(doc);
    if (!top || std::string(top->Name()) != "dict") return ValueMap();
    return plistDict(top);
}

ValueVector FileUtils::getValueVectorFromData(const std::string& xml) {
    tinyxml2::XMLDocument doc;
    if (xml.empty() || doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return ValueVector();
    const tinyxml2::XMLElement* top = plistTop(doc);
    if (!top || std::string(top->Name()) != "array") return ValueVector();
    return plistArray(top);
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    return getValueMapFromData(getDataFromFile(name));
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    return getValueVectorFromData(getDataFromFile(name));
}

// Chosen on first use and then kept in writablePath_. If no temporary folder can be made the
// result is empty, and since empty also means "not chosen yet", the next call tries again. Call
// with mutex_ held.
std::string FileUtils::writablePathLocked() const {
    if (!writablePath_.empty()) return writablePath_;
    const char* env = std::getenv("GAMEBOX_WRITABLE");
    std::string path;
    if (env && *env) {
        path = withSlash(env);
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/gamebox-writable-XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer with a terminating
        // zero.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) {
            path = withSlash(buf.data());
            // This call also constructs the static string before atexit registers the handler.
            // Exit runs in reverse order, so the handler still finds the string alive.
            if (madeWritable().empty()) {
                madeWritable() = path;
                std::atexit(removeMadeWritable);
            }
        } else {
            android::logPrint(android::LOG_ERROR, kTag, "cannot make a writable folder from %s", tmpl.c_str());
        }
    }
    writablePath_ = path;
    return writablePath_;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePathLocked();
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty path stays empty, which makes the next getWritablePath() choose a folder afresh.
    writablePath_ = withSlash(path);
}

// Takes mutex_ through getWritablePath(), so it must not be called with the lock held. Absolute
// paths pass unchanged and may lie outside the writable folder.
std::string FileUtils::underWritable(const std::string& path) const {
    if (path.empty() || isAbsolute(path)) return path;
    return getWritablePath() + path;
}

// Replaces an existing file. Missing parent folders are not made, so the open fails unless
// createDirectory has run before.
bool FileUtils::writeDataToFile(const std::string& bytes, const std::string& path) const {
    if (path.empty()) return false;
    return writeFile(underWritable(path), bytes, "wb");
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeDataToFile(text, path);
}

bool FileUtils::appendStringToFile(const std::string& text, const std::string& path) const {
    if (path.empty()) return false;
    return writeFile(underWritable(path), text, "ab");
}

// Relative paths are looked for in the search paths, not in the writable folder, so a folder just
// made by createDirectory is seen only if a search path leads to it.
bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    if (isAbsolute(path)) return isDirectory(path);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& sp : searchPathsLocked())
        if (isDirectory(sp + path)) return true;
    return false;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    const std::string full = underWritable(path);
    std::error_code ec;
    std::filesystem::create_directories(full, ec);
    // create_directories returns false for a folder that already exists, so the result is taken
    // from the disk instead.
    return isDirectory(full);
}

bool FileUtils::removeDirectory(const std::string& path) const {
    if (path.empty() || path.back() != '/') {
        android::logPrint(android::LOG_WARN, kTag, "Fail to remove directory, path must terminate with '/': %s",
                          path.c_str());
        return false;
    }
    const std::string full = underWritable(path);
    if (!isDirectory(full)) return false;
    std::error_code ec;
    std::filesystem::remove_all(full, ec);
    return !ec && !isDirectory(full);
}

bool FileUtils::removeFile(const std::string& path) const {
    if (path.empty()) return false;
    // std::remove also deletes an empty folder on POSIX systems. A missing file gives false.
    return std::remove(underWritable(path).c_str()) == 0;
}

void FileUtils::setArchiveHooks(ArchiveHooks hooks) {
    std::lock_guard<std::mutex> lock(mutex_);
    archive_ = std::move(hooks);
}

bool FileUtils::addZpkFile(const std::string& name) {
    std::function<bool(const std::string&)> fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The hook is copied so that it runs without mutex_; it can then call back into this
        // object without a deadlock. The other archive forwarders do the same.
        fn = archive_.addZpkFile;
    }
    return fn ? fn(name) : false;
}

std::vector<std::string> FileUtils::getZpkPaths() const {
    std::function<std::vector<std::string>()> fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fn = archive_.getZpkPaths;
    }
    return fn ? fn() : std::vector<std::string>();
}

void FileUtils::setZpkPaths(const std::vector<std::string>& paths) {
    std::function<void(const std::vector<std::string>&)> fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fn = archive_.setZpkPaths;
    }
    if (fn) fn(paths);
}

// Only string members at the top level of the object are expanded; the same names deeper down stay
// as they are.
std::string FileUtils::expandPrjid(const std::string& manifestJson, const std::string& prjid) {
    rapidjson::Document doc;
    doc.Parse(manifestJson.c_str(), manifestJson.size());
    if (doc.HasParseError() || !doc.IsObject()) return manifestJson;
    bool changed = false;
    for (const char* key : {"remoteManifestUrl", "remoteVersionUrl", "packageUrl"}) {
        auto it = doc.FindMember(key);
        if (it == doc.MemberEnd() || !it->value.IsString()) continue;
        std::string v(it->value.GetString(), it->value.GetStringLength());
        const std::string marker = "#prjid#";
        bool hit = false;
        // The search goes on behind the inserted text, so a prjid that itself contains the marker
        // cannot loop forever. With prjid "42", "x/#prjid#/y" has its marker at 2, becomes
        // "x/42/y", and the search resumes at 4.
        for (size_t at = v.find(marker); at != std::string::npos; at = v.find(marker, at + prjid.size())) {
            v.replace(at, marker.size(), prjid);
            hit = true;
        }
        if (hit) {
            // Passing the allocator makes the document copy the text, which it needs because v is
            // gone after this pass.
            it->value.SetString(v.c_str(), static_cast<rapidjson::SizeType>(v.size()), doc.GetAllocator());
            changed = true;
        }
    }
    // With nothing replaced, the input goes back byte for byte; writing it out again would lose
    // its spacing.
    if (!changed) return manifestJson;
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return std::string(out.GetString(), out.GetSize());
}

std::string FileUtils::expandPrjid(const std::string& manifestJson) const {
    std::function<std::string()> projectId;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        projectId = archive_.projectId;
    }
    return projectId ? expandPrjid(manifestJson, projectId()) : manifestJson;
}

int FileUtils::mountManifestArchives(const std::string& manifestJson, const std::string& storagePath) {
    std::function<int(const std::string&, const std::string&)> mount;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mount = archive_.mountManifestArchives;
    }
    // Without the hook nothing is mounted and the count is 0, which a caller cannot tell from a
    // hook that mounted none; only the log shows it.
    if (!mount) {
        android::logPrint(android::LOG_WARN, kTag, "no archive layer: downloaded archives not mounted");
        return 0;
    }
    return mount(manifestJson, storagePath);
}

}  // namespace engine
