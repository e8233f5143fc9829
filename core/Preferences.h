// The kit's own persistent key-value store: a tree of text values in memory, written on request
// to "ZeltoPrefs.xml" in the writable folder. Key K lives at "root.K" ("." nests elements).
// One instance, safe to use from any thread. Values change in memory until flush().
#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/ptree.hpp>

namespace zelto {

class Preferences {
public:
    static Preferences* getInstance();

    // Loads the file. A file whose bytes do not parse is set aside as "ZeltoPrefs.xml.bad" (never
    // deleted) and the store starts empty. A file that exists but cannot be opened or read now
    // (out of descriptors, an I/O error) is kept: every later call tries it again, values set
    // meanwhile are laid over it once it reads, and no flush writes before then.
    void init();
    std::string getPathKey(const std::string& key);

    // The value as T; def when absent, when the text does not convert, or on any error.
    template <typename T>
    T getValue(const std::string& key, T def);
    std::string getValue(const std::string& key, const char* def) { return getValue<std::string>(key, def); }

    // Puts the value's text at the key's path. False (and a log line) when the tree fails, when
    // the key would not make a readable element name (empty parts, white space, markup characters,
    // invalid UTF-8), or when the value is not text an XML file can hold (a NUL or another control
    // byte XML 1.0 forbids, invalid UTF-8): storing it would make the whole file unreadable.
    template <typename T>
    bool setValue(const std::string& key, T value);
    bool setValue(const std::string& key, const char* value) { return setValue<std::string>(key, value); }

    // Hands the whole tree to the save writer (platform/android/saves.h), which writes it beside
    // the file and renames it over off this thread, so the previous file stays intact until a
    // complete new one replaces it; a failed write is logged there and tried again. False (and a
    // log line) when the tree cannot be put in text, or while the file on disk could not be read
    // yet.
    // Inside a Batch on this thread, only notes that a write is due (false while the file could
    // not be read yet, as the write would be).
    bool flush();

    // Holds this thread's flushes back until the outermost batch ends, which writes the file once
    // when any was asked for: start-up's modules each flush what they set, and one write serves
    // them all. Flushes on other threads are not held (each writes the whole tree anyway).
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    const std::string& getFilePath() const { return filePath_; }

private:
    Preferences() = default;
    enum class FileState { Read, Missing, Unreadable, Malformed };
    FileState readFile(boost::property_tree::ptree& into) const;
    void setAside();
    bool ensureLoaded();
    bool write();

    std::recursive_mutex mutex_;
    std::string filePath_;
    boost::property_tree::ptree tree_;
    // False while the file exists but could not be read; the values set meanwhile, in order.
    bool loaded_ = true;
    std::vector<std::pair<std::string, std::string>> pending_;
};

}  // namespace zelto
