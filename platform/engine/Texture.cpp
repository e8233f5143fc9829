/*
 * Reads picture sizes out of PNG and JPEG headers and keeps one texture per file or key. On a
 * miss, the cache resolves a name to its full path, has an Image read the header, copies the size
 * into a Texture and lets the Image go. Headers stay in a separate mutex-guarded map, so a dropped
 * texture can be rebuilt without opening its file again. The cache owns one reference to each
 * texture and returns borrowed pointers: a caller that keeps one must retain it.
 */
#include "platform/engine/Texture.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"

namespace engine {
namespace {

unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
// The casts come before the shifts because a byte promotes to a signed int, where a top byte of
// 0x80 or more shifted by 24 would not fit.
unsigned long be32(const unsigned char* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}

bool pngSize(const unsigned char* d, std::size_t n, int* w, int* h) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // signature, IHDR length and type, then 13 bytes of header data
    if (n < 8 + 8 + 13) return false;
    for (int i = 0; i < 8; ++i)
        if (d[i] != sig[i]) return false;
    if (be32(d + 8) != 13 || d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return false;
    const unsigned long width = be32(d + 16), height = be32(d + 20);
    // The upper limit keeps both values inside a positive int, so the casts below cannot change
    // them.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFul || height > 0x7FFFFFFFul) return false;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
}

// C4, C8 and CC lie within the frame marker range but do not start a frame: C4 holds Huffman
// tables, CC arithmetic coding conditions, and C8 is reserved.
bool isStartOfFrame(unsigned char m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool jpegSize(const unsigned char* d, std::size_t n, int* w, int* h) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    std::size_t pos = 2;
    // Walks segment by segment until a frame header turns up. For FF D8 FF E0 00 10, the marker E0
    // is read at 3, pos becomes 4, the length is 16, and the next marker is looked for at 20.
    while (pos < n) {
        if (d[pos] != 0xFF) return false;
        while (pos < n && d[pos] == 0xFF) ++pos;   // fill bytes
        if (pos >= n) return false;
        const unsigned char marker = d[pos++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;   // no length
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;  // no frame header first
        // pos is at most n here, so the unsigned subtraction cannot wrap; pos + 2 > n would say
        // the same.
        if (n - pos < 2) return false;
        const unsigned len = be16(d + pos);
        // The length counts its own two bytes, so less than 2 is damaged data. The second test
        // keeps the reads below and the jump to the next segment inside the buffer.
        if (len < 2 || n - pos < len) return false;
        if (isStartOfFrame(marker)) {
            // Seven bytes reach the end of the width: length 2, sample precision 1, height 2,
            // width 2. Height comes before width, the reverse of PNG.
            if (len < 7) return false;
            const unsigned height = be16(d + pos + 3), width = be16(d + pos + 5);
            if (width == 0 || height == 0) return false;
            *w = static_cast<int>(width);
            *h = static_cast<int>(height);
            return true;
        }
        pos += len;
    }
    return false;
}

// Image headers read so far, by full path. A texture dropped by removeUnusedTextures comes back when
// the next screen shows the picture again; reading its whole file once more for the size cost
// most of the frame that opened a popup. Packaged files do not change while the game runs; files
// of the writable folder (downloads) and names an archive answers (a later mount may shadow them)
// are read every time.
struct Header {
    int width = 0, height = 0;
    Image::Format format = Image::Format::UNKNOWN;
};
// Guards headers. It is held for the lookup and for the store but not while the file is read, so
// two threads may both read one file and store the same entry.
std::mutex headerMutex;
std::map<std::string, Header> headers;

// True only for an absolute path that does not begin with the writable path. An empty writable
// path matches as a prefix of everything, so nothing is kept then.
bool keepsHeader(const std::string& full) {
    if (full.empty() || full[0] != '/') return false;
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    return full.compare(0, writable.size(), writable) != 0;
}

// Returns the pointer by reference, so that getInstance can fill it and destroyInstance can clear
// it.
TextureCache*& slot() {
    static TextureCache* c = nullptr;
    return c;
}

}  // namespace

// The outputs are written only on success; after false they hold what the caller put there.
bool Image::readSize(const unsigned char* data, std::size_t length, int* width, int* height, Format* format) {
    if (!data) return false;
    int w = 0, h = 0;
    if (pngSize(data, length, &w, &h)) {
        *format = Format::PNG;
    } else if (jpegSize(data, length, &w, &h)) {
        *format = Format::JPEG;
    } else {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

bool Image::initWithImageData(const unsigned char* data, std::size_t length) {
    int w, h;
    Format f;
    if (!readSize(data, length, &w, &h, &f)) return false;
    width_ = w;
    height_ = h;
    format_ = f;
    return true;
}

bool Image::initWithImageFile(const std::string& path) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(path);
    if (full.empty()) return false;
    // Decided once, so that the lookup and the store below follow the same rule for this path.
    const bool keep = keepsHeader(full);
    if (keep) {
        std::lock_guard<std::mutex> lock(headerMutex);
        auto it = headers.find(full);
        if (it != headers.end()) {
            width_ = it->second.width;
            height_ = it->second.height;
            format_ = it->second.format;
            filePath_ = full;
            return true;
        }
    }
    std::string bytes;
    if (!fu->getContents(path, &bytes)) return false;
    if (!initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        android::logPrint(android::LOG_WARN, "Image", "cannot decode %s", path.c_str());
        return false;
    }
    filePath_ = full;
    // Reached only after a successful decode, so failures are not remembered and a later call
    // reads the file again.
    if (keep) {
        std::lock_guard<std::mutex> lock(headerMutex);
        headers[full] = Header{width_, height_, format_};
    }
    return true;
}

bool Texture::initWithImage(Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    width_ = image->getWidth();
    height_ = image->getHeight();
    sourceFile_ = image->getFilePath();
    return true;
}

TextureCache* TextureCache::getInstance() {
    if (!slot()) slot() = new TextureCache();
    return slot();
}

void TextureCache::destroyInstance() {
    if (slot()) slot()->release();
    slot() = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

// Different names that resolve to the same full path share one texture. A failed load leaves no
// entry, so the next call tries again.
Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return nullptr;
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    Image* image = new Image();
    Texture* texture = nullptr;
    if (image->initWithImageFile(path)) {
        texture = new Texture();
        texture->initWithImage(image);
        texture->path_ = full;
        // No retain here: the reference from new becomes the cache's own, which removeTexture and
        // the other removers release.
        textures_[full] = texture;
    }
    image->release();
    return texture;
}

// On a hit the image is ignored, even if its size differs from the cached texture's.
Texture* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) return nullptr;
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    Texture* texture = new Texture();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    texture->path_ = key;
    textures_[key] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    // The key is tried as it stands first, which finds textures stored under a made-up key without
    // a file lookup.
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    if (full.empty()) return nullptr;
    it = textures_.find(full);
    return it == textures_.end() ? nullptr : it->second;
}

// Searches by pointer, so the cost grows with the cache size. A texture the cache does not hold is
// left alone, without a release.
void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) { removeTexture(getTextureForKey(key)); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // One reference means the cache's own; a texture retained elsewhere has more and stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, Texture*> old;
    // The map is emptied before the first release, so nothing that runs during the releases can
    // find a texture that is going away.
    old.swap(textures_);
    for (auto& t : old) t.second->release();
}

}  // namespace engine
