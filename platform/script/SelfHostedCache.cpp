#include "platform/script/SelfHostedCache.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <js/BuildId.h>
#include <js/Initialization.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "platform/android/log.h"
#include "platform/script/EngineVersion.h"

namespace engine {
namespace script {

namespace {

constexpr const char* kTag = "jsb";

// File layout (little-endian, as the compiled form itself is): magic, header size, key size,
// payload size, payload CRC-32, the key's bytes, zero padding to a multiple of 16, the payload.
constexpr char kMagic[8] = {'G', 'B', 'S', 'H', 'C', '0', '0', '1'};
constexpr std::size_t kFixedHeader = sizeof kMagic + 4 + 4 + 8 + 4;
constexpr std::size_t kAlign = 16;
// Far above the engine's ~300 KB; a bigger file is not one of ours.
constexpr std::size_t kMaxPayload = 64u << 20;
constexpr std::size_t kMaxKey = 4096;

std::size_t headerSizeFor(std::size_t keySize) { return (kFixedHeader + keySize + kAlign - 1) / kAlign * kAlign; }

void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | at[i];
    return v;
}
uint64_t get64(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
    return v;
}

uint32_t checksum(const uint8_t* data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {   // crc32 takes a uInt length
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// ---- the key ----

// The GNU build id of the loaded object holding address, as hex; else the object's file name,
// size and change time (a build without ids still changes them); "" when the object is unknown.
struct BuildIdSearch {
    uintptr_t address;
    std::string hex;
    bool found = false;
};

int findBuildId(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<BuildIdSearch*>(data);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        holds = ph.p_type == PT_LOAD && search->address >= start && search->address < start + ph.p_memsz;
    }
    if (!holds) return 0;
    search->found = true;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
        const uint8_t* end = at + ph.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const uint8_t* name = at + sizeof(ElfW(Nhdr));
            const uint8_t* desc = name + ((note->n_namesz + 3) & ~3u);
            const uint8_t* next = desc + ((note->n_descsz + 3) & ~3u);
            if (next > end) break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char digits[] = "0123456789abcdef";
                for (uint32_t b = 0; b < note->n_descsz; ++b) {
                    search->hex += digits[desc[b] >> 4];
                    search->hex += digits[desc[b] & 15];
                }
                return 1;
            }
            at = next;
        }
    }
    return 1;
}

std::string buildOf(const void* address) {
    BuildIdSearch search{reinterpret_cast<uintptr_t>(address), {}};
    dl_iterate_phdr(findBuildId, &search);
    if (!search.hex.empty()) return search.hex;
    Dl_info info{};
    std::string file;
    if (dladdr(address, &info) && info.dli_fname && *info.dli_fname) file = info.dli_fname;
    if (file.empty() || file.find('/') == std::string::npos) file = "/proc/self/exe";
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) return "unknown";
    return file + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

// The engine's own check of the compiled form asks the embedding for a build id; it is this key.
bool buildIdOp(JS::BuildIdCharVector* buildId) {
    const std::string& key = selfHostedCacheKey();
    return buildId->append(key.data(), key.size());
}

// ---- what this process keeps ----

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    bool operator==(const FileIdentity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

bool identityOf(const std::string& path, FileIdentity* id) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return false;
    *id = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return true;
}

// The buffer last handed to the engine with the file it came from: later contexts of this process
// reuse it while the file is unchanged. Buffers the engine borrowed stay allocated until exit
// (the engine may point into them until JS_ShutDown).
struct Kept {
    std::string path;
    FileIdentity identity;
    std::vector<uint8_t>* bytes = nullptr;
    std::size_t offset = 0;
    std::size_t size = 0;
};

struct Session {
    Kept kept;
    std::vector<std::vector<uint8_t>*> borrowed;   // never freed: see Kept
    // The start in progress: where the writer puts what the engine parsed.
    std::string writePath;
    bool handedCache = false;
    SelfHostedCacheState last = SelfHostedCacheState::Missing;
    bool loggedFinding = false;
    bool loggedWriteFailure = false;
};

Session& session() {
    static Session* s = new Session;
    return *s;
}

void logFinding(SelfHostedCacheState state, const std::string& path) {
    Session& s = session();
    if (s.loggedFinding || state == SelfHostedCacheState::Valid) return;
    s.loggedFinding = true;
    if (state == SelfHostedCacheState::Missing)
        android::logPrint(android::LOG_INFO, kTag, "script engine cache %s missing: it is written at this start",
                          path.c_str());
    else
        android::logPrint(android::LOG_WARN, kTag, "script engine cache %s %s: ignored and written again",
                          path.c_str(), state == SelfHostedCacheState::Stale ? "is another build's" : "is damaged");
}

// Called by the engine once it parsed the built-in code (never when it decoded our cache). Its
// false would fail the start, so a failed write is only logged.
bool writeParsed(JSContext*, JS::SelfHostedCache parsed) {
    Session& s = session();
    if (s.handedCache) {
        // The engine refused bytes that passed our checks (an engine change the key missed).
        s.last = SelfHostedCacheState::Damaged;
        logFinding(s.last, s.writePath);
    }
    if (s.writePath.empty()) return true;
    const std::string& key = selfHostedCacheKey();
    if (!writeSelfHostedCache(s.writePath, key, parsed.data(), parsed.size())) {
        if (!s.loggedWriteFailure) {
            s.loggedWriteFailure = true;
            android::logPrint(android::LOG_WARN, kTag, "script engine cache %s could not be written: %s",
                              s.writePath.c_str(), std::strerror(errno));
        }
        return true;
    }
    // Later contexts of this process use the same bytes without reading the file again.
    auto* bytes = new std::vector<uint8_t>(parsed.begin(), parsed.end());
    s.borrowed.push_back(bytes);
    s.kept.path = s.writePath;
    s.kept.bytes = bytes;
    s.kept.offset = 0;
    s.kept.size = bytes->size();
    if (!identityOf(s.writePath, &s.kept.identity)) s.kept.path.clear();
    return true;
}

bool readAll(const std::string& path, std::vector<uint8_t>* out, bool* missing) {
    *missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return false;
    }
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0 &&
              static_cast<uint64_t>(st.st_size) <= kMaxPayload + headerSizeFor(kMaxKey);
    if (ok) {
        out->resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

const char* selfHostedCacheStateName(SelfHostedCacheState state) {
    switch (state) {
        case SelfHostedCacheState::Valid: return "valid";
        case SelfHostedCacheState::Missing: return "missing";
        case SelfHostedCacheState::Stale: return "stale";
        case SelfHostedCacheState::Damaged: return "damaged";
    }
    return "?";
}

const std::string& selfHostedCacheKey() {
    static const std::string key = "library " + buildOf(reinterpret_cast<const void*>(&buildOf)) + "; engine " +
                                   engineVersionText() + " " + buildOf(reinterpret_cast<const void*>(&JS_Init)) +
                                   "; " + std::to_string(sizeof(void*) * 8) + "-bit";
    return key;
}

SelfHostedCacheFile readSelfHostedCache(const std::string& path, const std::string& key) {
    SelfHostedCacheFile file;
    bool missing = false;
    if (!readAll(path, &file.bytes, &missing)) {
        file.state = missing ? SelfHostedCacheState::Missing : SelfHostedCacheState::Damaged;
        file.bytes.clear();
        return file;
    }
    const std::vector<uint8_t>& b = file.bytes;
    file.state = SelfHostedCacheState::Damaged;
    if (b.size() < kFixedHeader || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) return file;
    const uint8_t* h = b.data() + sizeof kMagic;
    const uint32_t headerSize = get32(h);
    const uint32_t keySize = get32(h + 4);
    const uint64_t payloadSize = get64(h + 8);
    const uint32_t crc = get32(h + 16);
    if (keySize > kMaxKey || headerSize != headerSizeFor(keySize) || headerSize > b.size() ||
        payloadSize != b.size() - headerSize || payloadSize == 0)
        return file;
    // A whole file of another build is stale, whatever its payload holds.
    if (key.size() != keySize || std::memcmp(b.data() + kFixedHeader, key.data(), keySize) != 0) {
        file.state = SelfHostedCacheState::Stale;
        return file;
    }
    if (checksum(b.data() + headerSize, payloadSize) != crc) return file;
    file.state = SelfHostedCacheState::Valid;
    file.payloadOffset = headerSize;
    file.payloadSize = payloadSize;
    return file;
}

bool writeSelfHostedCache(const std::string& path, const std::string& key, const uint8_t* payload, std::size_t size) {
    const std::size_t headerSize = headerSizeFor(key.size());
    std::vector<uint8_t> header(headerSize, 0);
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    put32(header.data() + 8, static_cast<uint32_t>(headerSize));
    put32(header.data() + 12, static_cast<uint32_t>(key.size()));
    put64(header.data() + 16, size);
    put32(header.data() + 24, checksum(payload, size));
    std::memcpy(header.data() + kFixedHeader, key.data(), key.size());

    // A name of this process's own: two processes starting at once each write whole files.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    auto writeAll = [fd](const uint8_t* data, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd, data, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            data += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    };
    // No fsync: a file cut short by a power loss fails its checksum and is written again.
    bool ok = writeAll(header.data(), header.size()) && writeAll(payload, size);
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    const int failure = ok ? errno : savedErrno;
    ::unlink(temporary.c_str());
    errno = failure;
    return false;
}

bool initSelfHostedCode(JSContext* cx, const std::string& folder) {
    Session& s = session();
    static const bool idSet = [] {
        JS::SetProcessBuildIdOp(buildIdOp);
        return true;
    }();
    (void)idSet;
    s.writePath = folder.empty() ? std::string() : (folder.back() == '/' ? folder : folder + "/") + kSelfHostedCacheName;
    s.handedCache = false;
    if (s.writePath.empty()) {
        s.last = SelfHostedCacheState::Missing;
        return initSelfHosted(cx, JS::SelfHostedCache(), nullptr);
    }

    const uint8_t* data = nullptr;
    std::size_t size = 0;
    FileIdentity now;
    if (s.kept.bytes && s.kept.path == s.writePath && identityOf(s.writePath, &now) && now == s.kept.identity) {
        data = s.kept.bytes->data() + s.kept.offset;
        size = s.kept.size;
        s.last = SelfHostedCacheState::Valid;
    } else {
        SelfHostedCacheFile file = readSelfHostedCache(s.writePath, selfHostedCacheKey());
        s.last = file.state;
        logFinding(file.state, s.writePath);
        if (file.state == SelfHostedCacheState::Valid) {
            auto* bytes = new std::vector<uint8_t>(std::move(file.bytes));
            s.borrowed.push_back(bytes);
            s.kept = {s.writePath, {}, bytes, file.payloadOffset, file.payloadSize};
            if (!identityOf(s.writePath, &s.kept.identity)) s.kept.path.clear();
            data = bytes->data() + file.payloadOffset;
            size = file.payloadSize;
        }
    }
    s.handedCache = data != nullptr;
    const bool ok = initSelfHosted(cx, JS::SelfHostedCache(data, size), writeParsed);
    s.handedCache = false;
    return ok;
}

SelfHostedCacheState lastSelfHostedCacheState() { return session().last; }

}  // namespace script
}  // namespace engine
