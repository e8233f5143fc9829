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
#include <unordered_map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "zp/zp.h"

namespace fs = std::filesystem;

namespace {

struct Command {
    const char* name;
    const char* usage;   // the lines after "usage: zpk "
    const char* help;    // what it does, and its options
};

// Rows appear in the usage text in this order. The table only serves help and the check that a
// command exists; main picks the function in its own chain of tests, and a row without a test
// there would run cmdCheck.
const Command kCommands[] = {
    {"pack", "pack [--chunk N] [--plain] DIR OUT.zpk",
     "Packs every file below DIR, named by its path relative to DIR. A link is stored under its own\n"
     "name with the bytes it leads to; a link to a folder is followed, but never back into a folder\n"
     "being packed. OUT.zpk itself is never packed. The archive is written beside OUT.zpk and\n"
     "renamed over it once complete.\n"
     "  --chunk N   chunk size for compressed files (4096 to 67108864; default 65536)\n"
     "  --plain     store files as they are, without compression\n"},
    {"list", "list A.zpk", "Lists every entry (unpacked size, stored size, flags, name), then the totals.\n"},
    {"cat", "cat A.zpk NAME", "Writes one packed file to standard output.\n"},
    {"extract", "extract [-o] A.zpk DIR",
     "Writes every packed file below DIR (made as needed) and names each one written. Names that\n"
     "would leave DIR are refused.\n"
     "  -o   overwrite files that already exist (refused otherwise)\n"},
    {"add", "add [--chunk N] [--plain] A.zpk FILE [NAME]",
     "Adds FILE under NAME (default: its file name), replacing an entry of that name.\n"
     "  --chunk N   chunk size for compressed files (4096 to 67108864; default 65536)\n"
     "  --plain     store the file as it is, without compression\n"},
    {"rm", "rm A.zpk NAME...", "Removes the named files.\n"},
    {"defrag", "defrag A.zpk", "Compacts the archive: data without gaps, deleted entries dropped.\n"},
    {"check", "check A.zpk", "Reads every file whole and in pieces and reports the first problem.\n"},
};

// Exit codes: 1 means the command was understood but its work failed, 2 that the command line
// itself was wrong, so a script can tell the two apart.
const int kOk = 0;
const int kFailed = 1;
const int kUsageError = 2;

// Packed files are copied in pieces of this size, so nothing an entry claims is allocated at once.
// A multiple of every power-of-two chunk size up to it, so whole chunks unpack straight through.
const zp::u32 kPiece = 1u << 20;

void printUsage(std::FILE* to) {
    std::fputs("usage:", to);
    for (const Command& c : kCommands) std::fprintf(to, " %szpk %s\n", &c == kCommands ? "" : "      ", c.usage);
    std::fputs("'zpk CMD --help' tells more about one command.\n", to);
}

int usage(const char* problem = nullptr) {
    if (problem) std::fprintf(stderr, "zpk: %s\n", problem);
    printUsage(stderr);
    return kUsageError;
}

// Formats with up to three texts (format strings are always our own).
int fail(const char* format, const std::string& a, const std::string& b = "", const std::string& c = "") {
    // C allows more arguments than the format uses, so a message with one or two %s can still be
    // passed all three texts. A format must hold no conversion other than %s, and at most three.
    std::fputs("zpk: ", stderr);
    std::fprintf(stderr, format, a.c_str(), b.c_str(), c.c_str());
    std::fputc('\n', stderr);
    return kFailed;
}

struct PackOptions {
    zp::u32 chunkSize = zp::DEFAULT_CHUNK_SIZE;
    bool plain = false;
    bool overwrite = false;
};

// Takes the options out of args; false (with a message) on a bad one. `allowed` lists the
// options the command takes.
bool parseOptions(std::vector<std::string>& args, PackOptions& options, const std::string& allowed,
                  std::string& error) {
    // What is not an option is collected here in its original order and swapped into args at the
    // end, so options may stand before, between or after the operands. On failure args is left as
    // it was.
    std::vector<std::string> rest;
    // Searches allowed as plain text, so the list must not hold an option whose name contains
    // another that the command does not take.
    auto takes = [&](const char* option) { return allowed.find(option) != std::string::npos; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--plain" && takes("--plain")) {
            options.plain = true;
        } else if (a == "-o" && takes("-o")) {
            options.overwrite = true;
        } else if (takes("--chunk") && (a == "--chunk" || a.rfind("--chunk=", 0) == 0)) {
            std::string value;
            if (a == "--chunk") {
                if (i + 1 >= args.size()) {
                    error = "--chunk needs a value";
                    return false;
                }
                value = args[++i];
            } else {
                // Skips the eight characters of "--chunk=": "--chunk=8192" leaves "8192", and
                // "--chunk=" leaves an empty text that is refused below.
                value = a.substr(8);
            }
            char* end = nullptr;
            // strtoull reports overflow only through errno and does not reset it on success, so it
            // has to be zero beforehand.
            errno = 0;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            // The whole text must be a number: "64k" stops at the k, so *end is not the terminator
            // and the value is refused. The upper limit, 64 << 20, is 67108864 and keeps the later
            // cast to 32 bits lossless.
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

// Copies one packed file to `out` in pieces; false when the archive cannot deliver all of it. A
// failed write to `out` sets writeFailed. Pieces are never empty, so fwrite never gets a null
// buffer, also for an empty entry.
bool copyOut(zp::IPackage& package, const char* name, std::FILE* out, bool& writeFailed) {
    writeFailed = false;
    zp::u32 size = 0;
    if (!zp::wholeFileSize(package, name, size)) return false;
    zp::IReadFile* file = package.openFile(name);
    if (!file) return false;
    // At most 1 MiB: with full reads, an entry of 2621440 bytes is copied in pieces of 1048576,
    // 1048576 and 524288 through the same buffer.
    std::vector<zp::u8> piece(std::min(size, kPiece));
    zp::u32 done = 0;
    while (done < size) {
        const zp::u32 got = file->read(piece.data(), std::min(kPiece, size - done));
        // Zero bytes before the end means the archive cannot go on. Leaving here keeps the loop
        // from running for ever, and done stays short of size, which makes the result false.
        if (got == 0) break;
        if (std::fwrite(piece.data(), 1, got, out) != got) {
            writeFailed = true;
            break;
        }
        done += got;
    }
    package.closeFile(file);
    return done == size && !writeFailed;
}

// A packed name is only written below the target folder: no absolute paths, drive letters or "..".
bool safeRelative(const std::string& name, std::string& relative) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    // Rebuilds the name from its parts, dropping empty ones and ".": "./a//b\c.txt" becomes
    // "a/b/c.txt". The text in relative is only meaningful when the result is true.
    relative.clear();
    size_t start = 0;
    // The <= lets a trailing separator yield one last empty part; once no separator is left, start
    // becomes size + 1 and the loop stops.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        // Refused wherever it stands, so "a/../b" fails as well although it would stay inside.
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

// A name as the archive's hash sees it: "\\" is "/" and ASCII letters are lower case.
std::string foldName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

int addOne(zp::IPackage& package, const std::string& archive, const std::string& name, const fs::path& source,
           const PackOptions& options) {
    std::error_code ec;
    // Taken from the file a link leads to, since file_size follows links. The limit is checked
    // before the cast below, which would otherwise cut 4294967296 down to 0.
    const auto size = fs::file_size(source, ec);
    if (ec) return fail("%s: %s", source.string(), ec.message());
    if (size > 0xFFFFFFFFull) return fail("%s: too large for an archive (4 GiB at most)", source.string());
    if (!fitsName(name)) return fail("'%s': not a usable name in an archive", name);
    zp::u32 packSize = 0, flag = 0;
    if (!package.addFile(name.c_str(), source.string().c_str(), static_cast<zp::u32>(size),
                         options.plain ? 0 : zp::FILE_COMPRESS, &packSize, &flag, options.chunkSize))
        return fail("%s: could not be added to %s as '%s'", source.string(), archive, name);
    return kOk;
}

// Device and inode together name one file on a POSIX system, however many paths or links lead to
// it; comparing paths would miss those.
struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

bool fileId(const fs::path& path, FileId& id) {
    struct stat st {};
    // stat, unlike lstat, follows links, so a link gets the identity of its target. That is what
    // lets walk recognise loops and the output file; a dangling link fails here with errno set.
    if (::stat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

struct PackWalk {
    std::vector<std::pair<std::string, fs::path>> files;   // archive name, path on disk
    std::vector<FileId> skip;                              // the output and its temporary file
    std::vector<FileId> ancestors;                         // folders on the way down
    std::string error;
};

// Walks `dir`, naming each entry by the names on the way down (never by where a link leads).
bool walk(PackWalk& w, const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // All entries are read before any is visited, so the folder is closed again before walk
    // descends and a deep tree does not pile up open handles. An error while reading ends the loop
    // through ec.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) {
        w.error = dir.string() + ": " + ec.message();
        return false;
    }
    for (const fs::directory_entry& entry : entries) {
        const fs::path& path = entry.path();
        const std::string name = prefix + path.filename().string();
        FileId id{};
        if (!fileId(path, id)) {
            w.error = path.string() + ": " + (entry.is_symlink(ec) ? "a link that leads nowhere" : std::strerror(errno));
            return false;
        }
        // Compared by identity, so the output is left out under any name, even through a link.
        if (std::find(w.skip.begin(), w.skip.end(), id) != w.skip.end()) continue;
        if (fs::is_directory(path, ec)) {
            // A link back into a folder being packed would repeat it without end.
            if (std::find(w.ancestors.begin(), w.ancestors.end(), id) != w.ancestors.end()) {
                std::fprintf(stderr, "zpk: skipping %s: it leads back into a folder being packed\n",
                             path.string().c_str());
                continue;
            }
            // Only folders above the current one are listed, so two links side by side to the same
            // folder are both packed, each under its own name; only a link to a folder still being
            // descended is skipped.
            w.ancestors.push_back(id);
            const bool ok = walk(w, path, name + "/");
            w.ancestors.pop_back();
            if (!ok) return false;
        } else if (fs::is_regular_file(path, ec)) {
            // Anything that is neither a folder nor a regular file, such as a socket or a pipe, is
            // passed over without a message.
            w.files.emplace_back(name, path);
        }
    }
    return true;
}

int cmdPack(std::vector<std::string> args) {
    PackOptions options;
    std::string error;
    if (!parseOptions(args, options, "--chunk --plain", error)) return usage(error.c_str());
    if (args.size() != 2) return usage("pack needs DIR and OUT.zpk");
    const fs::path dir = args[0];
    const std::string out = args[1];
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail("%s: not a folder", dir.string());

    // Packed beside the target and renamed over it, so a reader never sees half an archive.
    const std::string temp = out + ".tmp" + std::to_string(getpid());
    int rc = kOk;
    {
        // The inner block destroys the package before the rename or the removal, both of which act
        // on the temporary file by name.
        zp::PackagePtr package = zp::create(temp.c_str(), options.chunkSize, 0);
        if (!package) return fail("%s: cannot create the archive (%s)", out, std::strerror(errno));
        PackWalk w;
        FileId id{};
        // An existing output and the temporary file, which exists since create, may lie inside
        // DIR; without these marks the archive would pack itself. On a first run OUT does not
        // exist yet and only the temporary file is listed.
        if (fileId(out, id)) w.skip.push_back(id);
        if (fileId(temp, id)) w.skip.push_back(id);
        if (fileId(dir, id)) w.ancestors.push_back(id);
        if (!walk(w, dir, "")) rc = fail("%s", w.error);
        // Folders are read in no fixed order; sorting by archive name makes the order in which
        // files are added the same on each run.
        std::sort(w.files.begin(), w.files.end());
        std::unordered_map<zp::u64, std::string> byHash;
        for (size_t i = 0; rc == kOk && i < w.files.size(); ++i) {
            const auto& [name, path] = w.files[i];
            // emplace does not replace: on a clash taken.first still holds the earlier name, which
            // the message needs. "A.txt" and "a.txt" clash because the hash ignores case.
            auto taken = byHash.emplace(zp::stringHash(name.c_str()), name);
            if (!taken.second) {
                const std::string& other = taken.first->second;
                if (foldName(other) == foldName(name))
                    rc = fail("'%s' and '%s' differ only by case or slash: one name in an archive", other, name);
                else
                    rc = fail("'%s' and '%s' have the same name hash: rename one of them", other, name);
                break;
            }
            rc = addOne(*package, out, name, path, options);
        }
        if (rc == kOk && !package->flush()) rc = fail("%s: writing the archive failed", out);
    }
    // rename puts the new archive in place of an existing OUT in one step; the old one stays until
    // then and survives a failure in the walk, an addition or the flush.
    if (rc == kOk && std::rename(temp.c_str(), out.c_str()) != 0) rc = fail("%s: %s", out, std::strerror(errno));
    if (rc != kOk) std::remove(temp.c_str());
    return rc;
}

zp::PackagePtr openArchive(const std::string& path, zp::u32 flags) {
    zp::PackagePtr package = zp::open(path.c_str(), flags);
    // The message is printed here, so a caller that gets null only returns kFailed. A failure
    // other than a missing file gets the general message, which mentions writing only when the
    // archive was opened for it.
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
    zp::u64 files = 0, unpacked = 0, storedTotal = 0;
    for (zp::u32 i = 0; i < package->getFileCount(); ++i) {
        zp::u32 size = 0, stored = 0, flag = 0;
        if (!package->getFileInfo(i, name, sizeof(name), &size, &stored, &flag)) continue;
        std::printf("%10u %10u  0x%08x %-10s %s\n", size, stored, flag, flagText(flag).c_str(), name);
        if (flag & zp::FILE_DELETE) continue;
        ++files;
        unpacked += size;
        storedTotal += stored;
    }
    std::printf("%10s %10s\n", "----------", "----------");
    std::printf("%10llu %10llu  %llu file%s\n", static_cast<unsigned long long>(unpacked),
                static_cast<unsigned long long>(storedTotal), static_cast<unsigned long long>(files),
                files == 1 ? "" : "s");
    return kOk;
}

int cmdCat(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage("cat needs A.zpk and NAME");
    zp::PackagePtr package = openArchive(args[0], zp::OPEN_READONLY);
    if (!package) return kFailed;
    if (!package->hasFile(args[1].c_str())) return fail("%s: '%s' is not in the archive", args[0], args[1]);
    bool writeFailed = false;
    const bool copied = copyOut(*package, args[1].c_str(), stdout, writeFailed);
    // copyOut returns false for both kinds of failure, so the write error is tested first. fwrite
    // may only fill stdio's buffer, and a full disk may show up no earlier than in fflush.
    if (writeFailed || std::fflush(stdout) != 0) return fail("%s: %s", "stdout", std::strerror(errno));
    if (!copied) return fail("%s: '%s' cannot be read", args[0], args[1]);
    return kOk;
}

int cmdExtract(std::vector<std::string> args) {
    PackOptions options;
    std::string error;
    if (!parseOptions(args, options, "-o", error)) return usage(error.c_str());
    if (args.size() != 2) return usage("extract needs A.zpk and DIR");
    zp::PackagePtr package = openArchive(args[0], zp::OPEN_READONLY);
    if (!package) return kFailed;
    const fs::path dir = args[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return fail("%s: cannot make the folder", dir.string());
    // One bad entry does not stop the others: each failure sets rc and goes on, and later
    // successes never set it back, so the command fails if any entry did.
    int rc = kOk;
    zp::u32 written = 0;
    char name[zp::MAX_FILENAME_LEN + 1];
    for (zp::u32 i = 0; i < package->getFileCount(); ++i) {
        zp::u32 flag = 0;
        if (!package->getFileInfo(i, name, sizeof(name), nullptr, nullptr, &flag) || (flag & zp::FILE_DELETE))
            continue;
        std::string relative;
        // The rebuilt form is used only for the target path; copyOut below still needs the name as
        // the archive gave it.
        if (!safeRelative(name, relative)) {
            rc = fail("refusing '%s': it would be written outside %s", name, dir.string());
            continue;
        }
        const fs::path target = dir / relative;
        // Anything already there, a link included, is left alone unless asked.
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
            // Also met by two entries whose names reduce to the same path, such as "a/b" and
            // "a//b": the second is refused, or with -o replaces the first.
            if (!options.overwrite) {
                rc = fail("%s: already exists (-o overwrites)", target.string());
                continue;
            }
            // symlink_status does not follow links, so a link to a folder is not refused here but
            // removed like a file.
            if (fs::is_directory(fs::symlink_status(target, ec))) {
                rc = fail("%s: is a folder", target.string());
                continue;
            }
            // Removing first makes fopen create a new file; opening an existing link with "wb"
            // would write into the file it leads to.
            fs::remove(target, ec);
        }
        fs::create_directories(target.parent_path(), ec);
        std::FILE* f = std::fopen(target.string().c_str(), "wb");
        if (!f) {
            rc = fail("%s: cannot be written (%s)", target.string(), std::strerror(errno));
            continue;
        }
        bool writeFailed = false;
        const bool copied = copyOut(*package, name, f, writeFailed);
        // fclose writes out what stdio still holds, so a full disk may be noticed only here.
        if (std::fclose(f) != 0) writeFailed = true;
        if (!copied || writeFailed) {
            std::remove(target.string().c_str());
            rc = writeFailed ? fail("%s: cannot be written", target.string())
                             : fail("%s: '%s' cannot be read", args[0], name);
            continue;
        }
        std::printf("  extracted: %s\n", target.string().c_str());
        ++written;
    }
    std::printf("%u file%s written to %s\n", written, written == 1 ? "" : "s", dir.string().c_str());
    return rc;
}

int cmdAdd(std::vector<std::string> args) {
    PackOptions options;
    std::string error;
    if (!parseOptions(args, options, "--chunk --plain", error)) return usage(error.c_str());
    if (args.size() != 2 && args.size() != 3) return usage("add needs A.zpk, FILE and maybe NAME");
    const fs::path source = args[1];
    // filename() drops the folders: "assets/img/a.png" is stored as "a.png" unless NAME says
    // otherwise.
    const std::string name = args.size() == 3 ? args[2] : source.filename().string();
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return fail("%s: not a file", source.string());
    zp::PackagePtr package = openArchive(args[0], 0);
    if (!package) return kFailed;
    const int rc = addOne(*package, args[0], name, source, options);
    if (rc != kOk) return rc;
    if (!package->flush()) return fail("%s: writing the archive failed", args[0]);
    return kOk;
}

int cmdRemove(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage("rm needs A.zpk and NAME");
    zp::PackagePtr package = openArchive(args[0], 0);
    if (!package) return kFailed;
    int rc = kOk;
    // A missing name is reported, but the rest are still removed and flushed; the exit code is
    // then kFailed.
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

// Reads a file through two fresh handles, one in large pieces and one in small ones that cross
// chunk borders, and compares them as it goes.
bool readsAlike(zp::IPackage& package, const char* name, zp::u32 size, std::string& problem) {
    zp::IReadFile* whole = package.openFile(name);
    zp::IReadFile* pieces = package.openFile(name);
    bool ok = whole && pieces;
    if (!ok) problem = "cannot be opened";
    // 3001 does not divide a power-of-two chunk size: with 65536-byte chunks and full reads, the
    // 22nd small read covers bytes 63021 to 66021 and so crosses the first border.
    std::vector<zp::u8> big(std::min(size, kPiece)), small(3001);
    for (zp::u32 pos = 0; ok && pos < size;) {
        const zp::u32 want = std::min(kPiece, size - pos);
        if (whole->read(big.data(), want) != want) {
            problem = "cannot be read whole";
            ok = false;
            break;
        }
        // Compares one large piece; the cap keeps small reads inside it. For a full 1048576-byte
        // piece, 349 reads of 3001 bytes leave a last one of 1227. A read of nothing fails, which
        // also ends the loop.
        for (zp::u32 at = 0; ok && at < want;) {
            const zp::u32 got = pieces->read(small.data(), std::min<zp::u32>(3001, want - at));
            ok = got > 0 && std::memcmp(small.data(), big.data() + at, got) == 0;
            at += got;
        }
        if (!ok) problem = "reads differently in pieces";
        pos += want;
    }
    if (whole) package.closeFile(whole);
    if (pieces) package.closeFile(pieces);
    return ok;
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
        // Looks the entry up again by name and compares it with what its index gave; a name that
        // leads to another entry shows up here when the sizes differ.
        if (!package->getFileInfo(name, &byNameSize, &byNameStored) || byNameSize != size || byNameStored != stored)
            return fail("%s: '%s' does not find its own entry (name table out of step)", path, name);
        zp::u32 deliverable = 0;
        if (!zp::wholeFileSize(*package, name, deliverable))
            return fail("%s: '%s' claims more bytes than the archive holds", path, name);
        std::string problem;
        if (!readsAlike(*package, name, deliverable, problem))
            return fail("%s: '%s' %s", path, name, problem);
    }
    std::printf("ok: %u files\n", live);
    return kOk;
}

const Command* findCommand(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "-h" || command == "--help" || command == "help") {
        // "zpk help pack" shows one command; a missing or unknown name falls back to the full list
        // and still counts as success.
        const Command* c = args.empty() ? nullptr : findCommand(args[0]);
        if (!c) {
            printUsage(stdout);
            return kOk;
        }
        std::printf("usage: zpk %s\n%s", c->usage, c->help);
        return kOk;
    }
    const Command* c = findCommand(command);
    if (!c) return usage(("unknown command '" + command + "'").c_str());
    // Looked for anywhere in the arguments before a command runs, so "zpk rm A.zpk --help" changes
    // nothing. As a result, a packed file named just "-h" cannot be given to cat or rm.
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        std::printf("usage: zpk %s\n%s", c->usage, c->help);
        return kOk;
    }
    if (command == "pack") return cmdPack(args);
    if (command == "list") return cmdList(args);
    if (command == "cat") return cmdCat(args);
    if (command == "extract") return cmdExtract(args);
    if (command == "add") return cmdAdd(args);
    if (command == "rm") return cmdRemove(args);
    if (command == "defrag") return cmdDefrag(args);
    return cmdCheck(args);
}
