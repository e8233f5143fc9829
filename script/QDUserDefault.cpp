/*
 * Keeps text settings in memory and stores them, XOR-scrambled, through the engine's settings. On
 * the way out, QDUserDefault::save turns the whole map into JSON, UserEncryptDefault scrambles
 * that text and the zelto::UserDefault adapter writes and flushes it. On the way in, initLocked
 * takes the same path backwards, when the instance is first asked for, on init and on setFileName.
 * Setters on QDUserDefault change memory only, so nothing is kept until save is called, whereas
 * setters on UserEncryptDefault write through at once. The map has its own lock, taken before the
 * one that guards the UserEncryptDefault pointer.
 */
#include "script/QDUserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/engine/Settings.h"
#include "platform/numbers.h"

namespace zelto {

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    return engine::Settings::getInstance()->getStringForKey(key, defaultValue);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    engine::Settings::getInstance()->setStringForKey(key, value);
}

void UserDefault::flush() { engine::Settings::getInstance()->flush(); }

}  // namespace zelto

// ---- XORCrypto ----

XORCrypto* XORCrypto::instance() {
    static XORCrypto one;
    return &one;
}

// The length is measured once, before the loop: a character equal to its key byte turns into zero,
// and a later strlen would stop there. The key repeats over the text, so with 8 entries character
// 8 uses entry 0 again. With the key below, "1" (0x31) becomes 0x31 ^ 0x07 = 0x36, "6".
int XORCrypto::encode(char* text, const int32_t* key, int keyLength) {
    if (!text || !key || keyLength < 1) return 0;
    const int n = static_cast<int>(std::strlen(text));
    for (int i = 0; i < n; ++i) text[i] = encodeChar(text[i], key[i % keyLength]);
    return n;
}

// XOR with the same key byte undoes itself, so decoding is a second encoding. The text must still
// be zero-terminated, since the length is found with strlen.
int XORCrypto::decode(char* text, const int32_t* key, int keyLength) { return encode(text, key, keyLength); }

namespace {

// Shared by the file forms of encode and decode. Once both pointers are known to be set, *length
// is zeroed, so each later failure leaves 0 there.
char* xorFile(const char* path, long* length, const int32_t* key, int keyLength) {
    if (!path || !length) {
        std::printf("Invalid parameters.\n");
        return nullptr;
    }
    *length = 0;
    if (!key || keyLength < 1) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    std::vector<char> bytes;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    // An empty file still gets a one-byte buffer, so the caller sees a non-null result with length
    // 0 and can tell it from a file that could not be opened.
    char* out = new char[bytes.empty() ? 1 : bytes.size()];
    for (uint32_t i = 0; i < bytes.size(); ++i) out[i] = XORCrypto::encodeChar(bytes[i], key[i % static_cast<uint32_t>(keyLength)]);
    *length = static_cast<long>(bytes.size());
    return out;
}

}  // namespace

char* XORCrypto::encode(const char* path, long* length, const int32_t* key, int keyLength) {
    return xorFile(path, length, key, keyLength);
}

char* XORCrypto::decode(const char* path, long* length, const int32_t* key, int keyLength) {
    return xorFile(path, length, key, keyLength);
}

// ---- UserEncryptDefault ----

const int32_t UserEncryptDefault::myXorKey[8] = {0x5A3C1F07, 0x00000013, 0x7E2B0A1D, 0x00000009,
                                                 0x3301401E, 0x00C6E20B, 0x00000011, 0x1F5D8819};

namespace {

// Never destroyed: the splash scene's detached worker may still save while the process exits.
std::mutex& encryptMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
// Guarded by encryptMutex. The lock covers making and deleting the object, not the calls made
// through the returned pointer.
UserEncryptDefault* g_encrypt = nullptr;

// 512 bytes hold the longest "%f" text of a double: sign, 309 digits, point and 6 decimals make
// 317 characters. Six decimals are kept, so 0.1234567 is stored as 0.123457.
std::string format(const char* fmt, double v) {
    char text[512];
    platform::formatC(text, sizeof text, fmt, v);
    return text;
}

}  // namespace

UserEncryptDefault* UserEncryptDefault::shareUserEncryptDefault() {
    std::lock_guard<std::mutex> lock(encryptMutex());
    if (!g_encrypt) g_encrypt = new UserEncryptDefault;
    return g_encrypt;
}

// A pointer obtained earlier must not be used after this. The object has no data of its own, so
// the next shareUserEncryptDefault makes an equal one and the stored values stay as they are.
void UserEncryptDefault::releaseSelf() {
    std::lock_guard<std::mutex> lock(encryptMutex());
    delete g_encrypt;
    g_encrypt = nullptr;
}

void UserEncryptDefault::xorEncodeSave(const std::string& key, const std::string& text) {
    // The platform store takes the value as a zero-terminated text: cut where the text is cut.
    std::string copy(text.c_str());
    XORCrypto::instance()->encode(&copy[0], myXorKey, 8);
    zelto::UserDefault::getInstance()->setStringForKey(key, copy);
    // Flushed on each save, so storing many values one by one costs a flush apiece.
    zelto::UserDefault::getInstance()->flush();
}

// A missing key and a stored empty text both come back as "", which is why the getters below test
// for empty and cannot tell the two apart.
std::string UserEncryptDefault::xorDecodeLoad(const std::string& key) {
    std::string text = zelto::UserDefault::getInstance()->getStringForKey(key, "");
    text = std::string(text.c_str());
    if (text.empty()) return text;
    XORCrypto::instance()->decode(&text[0], myXorKey, 8);
    return text;
}

void UserEncryptDefault::setStringForKey(const std::string& key, const std::string& value) { xorEncodeSave(key, value); }
void UserEncryptDefault::setBoolForKey(const std::string& key, bool value) { xorEncodeSave(key, value ? "1" : "0"); }
void UserEncryptDefault::setIntegerForKey(const std::string& key, int value) { xorEncodeSave(key, std::to_string(value)); }
void UserEncryptDefault::setFloatForKey(const std::string& key, float value) { xorEncodeSave(key, format("%f", value)); }
void UserEncryptDefault::setDoubleForKey(const std::string& key, double value) { xorEncodeSave(key, format("%f", value)); }

std::string UserEncryptDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::string text = xorDecodeLoad(key);
    return text.empty() ? defaultValue : text;
}

bool UserEncryptDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const std::string text = xorDecodeLoad(key);
    if (text.empty()) return false;
    int n = 0;
    // Text that does not begin with an integer gives the default; of the integers just 1 is true,
    // so "2" reads as false.
    if (std::sscanf(text.c_str(), "%d", &n) != 1) return defaultValue;
    return n == 1;
}

int UserEncryptDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const std::string text = xorDecodeLoad(key);
    if (text.empty()) return defaultValue;
    int n = 0;
    // n keeps its 0 when no integer can be read: the default stands for an empty entry, not for a
    // malformed one.
    std::sscanf(text.c_str(), "%d", &n);
    return n;
}

float UserEncryptDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const std::string text = xorDecodeLoad(key);
    if (text.empty()) return defaultValue;
    float f = 0;
    f = platform::parseFloat(text.c_str());
    return f;
}

double UserEncryptDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const std::string text = xorDecodeLoad(key);
    if (text.empty()) return defaultValue;
    // Whole numbers above 2^24 may be rounded: 16777217 comes back as 16777216.
    float f = 0;   // read at single precision, as stored doubles always were
    f = platform::parseFloat(text.c_str());
    return f;
}

// ---- QDUserDefault ----

QDUserDefault* QDUserDefault::m_instance = nullptr;

namespace {

// Taken before encryptMutex wherever both are needed, as in save and initLocked.
// UserEncryptDefault never calls back into QDUserDefault, so the order cannot reverse.
std::recursive_mutex& storeMutex() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

}  // namespace

QDUserDefault* QDUserDefault::getInstance() {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    if (!m_instance) {
        m_instance = new QDUserDefault;
        // The result is not looked at: if the stored text cannot be parsed, the store starts out
        // empty.
        m_instance->initLocked();
    }
    return m_instance;
}

void QDUserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    entries_[key] = value;
}

std::string QDUserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    auto it = entries_.find(key);
    return it == entries_.end() ? defaultValue : it->second;
}

void QDUserDefault::setBoolForKey(const std::string& key, bool value) { setStringForKey(key, value ? "true" : "false"); }

bool QDUserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const std::string& v = it->second;
    // Everything but the empty text, "0" and "false" is true, so "0.0" and "False" count as true.
    return !(v.empty() || v == "0" || v == "false");
}

void QDUserDefault::setIntegerForKey(const std::string& key, int value) { setStringForKey(key, std::to_string(value)); }

int QDUserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    auto it = entries_.find(key);
    // The default serves a missing key only; text that is no number, such as the "true" written by
    // setBoolForKey, reads as 0.
    return it == entries_.end() ? defaultValue : std::atoi(it->second.c_str());
}

void QDUserDefault::setDoubleForKey(const std::string& key, double value) { setStringForKey(key, format("%f", value)); }

double QDUserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    auto it = entries_.find(key);
    return it == entries_.end() ? defaultValue : platform::parseDouble(it->second.c_str());
}

// The writer escapes control characters, which keeps bytes 1 to 31 out of the text, as the
// scrambling key requires. Members follow the map's unspecified order, so equal maps may give
// different texts.
std::string QDUserDefault::toJson(const std::unordered_map<std::string, std::string>& entries) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& e : entries) {
        writer.Key(e.first.c_str(), static_cast<rapidjson::SizeType>(e.first.size()));
        writer.String(e.second.c_str(), static_cast<rapidjson::SizeType>(e.second.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool QDUserDefault::fromJson(const std::string& text, std::unordered_map<std::string, std::string>* entries) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    // Returns before the clear, so a failed reading leaves the caller's map untouched.
    if (doc.HasParseError() || !doc.IsObject()) return false;
    entries->clear();
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        // Members that are not strings are dropped without an error: {"a":"1","b":2} yields just
        // a.
        if (!it->value.IsString()) continue;
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        // The first member of a name wins.
        entries->emplace(name, std::string(it->value.GetString(), it->value.GetStringLength()));
    }
    return true;
}

// The caller holds storeMutex. An empty or missing entry counts as success and leaves entries_ as
// it was; a text that parses replaces the whole map, unsaved changes included.
bool QDUserDefault::initLocked() {
    const std::string text = UserEncryptDefault::shareUserEncryptDefault()->getStringForKey(storageKey_, "");
    if (text.empty()) return true;
    std::unordered_map<std::string, std::string> loaded;
    if (!fromJson(text, &loaded)) return false;
    entries_.swap(loaded);
    return true;
}

bool QDUserDefault::init() {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    return initLocked();
}

// The map is turned into text and written under the one lock, so a setter on another thread cannot
// slip in between.
void QDUserDefault::save() {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    UserEncryptDefault::shareUserEncryptDefault()->setStringForKey(storageKey_, toJson(entries_));
}

// The map is not saved under the old name first. The new name stays set even when loading fails,
// and if nothing is stored under it the present entries remain and the next save writes them
// there.
bool QDUserDefault::setFileName(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    storageKey_ = name;
    return initLocked();
}

std::string QDUserDefault::getFileName() {
    std::lock_guard<std::recursive_mutex> lock(storeMutex());
    return storageKey_;
}
