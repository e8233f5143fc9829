#include "core/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <locale>
#include <sstream>

#include <boost/property_tree/xml_parser.hpp>

#include "core/FileUtils.h"
#include "core/Log.h"

namespace zelto {
namespace {

namespace pt = boost::property_tree;

const char* kFileName = "ZeltoPrefs.xml";

pt::ptree::path_type treePath(const std::string& path) { return pt::ptree::path_type(path, '.'); }

template <typename T>
pt::stream_translator<char, std::char_traits<char>, std::allocator<char>, T> translator() {
    return pt::stream_translator<char, std::char_traits<char>, std::allocator<char>, T>(std::locale::classic());
}

template <typename T>
boost::optional<T> convert(const pt::ptree& node) {
    return node.get_value_optional<T>(translator<T>());
}
template <>
boost::optional<std::string> convert<std::string>(const pt::ptree& node) {
    return node.data();
}

template <typename T>
std::string toText(const T& value) {
    return *translator<T>().put_value(value);
}
template <>
std::string toText<std::string>(const std::string& value) {
    return value;
}

// A key part must come back as the same element name after a write and a read; anything else
// would make the whole file unreadable at the next start.
bool validKey(const std::string& key) {
    if (key.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = key.find('.', start);
        const size_t end = dot == std::string::npos ? key.size() : dot;
        if (end == start) return false;
        for (size_t i = start; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(key[i]);
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                            c == '-' || c == ':' || c >= 0x80;
            if (!ok) return false;
        }
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Preferences* Preferences::getInstance() {
    static Preferences* instance = [] {
        auto* created = new Preferences();
        created->init();
        return created;
    }();
    return instance;
}

void Preferences::init() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;
    tree_.clear();
    try {
        pt::read_xml(filePath_, tree_);
        return;
    } catch (...) {
        tree_.clear();
    }
    struct stat st {};
    if (::stat(filePath_.c_str(), &st) != 0) return;   // first start: nothing to keep
    // Unreadable or malformed: keep it aside for whoever can still recover it.
    const std::string aside = filePath_ + ".bad";
    if (FileUtils::getInstance()->renameFile(filePath_, aside))
        log("preferences file unreadable, kept as %s", aside.c_str());
}

std::string Preferences::getPathKey(const std::string& key) { return "root." + key; }

template <typename T>
T Preferences::getValue(const std::string& key, T def) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    try {
        auto node = tree_.get_child_optional(treePath(getPathKey(key)));
        if (!node) return def;
        boost::optional<T> value = convert<T>(*node);
        return value ? *value : def;
    } catch (...) {
        return def;
    }
}

template <typename T>
bool Preferences::setValue(const std::string& key, T value) {
    if (!validKey(key)) {
        log("preference key refused: \"%s\"", key.c_str());
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    try {
        tree_.put(treePath(getPathKey(key)), toText<T>(value));
        return true;
    } catch (...) {
        return false;
    }
}

bool Preferences::flush() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string bytes;
    try {
        std::ostringstream out;
        pt::write_xml(out, tree_, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
        if (!out) return false;
        bytes = out.str();
    } catch (...) {
        log("preferences could not be written");
        return false;
    }
    // A new file beside the old one, renamed over it once complete and on disk.
    const std::string temp = filePath_ + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("preferences could not be written: cannot create %s (errno %d)", temp.c_str(), errno);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), filePath_.c_str()) == 0;
    if (!ok) {
        log("preferences could not be written to %s (errno %d)", filePath_.c_str(), errno);
        ::unlink(temp.c_str());
    }
    return ok;
}

template bool Preferences::getValue<bool>(const std::string&, bool);
template int Preferences::getValue<int>(const std::string&, int);
template unsigned int Preferences::getValue<unsigned int>(const std::string&, unsigned int);
template long Preferences::getValue<long>(const std::string&, long);
template long long Preferences::getValue<long long>(const std::string&, long long);
template std::string Preferences::getValue<std::string>(const std::string&, std::string);

template bool Preferences::setValue<bool>(const std::string&, bool);
template bool Preferences::setValue<int>(const std::string&, int);
template bool Preferences::setValue<unsigned int>(const std::string&, unsigned int);
template bool Preferences::setValue<long>(const std::string&, long);
template bool Preferences::setValue<long long>(const std::string&, long long);
template bool Preferences::setValue<std::string>(const std::string&, std::string);

}  // namespace zelto
