// The engine's persistent key-value settings. Setters change memory; flush() hands every entry to
// the save writer for "engine-settings.kv" in the writable path, in a length-prefixed format that
// keeps any bytes (docs/engine-resources.md, "Settings"). Thread-safe.
#pragma once
#include <map>
#include <mutex>
#include <string>

namespace engine {

class Settings {
public:
    static constexpr const char* kFileName = "engine-settings.kv";

    // Loads the file on first use.
    static Settings* getInstance();
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Hands every entry to the save writer (platform/android/saves.h), which replaces the file
    // whole off this thread; false while the file on disk could not be read yet (it is not
    // written over). A failed write is logged by the writer and tried again.
    bool flush();
    // Forgets memory and reads the file again (what a new process would see, once the saves on
    // their way have landed).
    void reloadFromDisk();

    std::string filePath() const;

    // The file format on its own, for tools and tests: encode gives the bytes flush writes;
    // decode gives false for a damaged file (out then holds the entries read before the damage).
    static std::string encode(const std::map<std::string, std::string>& entries);
    static bool decode(const std::string& bytes, std::map<std::string, std::string>* out);

private:
    Settings() = default;
    // Reads the file into entries_. Only a missing file means nothing saved; a file that cannot
    // be read leaves loaded_ false (logged once), and the next read or flush tries again, so that
    // a flush never replaces a save it could not read. Values set meanwhile stay over the file's.
    void loadLocked() const;
    bool findLocked(const std::string& key, std::string* value) const;

    mutable std::mutex mutex_;
    mutable std::map<std::string, std::string> entries_;
    mutable bool loaded_ = false;
    mutable bool unreadableLogged_ = false;
};

}  // namespace engine
