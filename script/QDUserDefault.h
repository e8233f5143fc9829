// The game box's settings store: a map of texts kept in memory and written on request as one
// compact JSON object, scrambled byte by byte, into a single entry of the engine's key-value
// settings. From top to bottom: QDUserDefault (the map), UserEncryptDefault (scrambled values one
// key at a time), XORCrypto (the scrambler) and zelto::UserDefault (the adapter to the engine).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zelto {

// Stateless: every call goes straight to engine::Settings.
class UserDefault {
public:
    static UserDefault* getInstance();
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);
    void setStringForKey(const std::string& key, const std::string& value);
    void flush();
};

}  // namespace zelto

class XORCrypto {
public:
    static XORCrypto* instance();
    static char encodeChar(char c, int32_t key) { return static_cast<char>(c ^ static_cast<char>(key & 0xFF)); }
    static char decodeChar(char c, int32_t key) { return encodeChar(c, key); }
    // In place over the zero-terminated text; returns its length.
    int encode(char* text, const int32_t* key, int keyLength);
    int decode(char* text, const int32_t* key, int keyLength);
    // The file form: a new buffer (the caller frees it with delete[]) of the file's bytes,
    // scrambled; null when the file cannot be read or a parameter is null.
    char* encode(const char* path, long* length, const int32_t* key, int keyLength);
    char* decode(const char* path, long* length, const int32_t* key, int keyLength);
};

class UserEncryptDefault {
public:
    // Only the low byte of each entry counts. Each low byte is 0 or lies in 1..31, bytes that
    // compact JSON text never holds, so a scrambled settings text never contains a zero byte.
    static const int32_t myXorKey[8];

    static UserEncryptDefault* shareUserEncryptDefault();
    static void releaseSelf();

    void setStringForKey(const std::string& key, const std::string& value);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);

    std::string getStringForKey(const std::string& key, const std::string& defaultValue);
    bool getBoolForKey(const std::string& key, bool defaultValue);
    int getIntegerForKey(const std::string& key, int defaultValue);
    float getFloatForKey(const std::string& key, float defaultValue);
    double getDoubleForKey(const std::string& key, double defaultValue);

    void xorEncodeSave(const std::string& key, const std::string& text);
    std::string xorDecodeLoad(const std::string& key);
};

// Every operation, the instance's creation included, runs under one store-wide lock: the splash
// scene's worker stores server data while the main thread uses the map.
class QDUserDefault {
public:
    static QDUserDefault* getInstance();

    void setStringForKey(const std::string& key, const std::string& value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setIntegerForKey(const std::string& key, int value);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setDoubleForKey(const std::string& key, double value);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);

    bool init();
    void save();
    bool setFileName(const std::string& name);
    std::string getFileName();

    // The compact JSON form of a map, and its reading (false on a parse error or a non-object).
    static std::string toJson(const std::unordered_map<std::string, std::string>& entries);
    static bool fromJson(const std::string& text, std::unordered_map<std::string, std::string>* entries);

private:
    QDUserDefault() = default;
    bool initLocked();

    static QDUserDefault* m_instance;
    std::unordered_map<std::string, std::string> entries_;
    std::string storageKey_ = "defaultEncryptData";
};
