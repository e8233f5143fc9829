/*
 * Keeps settings as text in a map in memory and stores them as one binary file. getInstance builds
 * the single object and reads the file; if that read fails, the next getter or flush tries again
 * before it uses the map. Typed setters turn their value into text and end in setStringForKey, and
 * typed getters interpret the text that findLocked copies out. flush encodes the whole map for the
 * save writer, so a setter alone changes nothing on disk. mutex_ guards the map and the load
 * flags, slotMutex the single object's pointer.
 */
#include "platform/engine/Settings.h"

#include <algorithm>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/android/log.h"
#include "platform/android/saves.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Value.h"
#include "platform/numbers.h"

namespace engine {
namespace {

const char kMagic[4] = {'G', 'B', 'K', 'V'};
const unsigned char kVersion = 1;
const char* kTag = "Settings";

Settings*& slot() {
    static Settings* s = nullptr;
    return s;
}
std::mutex& slotMutex() {
    static std::mutex m;
    return m;
}

// Lowest byte first, whatever the device's byte order: 300 goes out as 2C 01 00 00. Bits above the
// 32nd are dropped.
void putU32(std::string* out, size_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool getU32(const std::string& in, size_t* pos, size_t* v) {
    if (in.size() - *pos < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<size_t>(static_cast<unsigned char>(in[*pos + i])) << (8 * i);
    *pos += 4;
    return true;
}

bool getBytes(const std::string& in, size_t* pos, std::string* out) {
    size_t n;
    // The length comes from the file and may be anything, so it is compared with what is left;
    // adding it to pos could overflow.
    if (!getU32(in, pos, &n) || in.size() - *pos < n) return false;
    out->assign(in, *pos, n);
    *pos += n;
    return true;
}

}  // namespace

Settings* Settings::getInstance() {
    std::lock_guard<std::mutex> lock(slotMutex());
    if (!slot()) {
        slot() = new Settings();
        std::lock_guard<std::mutex> inner(slot()->mutex_);
        // A save of this process still on its way is part of the file.
        android::saves::settle();
        // A temporary left by a process killed mid-write is no save: the file it was to replace is.
        ::unlink((slot()->filePath() + ".tmp").c_str());
        slot()->loadLocked();
    }
    return slot();
}

// Does not flush: values set since the last flush are gone, and pointers from getInstance are no
// longer valid.
void Settings::destroyInstance() {
    std::lock_guard<std::mutex> lock(slotMutex());
    delete slot();
    slot() = nullptr;
}

std::string Settings::filePath() const { return FileUtils::getInstance()->getWritablePath() + kFileName; }

// A header of 9 bytes (magic, version, entry count), then each key and value behind its length. A
// map with just "a" = "1" gives 9 + 4 + 1 + 4 + 1 = 19 bytes.
std::string Settings::encode(const std::map<std::string, std::string>& entries) {
    std::string out(kMagic, 4);
    out.push_back(static_cast<char>(kVersion));
    putU32(&out, entries.size());
    for (auto& e : entries) {
        putU32(&out, e.first.size());
        out += e.first;
        putU32(&out, e.second.size());
        out += e.second;
    }
    return out;
}

bool Settings::decode(const std::string& bytes, std::map<std::string, std::string>* out) {
    out->clear();
    if (bytes.size() < 9 || bytes.compare(0, 4, kMagic, 4) != 0 || static_cast<unsigned char>(bytes[4]) != kVersion)
        return false;
    size_t pos = 5, count = 0;
    getU32(bytes, &pos, &count);
    // A count that is too large ends at the first entry that does not fit, and nothing is reserved
    // from it beforehand.
    for (size_t i = 0; i < count; ++i) {
        std::string key, value;
        if (!getBytes(bytes, &pos, &key) || !getBytes(bytes, &pos, &value)) return false;
        (*out)[key] = value;
    }
    return pos == bytes.size();
}

void Settings::loadLocked() const {
    const std::string path = filePath();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    bool read = f != nullptr;
    const int openError = errno;
    if (f) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        // fread gives 0 both at the end and on an error. A partly read file must count as unread,
        // or flush would replace it with the part that was read.
        read = !std::ferror(f);
        std::fclose(f);
    }
    if (!f && openError == ENOENT) {   // nothing saved yet
        loaded_ = true;
        return;
    }
    if (!read) {
        if (!unreadableLogged_)
            android::logPrint(android::LOG_ERROR, kTag, "cannot read settings file %s: kept, not written over",
                              path.c_str());
        unreadableLogged_ = true;
        return;
    }
    std::map<std::string, std::string> fromFile;
    if (!decode(bytes, &fromFile))
        android::logPrint(android::LOG_WARN, kTag, "damaged settings file %s: kept %zu entries", path.c_str(),
                          fromFile.size());
    if (!loaded_) {
        // Values set while the file could not be read win over the file's.
        for (auto& e : entries_) fromFile[e.first] = std::move(e.second);
    }
    entries_.swap(fromFile);
    loaded_ = true;
    unreadableLogged_ = false;
}

void Settings::reloadFromDisk() {
    std::lock_guard<std::mutex> lock(mutex_);
    android::saves::settle();   // what is on its way to the disk is part of it
    // loadLocked lays entries_ over the file while loaded_ is false, so values from an earlier
    // load must go first. With the file still unread, entries_ holds just values set meanwhile,
    // and they stay.
    if (loaded_) entries_.clear();
    loaded_ = false;
    loadLocked();
}

bool Settings::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The file's entries must be in the map first, since encode writes the map alone and the rest
    // would be lost.
    if (!loaded_) loadLocked();
    const std::string path = filePath();
    if (!loaded_) return false;   // unread (logged once): the file on disk stays as it is
    // Off this thread: the writer puts it beside the file and renames it over, so a kill
    // mid-write keeps the old file whole; a failed write is logged there and tried again.
    android::saves::write(path, encode(entries_));
    return true;
}

// Call with mutex_ held. On a miss value is left alone and the getters return their default.
bool Settings::findLocked(const std::string& key, std::string* value) const {
    if (!loaded_) loadLocked();
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    *value = it->second;
    return true;
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    if (!findLocked(key, &v)) return defaultValue;
    return v == "true" || v == "1";
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    if (!findLocked(key, &v)) return defaultValue;
    // atoi stops at the first character that is no digit: "12.7" gives 12, and "true" gives 0
    // rather than defaultValue.
    return std::atoi(v.c_str());
}

float Settings::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    if (!findLocked(key, &v)) return defaultValue;
    return static_cast<float>(platform::parseDouble(v.c_str()));
}

double Settings::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    if (!findLocked(key, &v)) return defaultValue;
    return platform::parseDouble(v.c_str());
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v;
    if (!findLocked(key, &v)) return defaultValue;
    return v;
}

// The typed setters take no lock themselves: setStringForKey does, and one thread must not lock a
// std::mutex twice.
void Settings::setBoolForKey(const std::string& key, bool value) { setStringForKey(key, value ? "true" : "false"); }
void Settings::setIntegerForKey(const std::string& key, int value) { setStringForKey(key, std::to_string(value)); }
void Settings::setFloatForKey(const std::string& key, float value) {
    setStringForKey(key, shortestNumberText(value, true));
}
void Settings::setDoubleForKey(const std::string& key, double value) {
    setStringForKey(key, shortestNumberText(value, false));
}

void Settings::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[key] = value;
}

void Settings::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(key);
}

}  // namespace engine
