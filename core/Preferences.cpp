#include "core/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <locale>
#include <sstream>

#include <boost/property_tree/xml_parser.hpp>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "platform/android/saves.h"

namespace zelto {
namespace {

namespace pt = boost::property_tree;

const char* kFileName = "ZeltoPrefs.xml";

// This thread's open batches, and whether a flush was asked for inside them.
thread_local int t_batchDepth = 0;
thread_local bool t_flushDue = false;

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

// The length of the UTF-8 sequence at text[i] when it encodes a character that XML 1.0 allows
// (U+0009, U+000A, U+000D, U+0020-U+D7FF, U+E000-U+FFFD, U+10000-U+10FFFF); 0 when not.
size_t xmlCharAt(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
    size_t length;
    std::uint32_t cp, least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return length;
}

// Text that an XML file can hold and give back byte for byte.
bool xmlText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = xmlCharAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A key part must come back as the same element name after a write and a read; anything else
// would make the whole file unreadable at the next start.
bool validKey(const std::string& key) {
    if (!xmlText(key)) return false;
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

}  // namespace

Preferences* Preferences::getInstance() {
    static Preferences* instance = [] {
        auto* created = new Preferences();
        created->init();
        return created;
    }();
    return instance;
}

Preferences::FileState Preferences::readFile(pt::ptree& into) const {
    const int fd = ::open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    std::string bytes;
    char buffer[16384];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return FileState::Unreadable;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    try {
        std::istringstream in(bytes);
        pt::ptree tree;
        pt::read_xml(in, tree);
        into.swap(tree);
        return FileState::Read;
    } catch (...) {
        return FileState::Malformed;
    }
}

// Bytes that do not parse: kept aside for whoever can still recover them.
void Preferences::setAside() {
    const std::string aside = filePath_ + ".bad";
    if (FileUtils::getInstance()->renameFile(filePath_, aside))
        log("preferences file unreadable, kept as %s", aside.c_str());
}

void Preferences::init() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;
    // A save of this process still on its way is part of the file.
    android::saves::settle();
    // A temporary left by a process killed mid-write is no save: the file it was to replace is.
    ::unlink((filePath_ + ".tmp").c_str());
    tree_.clear();
    pending_.clear();
    loaded_ = true;
    switch (readFile(tree_)) {
        case FileState::Read:
        case FileState::Missing:   // first start: nothing to keep
            return;
        case FileState::Malformed:
            setAside();
            return;
        case FileState::Unreadable:
            // Still the only copy of every value: never set aside, never written over before read.
            log("preferences file %s could not be read (errno %d); kept, tried again at the next use",
                filePath_.c_str(), errno);
            loaded_ = false;
            return;
    }
}

// Tries an unreadable file again; once it reads, the values set meanwhile are laid over it.
bool Preferences::ensureLoaded() {
    if (loaded_) return true;
    pt::ptree fromFile;
    switch (readFile(fromFile)) {
        case FileState::Unreadable:
            return false;
        case FileState::Read:
            for (const auto& set : pending_) fromFile.put(treePath(set.first), set.second);
            tree_.swap(fromFile);
            break;
        case FileState::Malformed:
            setAside();
            break;
        case FileState::Missing:
            break;
    }
    pending_.clear();
    loaded_ = true;
    return true;
}

std::string Preferences::getPathKey(const std::string& key) { return "root." + key; }

template <typename T>
T Preferences::getValue(const std::string& key, T def) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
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
    const std::string text = toText<T>(value);
    if (!xmlText(text)) {
        log("preference value refused for \"%s\": not text the file can hold", key.c_str());
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ensureLoaded();
    try {
        tree_.put(treePath(getPathKey(key)), text);
        if (!loaded_) pending_.emplace_back(getPathKey(key), text);
        return true;
    } catch (...) {
        return false;
    }
}

Preferences::Batch::Batch() { ++t_batchDepth; }

Preferences::Batch::~Batch() {
    if (--t_batchDepth > 0 || !t_flushDue) return;
    t_flushDue = false;
    Preferences::getInstance()->flush();
}

bool Preferences::flush() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (t_batchDepth > 0) {
        t_flushDue = true;
        return ensureLoaded();
    }
    return write();
}

bool Preferences::write() {
    if (!ensureLoaded()) {
        log("preferences not written: %s could not be read yet", filePath_.c_str());
        return false;
    }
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
    // Off this thread: the writer puts it beside the old file and renames it over once on disk.
    android::saves::write(filePath_, std::move(bytes));
    return true;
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
