// The kit's own persistent key-value store: a tree of text values in memory, written on request
// to "ZeltoPrefs.xml" in the writable folder. Key K lives at "root.K" ("." nests elements).
// One instance, safe to use from any thread. Values change in memory until flush().
#pragma once
#include <mutex>
#include <string>

#include <boost/property_tree/ptree.hpp>

namespace zelto {

class Preferences {
public:
    static Preferences* getInstance();

    // Loads the file. A file that cannot be read is set aside as "ZeltoPrefs.xml.bad" (never
    // deleted) and the store starts empty.
    void init();
    std::string getPathKey(const std::string& key);

    // The value as T; def when absent, when the text does not convert, or on any error.
    template <typename T>
    T getValue(const std::string& key, T def);
    std::string getValue(const std::string& key, const char* def) { return getValue<std::string>(key, def); }

    // Puts the value's text at the key's path. False when the tree fails, or when the key would
    // not make a readable element name (empty parts, white space, markup characters).
    template <typename T>
    bool setValue(const std::string& key, T value);
    bool setValue(const std::string& key, const char* value) { return setValue<std::string>(key, value); }

    // Writes the whole tree beside the file and renames it over, so the previous file stays
    // intact until a complete new one replaces it. False (and a log line) when that failed.
    bool flush();

    const std::string& getFilePath() const { return filePath_; }

private:
    Preferences() = default;

    std::recursive_mutex mutex_;
    std::string filePath_;
    boost::property_tree::ptree tree_;
};

}  // namespace zelto
