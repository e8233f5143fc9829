#include "core/AESUtil.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Base64.h"
#include "core/KitSettings.h"
#include "core/Log.h"

namespace {

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Runs AES-128-CBC with PKCS#7 padding over the bytes; false on any failure of the library,
// which on decryption includes a partial last block and wrong padding.
bool runCipher(bool encrypt, const unsigned char* key, const unsigned char* iv, const std::string& in,
               std::string& out) {
    CipherContext c;
    if (!c.ctx) return false;
    if (EVP_CipherInit_ex(c.ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) return false;
    std::vector<unsigned char> buffer(in.size() + 32);
    int n = 0;
    if (EVP_CipherUpdate(c.ctx, buffer.data(), &n, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return false;
    int tail = 0;
    if (EVP_CipherFinal_ex(c.ctx, buffer.data() + n, &tail) != 1) return false;
    out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n + tail));
    return true;
}

}  // namespace

AESUtil* AESUtil::getInstance() {
    static std::once_flag once;
    static AESUtil* instance = nullptr;
    std::call_once(once, [] { instance = new AESUtil; });
    return instance;
}

AESUtil::AESUtil() { initDefaultKey(); }

void AESUtil::initDefaultKey() {
    key_ = zelto::KitSettings::get(zelto::KitSettings::kAesKey);
    iv_ = key_;
}

void AESUtil::setKey(const std::string& key) { key_ = key; }
void AESUtil::setIV(const std::string& iv) { iv_ = iv; }

void AESUtil::keyAndIv(unsigned char key[16], unsigned char iv[16]) const {
    // Short texts are completed with zero bytes; only the first 16 bytes of longer ones count.
    std::memset(key, 0, 16);
    std::memset(iv, 0, 16);
    std::memcpy(key, key_.data(), key_.size() < 16 ? key_.size() : 16);
    std::memcpy(iv, iv_.data(), iv_.size() < 16 ? iv_.size() : 16);
}

bool AESUtil::cbc_encryp(std::string plain, std::string& out) {
    unsigned char key[16], iv[16];
    keyAndIv(key, iv);
    std::string cipher;
    if (!runCipher(true, key, iv, plain, cipher)) {
        out.clear();
        zelto::log("cbc_encryp failed");
        return false;
    }
    out = zelto::base64_encode(cipher);
    // The cipher text carries the device identity to anyone holding the app's key: length only.
    zelto::log("cbc_encryp len=%zu", cipher.size());
    return true;
}

bool AESUtil::cbc_decrypt(std::string cipherText, std::string& out) {
    unsigned char key[16], iv[16];
    keyAndIv(key, iv);
    const std::string cipher = zelto::base64_decode(cipherText);
    std::string plain;
    // An empty or partial block, or padding that does not check, is a failure: never garbage.
    if (cipher.empty() || cipher.size() % 16 != 0 || !runCipher(false, key, iv, cipher, plain)) {
        out.clear();
        zelto::log("cbc_decrypt failed: %zu cipher bytes", cipher.size());
        return false;
    }
    // The plain text is a secret reply: only its length is logged.
    zelto::log("cbc_decrypt len=%zu", plain.size());
    out = plain;
    return true;
}

void AESUtil::pkcs7_encode(const unsigned char* src, unsigned char* dst, int len, int& outLen, int mode) {
    if (len <= 0 || !src || !dst) return;
    if (mode == 1) {
        const int pad = 16 - len % 16;
        std::memcpy(dst, src, static_cast<size_t>(len));
        std::memset(dst + len, pad, static_cast<size_t>(pad));
        outLen = len + pad;
    } else if (mode == 0) {
        outLen = len - src[len - 1];
        if (outLen > 0) {
            std::memcpy(dst, src, static_cast<size_t>(outLen));
        } else {
            outLen = 0;
        }
    }
}

int AESUtil::charLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

void AESUtil::charCopy(const char* src, char* dst, int len) {
    if (src && dst && len > 0) std::memcpy(dst, src, static_cast<size_t>(len));
}

void AESUtil::charCopy2Str(const char* bytes, std::string& out, int len) {
    out.clear();
    if (bytes && len > 0) out.assign(bytes, static_cast<size_t>(len));
}

void AESUtil::str2Char(const std::string& text, char* dst) {
    if (dst) std::memcpy(dst, text.data(), text.size());
}
