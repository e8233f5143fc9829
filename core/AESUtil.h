// The request cipher of the channel-switch service: AES-128-CBC with PKCS#7 padding, the cipher
// text carried as Base64. The key comes from the kit setting "aes.key"; the iv starts equal to
// the key, as the service expects.
#pragma once
#include <string>

class AESUtil {
public:
    static AESUtil* getInstance();

    void setKey(const std::string& key);
    void setIV(const std::string& iv);

    // out = Base64 of the cipher text of the padded plain text. False (out empty) only when the
    // cipher library fails.
    bool cbc_encryp(std::string plain, std::string& out);
    // out = the plain text. Fails (false, out empty, a log line) on text that is not a whole
    // number of blocks or whose padding is wrong, instead of handing back garbage.
    bool cbc_decrypt(std::string cipherText, std::string& out);

    // mode 1 pads src (len bytes) into dst, which holds len + 16 bytes; mode 0 strips the count
    // given by the last byte. Nothing happens for len <= 0.
    static void pkcs7_encode(const unsigned char* src, unsigned char* dst, int len, int& outLen, int mode);
    static int charLength(const char* text);
    static void charCopy(const char* src, char* dst, int len);
    static void charCopy2Str(const char* bytes, std::string& out, int len);
    static void str2Char(const std::string& text, char* dst);

private:
    AESUtil();
    void initDefaultKey();
    void keyAndIv(unsigned char key[16], unsigned char iv[16]) const;

    std::string key_;
    std::string iv_;
};
