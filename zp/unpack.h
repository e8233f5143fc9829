// zlib helpers that insist on exact lengths.
#pragma once
#include <cstddef>
#include <vector>

#include "zp/zp.h"

namespace zp {

// Unpacks one zlib stream straight into dst; true only when it yields exactly dstLen bytes.
bool unpackInto(const u8* src, size_t srcLen, u8* dst, size_t dstLen);

// Unpacks one zlib stream that must yield exactly `expected` bytes into out. The buffer grows
// with what the stream really gives, so a size field that lies cannot make us allocate it.
bool unpackExact(const u8* src, size_t srcLen, u64 expected, std::vector<u8>& out);

}  // namespace zp
