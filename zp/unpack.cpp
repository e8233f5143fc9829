#include "zp/unpack.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace zp {
namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One-shot decompressors keep no stream state between calls, so one per thread serves every
// package without a lock of its own.
libdeflate_decompressor* decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
    return d.get();
}

}  // namespace

bool unpackInto(const u8* src, size_t srcLen, u8* dst, size_t dstLen) {
    libdeflate_decompressor* d = decompressor();
    if (!d) {
        uLongf got = dstLen;
        return uncompress(dst, &got, src, srcLen) == Z_OK && got == dstLen;
    }
    // Without an output count libdeflate insists on exactly dstLen bytes.
    return libdeflate_zlib_decompress(d, src, srcLen, dst, dstLen, nullptr) == LIBDEFLATE_SUCCESS;
}

bool unpackExact(const u8* src, size_t srcLen, u64 expected, std::vector<u8>& out) {
    out.clear();
    // Ordinary ratios are sized up front; beyond them the output grows with what the stream gives.
    if (expected <= u64(srcLen) * 64 + 64 * 1024) {
        out.resize(size_t(expected));
        if (unpackInto(src, srcLen, out.data(), out.size())) return true;
        out.clear();
        return false;
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    const u64 firstGuess = std::max<u64>(u64(srcLen) * 4, 64 * 1024);
    out.resize(size_t(std::min(expected, firstGuess)));
    zs.next_in = const_cast<u8*>(src);
    zs.avail_in = 0;
    size_t inLeft = srcLen;
    size_t produced = 0;
    int rc = Z_OK;
    u8 probe = 0;
    while (rc == Z_OK) {
        if (zs.avail_in == 0 && inLeft > 0) {
            const size_t step = std::min<size_t>(inLeft, 1u << 30);
            zs.avail_in = static_cast<uInt>(step);
            inLeft -= step;
        }
        if (produced == out.size()) {
            if (produced == expected) {
                // Room for exactly what was promised is full: any further byte is one too many.
                zs.next_out = &probe;
                zs.avail_out = 1;
                rc = inflate(&zs, Z_NO_FLUSH);
                if (zs.avail_out == 0) rc = Z_DATA_ERROR;
                continue;
            }
            out.resize(size_t(std::min<u64>(expected, u64(out.size()) * 2 + 1)));
        }
        const size_t room = std::min<size_t>(out.size() - produced, 1u << 30);
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0) break;   // input ran out
        if (rc == Z_BUF_ERROR) rc = Z_OK;
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != expected) {
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

}  // namespace zp
