/*
 * Builds package archives byte by byte for tests and takes them apart again. The file helpers turn
 * data into a FixtureFile, stored plain, as one zlib stream or in chunks; Fixture::build then lays
 * out a 128-byte header, the file data, the entry table and the name table, and parseArchive reads
 * that same layout back. Numbers pass through put32, put64, get32 and get64, so both directions
 * agree on byte order. Only readAll goes through the zp interfaces. The two cap classes lower a
 * limit of the whole process and restore it when destroyed.
 */
#include "tests/zp/fixture.h"

#include <signal.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zpfix {

// Case and slash direction do not matter: "A\" and "a/" both give 97 * 131 + 47 = 12754.
std::uint64_t referenceHash(const std::string& name) {
    std::uint64_t h = 0;
    for (unsigned char byte : name) {
        int c = byte;
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c += 32;
        std::int64_t v = c >= 128 ? c - 256 : c;   // the byte as a signed 8-bit value
        // Unsigned arithmetic wraps modulo 2^64, so long names are well defined and a byte of
        // 0xFF, taken as -1, lowers the product by one.
        h = h * 131 + static_cast<std::uint64_t>(v);
    }
    return h;
}

// Empty data still yields a few bytes, since a zlib stream has a header and a checksum; build
// relies on this by leaving empty tables unpacked.
std::string deflateBytes(const std::string& data) {
    uLongf len = compressBound(data.size());
    std::string out(len, '\0');
    if (compress(reinterpret_cast<Bytef*>(&out[0]), &len, reinterpret_cast<const Bytef*>(data.data()), data.size()) !=
        Z_OK)
        throw std::runtime_error("compress failed");
    out.resize(len);
    return out;
}

std::string zlibBomb(size_t mebibytes, char byte) {
    // Each MiB is one raw deflate segment ended by a full flush, which resets the window, so all
    // segments are the same bytes; then an empty final block and the checksum of the whole.
    const std::string mib(1u << 20, byte);
    z_stream z{};
    // Negative window bits give raw deflate without header or checksum, which lets the segments be
    // joined; both are added by hand below.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    std::string segment(compressBound(mib.size()) + 64, '\0'), tail(64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mib.data()));
    z.avail_in = static_cast<uInt>(mib.size());
    z.next_out = reinterpret_cast<Bytef*>(&segment[0]);
    z.avail_out = static_cast<uInt>(segment.size());
    deflate(&z, Z_FULL_FLUSH);
    segment.resize(segment.size() - z.avail_out);
    z.next_out = reinterpret_cast<Bytef*>(&tail[0]);
    z.avail_out = static_cast<uInt>(tail.size());
    // All input is already consumed, so this call writes only the closing block.
    deflate(&z, Z_FINISH);
    tail.resize(tail.size() - z.avail_out);
    deflateEnd(&z);
    uLong adler = adler32(0, nullptr, 0);
    for (size_t i = 0; i < mebibytes; ++i)
        adler = adler32(adler, reinterpret_cast<const Bytef*>(mib.data()), static_cast<uInt>(mib.size()));
    std::string out("\x78\xda", 2);
    out.reserve(2 + segment.size() * mebibytes + tail.size() + 4);
    for (size_t i = 0; i < mebibytes; ++i) out += segment;
    out += tail;
    // zlib wants its checksum high byte first, the reverse of put32.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
    return out;
}

// Starts with one 32-bit offset per chunk, then the chunks. Ten bytes at chunkSize 4 make (10 + 3)
// / 4 = 3 chunks behind a 12-byte table, with offsets 12, 16 and 20 because chunks this small stay
// raw. chunkSize must not be 0.
std::string chunkedBytes(const std::string& data, std::uint32_t chunkSize) {
    const size_t n = (data.size() + chunkSize - 1) / chunkSize;
    std::string table(4 * n, '\0');
    std::string body;
    for (size_t k = 0; k < n; ++k) {
        put32(table, 4 * k, static_cast<std::uint32_t>(4 * n + body.size()));
        const std::string chunk = data.substr(k * chunkSize, chunkSize);
        const std::string packed = deflateBytes(chunk);
        // A chunk is packed only if that makes it strictly shorter, so a stored length equal to
        // the plain length means raw.
        body += packed.size() < chunk.size() ? packed : chunk;
    }
    return table + body;
}

// The generator's sequence is fixed by the C++ standard, so one seed gives the same text on every
// platform.
std::string compressible(size_t size, unsigned seed) {
    static const char* words[] = {"bubble ", "shooter ", "level ", "gold ", "lives ", "map\n", "pot ", "bat "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) s += words[rng() % 8];
    s.resize(size);
    return s;
}

std::string incompressible(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

FixtureFile plainFile(const std::string& name, const std::string& data) {
    FixtureFile f;
    f.name = name;
    f.stored = data;
    f.unpacked = static_cast<std::uint32_t>(data.size());
    return f;
}

// unpacked keeps the size of the original data, set by plainFile before stored is replaced.
FixtureFile singleStreamFile(const std::string& name, const std::string& data) {
    FixtureFile f = plainFile(name, data);
    f.stored = deflateBytes(data);
    f.flags = kCompressed;
    return f;
}

FixtureFile chunkedFile(const std::string& name, const std::string& data, std::uint32_t chunkSize) {
    FixtureFile f = plainFile(name, data);
    f.stored = chunkedBytes(data, chunkSize);
    f.flags = kCompressed;
    f.chunkSize = chunkSize;
    return f;
}

// Writes the low byte first whatever the host's order, and grows the string with zeros if the
// field lies past its end.
void put32(std::string& bytes, size_t offset, std::uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, '\0');
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put64(std::string& bytes, size_t offset, std::uint64_t value) {
    if (bytes.size() < offset + 8) bytes.resize(offset + 8, '\0');
    for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// at() throws std::out_of_range on a truncated archive; the unsigned cast stops bytes above 127
// from spreading their sign.
std::uint32_t get32(const std::string& bytes, size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return v;
}

std::uint64_t get64(const std::string& bytes, size_t offset) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return v;
}

// The result refers to a member, so the next build changes it. Offsets count from the start of the
// archive: files of 10 and 5 stored bytes lie at 128 and 138, and the entry table at 143.
const std::string& Fixture::build() {
    // An entrySize of 0 means 48-byte records, though the header still gets the 0; parseArchive
    // applies the same rule.
    const std::uint32_t recordSize = entrySize == 0 ? 48 : entrySize;
    std::string data;
    dataOffsets.clear();
    for (const FixtureFile& f : files) {
        dataOffsets.push_back(128 + data.size());
        data += f.stored;
    }
    std::string entries;
    std::string names;
    for (size_t i = 0; i < files.size(); ++i) {
        const FixtureFile& f = files[i];
        std::string rec(recordSize, '\0');
        put32(rec, 0x00, static_cast<std::uint32_t>(f.stored.size()));
        put32(rec, 0x04, f.unpacked);
        put64(rec, 0x08, dataOffsets[i]);
        // A preset hash or available size replaces the computed one, so a record can disagree with
        // its own file.
        put64(rec, 0x10, f.hash ? *f.hash : referenceHash(f.name));
        put64(rec, 0x18, 0);
        put32(rec, 0x20, f.chunkSize);
        put32(rec, 0x24, f.available ? *f.available : static_cast<std::uint32_t>(f.stored.size()));
        put32(rec, 0x28, f.flags);
        rec.replace(48, f.userData.size(), f.userData);
        // User data longer than the room after byte 48 has lengthened the record; cutting it back
        // keeps the table's fixed stride.
        rec.resize(recordSize, '\0');
        entries += rec;
        names += f.name + "\n";
    }
    const std::string storedEntries = packTables && !entries.empty() ? deflateBytes(entries) : entries;
    const std::string storedNames = packTables && !names.empty() ? deflateBytes(names) : names;
    entryTableOffset = 128 + data.size();
    nameTableOffset = entryTableOffset + storedEntries.size();

    bytes.assign(128, '\0');
    put32(bytes, 0x00, kSignature);
    put32(bytes, 0x04, version);
    put32(bytes, 0x08, 128);
    put32(bytes, 0x0C, chunkSize);
    put32(bytes, 0x10, static_cast<std::uint32_t>(files.size()));
    put32(bytes, 0x14, entrySize);
    put64(bytes, 0x18, entryTableOffset);
    put64(bytes, 0x20, nameTableOffset);
    put32(bytes, 0x28, static_cast<std::uint32_t>(storedEntries.size()));
    put32(bytes, 0x2C, static_cast<std::uint32_t>(storedNames.size()));
    put32(bytes, 0x30, static_cast<std::uint32_t>(names.size()));
    bytes += data + storedEntries + storedNames;
    return bytes;
}

namespace {

std::string inflateBytes(const std::string& packed, size_t size) {
    std::string out(size, '\0');
    uLongf len = size;
    if (size == 0) return out;
    if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &len, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK ||
        len != size)
        throw std::runtime_error("table does not unpack");
    return out;
}

}  // namespace

// Expects the layout build writes. A table counts as packed when its stored size differs from its
// plain size, which is count times record size for entries and a header field for names.
std::vector<ParsedEntry> parseArchive(const std::string& bytes) {
    const std::uint32_t count = get32(bytes, 0x10);
    std::uint32_t recordSize = get32(bytes, 0x14);
    if (recordSize == 0) recordSize = 48;
    const std::uint64_t entryOffset = get64(bytes, 0x18), nameOffset = get64(bytes, 0x20);
    const std::uint32_t entryStored = get32(bytes, 0x28), nameStored = get32(bytes, 0x2C), nameSize = get32(bytes, 0x30);
    std::string entries = bytes.substr(entryOffset, entryStored);
    if (entries.size() != size_t(count) * recordSize) entries = inflateBytes(entries, size_t(count) * recordSize);
    std::string names = bytes.substr(nameOffset, nameStored);
    if (names.size() != nameSize) names = inflateBytes(names, nameSize);
    std::vector<ParsedEntry> out;
    std::istringstream lines(names);
    for (std::uint32_t i = 0; i < count; ++i) {
        const size_t at = size_t(i) * recordSize;
        ParsedEntry e{get32(entries, at), get32(entries, at + 4), get64(entries, at + 8), get64(entries, at + 16),
                      get32(entries, at + 32), get32(entries, at + 36), get32(entries, at + 40), "",
                      entries.substr(at + 48, recordSize - 48)};
        std::getline(lines, e.name);
        out.push_back(e);
    }
    return out;
}

std::string writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

// A file that cannot be opened gives "<absent>" and leaves got untouched, while an empty one gives
// "" and 0. A short read shortens the result.
std::string readAll(zp::IPackage& p, const char* name, zp::u32* got) {
    zp::IReadFile* f = p.openFile(name);
    if (!f) return "<absent>";
    std::string out(f->size(), '\0');
    const zp::u32 n = out.empty() ? 0 : f->read(reinterpret_cast<zp::u8*>(&out[0]), f->size());
    if (got) *got = n;
    p.closeFile(f);
    out.resize(n);
    return out;
}

// A missing file reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

std::uint64_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * 4096;
}

}  // namespace

MemoryCap::MemoryCap(std::uint64_t headroom) {
    getrlimit(RLIMIT_AS, &saved_);
    rlimit cap = saved_;
    // Only the soft limit moves, so the destructor may raise it again. With 200 MiB mapped and 64
    // of headroom, allocations fail beyond 264.
    cap.rlim_cur = addressSpaceInUse() + headroom;
    setrlimit(RLIMIT_AS, &cap);
}

MemoryCap::~MemoryCap() { setrlimit(RLIMIT_AS, &saved_); }

FileSizeCap::FileSizeCap(std::uint64_t maxBytes) {
    signal(SIGXFSZ, SIG_IGN);   // a write past the cap then fails with EFBIG instead of killing us
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit cap = saved_;
    cap.rlim_cur = maxBytes;
    setrlimit(RLIMIT_FSIZE, &cap);
}

FileSizeCap::~FileSizeCap() { setrlimit(RLIMIT_FSIZE, &saved_); }

}  // namespace zpfix
