// Text utilities of the ranking's web calls: the URL encoding and decoding the servers' replies
// were written with, and a splitter on delimiter bytes. Query values the kit sends go through
// zelto::utils::percentEncode instead (core/Utils.h): UrlEncode leaves "&", "=", "?" and "#" as they
// are, so it cannot carry a value.
#pragma once
#include <string>
#include <vector>

class Common {
public:
    // A blank as "%20", bytes of 0x80 and above as "%XX" (upper case), every other byte as it is.
    static std::string UrlEncode(const std::string& text);
    // "+" as a blank; "%XX" as its byte unless that byte is a digit, a letter or one of
    // !$&'()*+,-./:;=?_@ (then the escape stays as written); a "%" without two hex digits stays.
    static std::string UrlDecode(const std::string& text);
    // Appends the non-empty pieces of text between delimiter bytes to tokens.
    static void split(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens);
};
