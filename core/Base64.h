// Base64 (RFC 4648, section 4) in the text form the kit's requests and some replies use.
#pragma once
#include <string>

namespace zelto {

std::string base64_encode(const std::string& bytes);
// Lenient, as the kit's peers expect: characters outside the alphabet read as all-ones bits and
// decoding stops at the first "=" in the third or fourth place of a group.
std::string base64_decode(const std::string& text);

}  // namespace zelto
