// zpk: the command-line tool for .zpk package archives.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "zp/zp.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: zpk pack [--chunk N] [--plain] DIR OUT.zpk\n"
    "       zpk list A.zpk\n"
    "       zpk cat A.zpk NAME\n"
    "       zpk extract A.zpk DIR\n"
    "       zpk add [--chunk N] [--plain] A.zpk FILE [NAME]\n"
    "       zpk rm A.zpk NAME...\n"
    "       zpk defrag A.zpk\n"
    "       zpk check A.zpk\n"
    "  --chunk N   chunk size for compressed files (at least 4096; default 4096)\n"
    "  --plain     store files as they are, without compression\n";

const int kOk = 0;
const int kFailed = 1;
const int kUsageError = 2;

int usage(const char* problem = nullptr) {
    if (problem) std::fprintf(stderr, "zpk: %s\n", problem);
    std::fputs(kUsage, stderr);
    return kUsageError;
}

int fail(const char* format, const std::string& a, const std::string& b = "") {
    std::fputs("zpk: ", stderr);
    std::fprintf(stderr, format, a.c_str(), b.c_str());
    std::fputc('\n', stderr);
    return kFailed;
}

struct PackOptions {
    zp::u32 chunkSize = zp::MIN_CHUNK_SIZE;
    bool plain = false;
};

// Takes the options out of args; false (with a message) on a bad one.
bool parseOptions(std::vector<std::string>& args, PackOptions& options, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--plain") {
            options.plain = true;
        } else if (a == "--chunk" || a.rfind("--chunk=", 0) == 0) {
            std::string value;
            if (a == "--chunk") {
                if (i + 1 >= args.size()) {
                    error = "--chunk needs a value";
                    return false;
                }
                value = args[++i];
            } else {
                value = a.substr(8);
            }
            char* end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || errno != 0 || n < zp::MIN_CHUNK_SIZE || n > (64ull << 20)) {
                error = "bad chunk size '" + value + "' (4096 to 67108864)";
                return false;
            }
            options.chunkSize = static_cast<zp::u32>(n);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            rest.push_back(a);
        }
    }
    args.swap(rest);
    return true;
}

std::string flagText(zp::u32 flag) {
    std::string t;
    t += (flag & zp::FILE_COMPRESS) ? "compressed" : "plain";
    if (flag & zp::FILE_DELETE) t += ",deleted";
    return t;
}

// Reads a whole packed file; false when the archive cannot deliver all of it.
bool readAll(zp::IPackage& package, const char* name, std::vector<zp::u8>& out) {
    zp::IReadFile* file = package.openFile(name);
    if (!file) return false;
    out.resize(file->size());
    const zp::u32 got = out.empty() ? 0 : file->read(out.data(), static_cast<zp::u32>(out.size()));
    package.closeFile(file);
    return got == out.size();
}

// A packed name is only written below the target folder: no absolute paths, drive letters or "..".
bool safeRelative(const std::string& name, std::string& relative) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    relative.clear();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            if (!relative.empty()) relative += '/';
            relative += part;
        }
        start = end + 1;
    }
    return !relative.empty();
}

bool fitsName(const std::string& name) {
    return !name.empty() && name.size() <= zp::MAX_FILENAME_LEN && name.find('\n') == std::string::npos;
}

int addOne(zp::IPackage& package, const std::string& name, const fs::path& source, const PackOptions& options) {
    std::error_code ec;
    const auto size = fs::file_size(source, ec);
    if (ec) return fail("%s: %s", source.string(), ec.message());
    if (size > 0xFFFFFFFFull) return fail("%s: too large for an archive (4 GiB at most)", source.string());
    if (!fitsName(name)) return fail("'%s': not a usable name in an archive", name);
    zp::u32 packSize = 0, flag = 0;
    if (!package.addFile(name.c_str(), source.string().c_str(), static_cast<zp::u32>(size),
                         options.plain ? 0 : zp::FILE_COMPRESS, &packSize, &flag, options.chunkSize))
        return fail("%s: could not be added as '%s'", source.string(), name);
    return kOk;
}

int cmdPack(std::vector<std::string> args) {
    PackOptions options;
    std::string error;
    if (!parseOptions(args, options, error)) return usage(error.c_str());
    if (args.size() != 2) return usage("pack needs DIR and OUT.zpk");
    const fs::path dir = args[0];
    const std::string out = args[1];
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail("%s: not a folder", dir.string());

    std::vector<std::pair<std::string, fs::path>> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        files.emplace_back(fs::relative(it->path(), dir, ec).generic_string(), it->path());
    }
    if (ec) return fail("%s: %s", dir.string(), ec.message());
    std::sort(files.begin(), files.end());

    // Packed beside the target and renamed over it, so a reader never sees half an archive.
    const std::string temp = out + ".tmp" + std::to_string(getpid());
    int rc = kOk;
    {
        zp::PackagePtr package = zp::create(temp.c_str(), options.chunkSize, 0);
        if (!package) return fail("%s: cannot create archive", temp);
        for (const auto& [name, path] : files) {
            if (package->hasFile(name.c_str())) {
                rc = fail("'%s': name already taken in the archive (names differ only by case or slash)", name);
                break;
            }
            rc = addOne(*package, name, path, options);
            if (rc != kOk) break;
        }
        if (rc == kOk && !package->flush()) rc = fail("%s: writing the archive failed", temp);
    }
    if (rc == kOk && std::rename(temp.c_str(), out.c_str()) != 0) rc = fail("%s: %s", out, std::strerror(errno));
    if (rc != kOk) std::remove(temp.c_str());
    return rc;
}

zp::PackagePtr openArchive(const std::string& path, zp::u32 flags) {
    zp::PackagePtr package = zp::open(path.c_str(), flags);
    if (!package) {
        std::error_code ec;
        if (!fs::exists(path, ec))
            fail("%s: no such file", path);
        else
            fail("%s: not a valid archive%s", path, flags & zp::OPEN_READONLY ? "" : " (or not writable)");
    }
    return package;
}

int cmdList(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("list needs A.zpk");
    zp::PackagePtr package = openArchive(args[0], zp::OPEN_READONLY);
    if (!package) return kFailed;
    std::printf("%10s %10s  %-21s %s\n", "size", "stored", "flags", "name");
    char name[zp::MAX_FILENAME_LEN + 1];
    for (zp::u32 i = 0; i < package->getFileCount(); ++i) {
        zp::u32 size = 0, stored = 0, flag = 0;
        if (!package->getFileInfo(i, name, sizeof(name), &size, &stored, &flag)) continue;
        std::printf("%10u %10u  0x%08x %-10s %s\n", size, stored, flag, flagText(flag).c_str(), name);
    }
    return kOk;
}

int cmdCat(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage("cat needs A.zpk and NAME");
    zp::PackagePtr package = openArchive(args[0], zp::OPEN_READONLY);
    if (!package) return kFailed;
    if (!package->hasFile(args[1].c_str())) return fail("%s: '%s' is not in the archive", args[0], args[1]);
    std::vector<zp::u8> data;
    if (!readAll(*package, args[1].c_str(), data)) return fail("%s: '%s' cannot be read", args[0], args[1]);
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0)
        return fail("%s: %s", "stdout", std::strerror(errno));
    return kOk;
}

int cmdExtract(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage("extract needs A.zpk and DIR");
    zp::PackagePtr package = openArchive(args[0], zp::OPEN_READONLY);
    if (!package) return kFailed;
    const fs::path dir = args[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return fail("%s: cannot make the folder", dir.string());
    int rc = kOk;
    char name[zp::MAX_FILENAME_LEN + 1];
    for (zp::u32 i = 0; i < package->getFileCount(); ++i) {
        zp::u32 flag = 0;
        if (!package->getFileInfo(i, name, sizeof(name), nullptr, nullptr, &flag) || (flag & zp::FILE_DELETE))
            continue;
        std::string relative;
        if (!safeRelative(name, relative)) {
            rc = fail("refusing '%s': it would be written outside %s", name, dir.string());
            continue;
        }
        std::vector<zp::u8> data;
        if (!readAll(*package, name, data)) {
            rc = fail("%s: '%s' cannot be read", args[0], name);
            continue;
        }
        const fs::path target = dir / relative;
        fs::create_directories(target.parent_path(), ec);
        std::FILE* f = std::fopen(target.string().c_str(), "wb");
        bool written = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
        if (f && std::fclose(f) != 0) written = false;
        if (!written) rc = fail("%s: cannot be written", target.string());
    }
    return rc;
}

int cmdAdd(std::vector<std::string> args) {
    PackOptions options;
    std::string error;
    if (!parseOptions(args, options, error)) return usage(error.c_str());
    if (args.size() != 2 && args.size() != 3) return usage("add needs A.zpk, FILE and maybe NAME");
    const fs::path source = args[1];
    const std::string name = args.size() == 3 ? args[2] : source.filename().string();
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return fail("%s: not a file", source.string());
    zp::PackagePtr package = openArchive(args[0], 0);
    if (!package) return kFailed;
    const int rc = addOne(*package, name, source, options);
    if (rc != kOk) return rc;
    if (!package->flush()) return fail("%s: writing the archive failed", args[0]);
    return kOk;
}

int cmdRemove(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage("rm needs A.zpk and NAME");
    zp::PackagePtr package = openArchive(args[0], 0);
    if (!package) return kFailed;
    int rc = kOk;
    for (size_t i = 1; i < args.size(); ++i)
        if (!package->removeFile(args[i].c_str())) rc = fail("%s: '%s' is not in the archive", args[0], args[i]);
    if (!package->flush()) return fail("%s: writing the archive failed", args[0]);
    return rc;
}

int cmdDefrag(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("defrag needs A.zpk");
    zp::PackagePtr package = openArchive(args[0], 0);
    if (!package) return kFailed;
    if (!package->defrag(nullptr, nullptr)) return fail("%s: compaction failed; the archive is unchanged", args[0]);
    return kOk;
}

int cmdCheck(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("check needs A.zpk");
    zp::PackagePtr package = openArchive(args[0], zp::OPEN_READONLY);
    if (!package) return kFailed;
    const std::string& path = args[0];
    char name[zp::MAX_FILENAME_LEN + 1];
    zp::u32 live = 0;
    for (zp::u32 i = 0; i < package->getFileCount(); ++i) {
        zp::u32 size = 0, stored = 0, flag = 0;
        if (!package->getFileInfo(i, name, sizeof(name), &size, &stored, &flag))
            return fail("%s: entry %s has no name", path, std::to_string(i));
        if (flag & zp::FILE_DELETE) continue;
        ++live;
        zp::u32 byNameSize = 0, byNameStored = 0;
        if (!package->getFileInfo(name, &byNameSize, &byNameStored) || byNameSize != size || byNameStored != stored)
            return fail("%s: '%s' does not find its own entry (name table out of step)", path, name);
        std::vector<zp::u8> whole;
        if (!readAll(*package, name, whole))
            return fail("%s: '%s' cannot be read whole", path, name);
        // Again in pieces that cross chunk borders, through a fresh handle with empty caches.
        zp::IReadFile* file = package->openFile(name);
        if (!file) return fail("%s: '%s' cannot be opened", path, name);
        std::vector<zp::u8> piece(3001);
        bool same = true;
        for (zp::u32 pos = 0; same && pos < size;) {
            const zp::u32 got = file->read(piece.data(), static_cast<zp::u32>(piece.size()));
            same = got > 0 && std::memcmp(piece.data(), whole.data() + pos, got) == 0;
            pos += got;
        }
        package->closeFile(file);
        if (!same) return fail("%s: '%s' reads differently in pieces", path, name);
    }
    std::printf("ok: %u files\n", live);
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "pack") return cmdPack(args);
    if (command == "list") return cmdList(args);
    if (command == "cat") return cmdCat(args);
    if (command == "extract") return cmdExtract(args);
    if (command == "add") return cmdAdd(args);
    if (command == "rm") return cmdRemove(args);
    if (command == "defrag") return cmdDefrag(args);
    if (command == "check") return cmdCheck(args);
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return kOk;
    }
    return usage(("unknown command '" + command + "'").c_str());
}
