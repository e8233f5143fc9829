// Picture decoding for the renderer: libpng's simplified reader and libjpeg(-turbo) from memory.
#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>

#include <mutex>
#include <unordered_map>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Texture.h"
#include "platform/engine/render/Pixels.h"

namespace engine {
namespace render {
namespace {

const char* const kTag = "render";

// A picture larger than this is drawn as its placeholder rather than decoded (a header can ask
// for any size; the game's largest sheets hold some 7 million).
constexpr unsigned long long kMaxPicturePixels = 32ull << 20;

// Widened to 64 bits, two 32-bit sides cannot overflow the product. 8192 x 4096 is exactly the
// limit and still passes.
bool tooLarge(unsigned long long w, unsigned long long h) { return w == 0 || h == 0 || w * h > kMaxPicturePixels; }

// Reads in two steps: begin parses the header alone, so the size can be refused before memory is
// reserved for it, and finish unpacks the rows into straight RGBA, which packRGBA then
// premultiplies.
std::shared_ptr<Pixels> decodePng(const std::string& bytes, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *why = image.message;
        return nullptr;
    }
    if (tooLarge(image.width, image.height)) {
        // The reader still holds its state when the function leaves before finish, so it is freed
        // by hand.
        png_image_free(&image);
        *why = "picture too large to draw";
        return nullptr;
    }
    // Set before PNG_IMAGE_SIZE, which computes the buffer size from it; libpng converts palette,
    // grey and 16-bit pictures to these four bytes.
    image.format = PNG_FORMAT_RGBA;
    auto out = std::make_shared<Pixels>();
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        *why = image.message;
        png_image_free(&image);
        return nullptr;
    }
    out->texels.resize(static_cast<std::size_t>(out->width) * out->height);
    // One alpha below 255 clears the flag for good; when it stays set, drawImage can copy whole
    // rows without blending.
    out->opaque = true;
    for (std::size_t i = 0; i < out->texels.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        out->texels[i] = packRGBA(p[0], p[1], p[2], p[3]);
        out->opaque = out->opaque && p[3] == 255;
    }
    return out;
}

// mgr has to stay the first member: libjpeg hands back a pointer to it, which jpegExit casts to
// the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return, so this formats the message and then jumps back to
// the setjmp in decodeJpegInto.
void jpegExit(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

// libjpeg only warns about damaged or cut-off data and fills in grey: such a picture is damaged.
void jpegWarning(j_common_ptr info, int level) {
    // Warnings come with a negative level and end the decode like errors; trace messages have 0 or
    // more and are dropped.
    if (level < 0) jpegExit(info);
}

// Plain data only between setjmp and longjmp: the vectors live in the caller.
bool decodeJpegInto(const std::string& bytes, std::vector<std::uint8_t>* rgb, int* w, int* h, char* message) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegExit;
    err.mgr.emit_message = jpegWarning;
    err.message[0] = '\0';
    // Must come before the first libjpeg call that can fail. A later error lands here with a
    // nonzero result, releases the decoder and gives the caller false with the saved message.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Has to follow jpeg_read_header, which fills in the defaults, and precede
    // jpeg_start_decompress, which fixes the output.
    info.out_color_space = JCS_RGB;
    if (tooLarge(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "picture too large to draw");
        return false;
    }
    jpeg_start_decompress(&info);
    *w = static_cast<int>(info.output_width);
    *h = static_cast<int>(info.output_height);
    rgb->resize(static_cast<std::size_t>(*w) * *h * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb->data() + static_cast<std::size_t>(info.output_scanline) * *w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::shared_ptr<Pixels> decodeJpeg(const std::string& bytes, std::string* why) {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    char message[JMSG_LENGTH_MAX];
    if (!decodeJpegInto(bytes, &rgb, &w, &h, message)) {
        *why = message;
        return nullptr;
    }
    auto out = std::make_shared<Pixels>();
    out->width = w;
    out->height = h;
    out->texels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < out->texels.size(); ++i)
        out->texels[i] = packRGBA(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255);
    out->opaque = true;
    return out;
}

// A header-only picture (the size and nothing to draw) is expected in sample assets: no log.
bool headerOnly(const std::string& bytes) {
    // No IDAT chunk in a PNG, or no start-of-scan marker in a JPEG, means no image data. Empty
    // bytes answer false, so a file that cannot be read is still logged.
    if (bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0) return bytes.find("IDAT") == std::string::npos;
    if (bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
        return bytes.find("\xff\xda") == std::string::npos;
    return false;
}

std::shared_ptr<const Pixels> pixelsOfFile(const std::string& full, int width, int height) {
    std::string bytes;
    std::string why;
    std::shared_ptr<const Pixels> p;
    if (FileUtils::getInstance()->getContents(full, &bytes)) {
        p = decodeImage(bytes, &why);
        // A size differing from the texture's would make its texel rectangles point at the wrong
        // places; a width of 0 or less skips the test.
        if (p && (p->width != width || p->height != height) && width > 0) {
            why = "its pixels do not match its size";
            p = nullptr;
        }
    } else {
        why = "cannot be read";
    }
    if (!p) {
        if (!headerOnly(bytes))
            android::logPrint(android::LOG_WARN, kTag, "%s: drawn as a placeholder (%s)", full.c_str(), why.c_str());
        p = placeholderFor(full, width, height);
    }
    return p;
}

}  // namespace

bool Pixels::hasInk() const {
    if (placeholder()) return true;
    for (std::uint32_t t : texels)
        if (t >> 24) return true;
    return false;
}

std::shared_ptr<const Pixels> placeholderFor(const std::string& file, int width, int height) {
    // FNV-1a of the base name, turned into a mid-bright hue.
    const std::size_t slash = file.find_last_of('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::uint32_t h = 2166136261u;
    // Hashing the base name alone gives a picture the same colour in whichever folder it lies.
    // Seven bits of hash put each channel at 80 to 207, and the border takes three fifths of that:
    // 48 to 124.
    for (unsigned char c : base) h = (h ^ c) * 16777619u;
    const unsigned r = 80 + (h & 0x7F), g = 80 + ((h >> 8) & 0x7F), b = 80 + ((h >> 16) & 0x7F);
    auto p = std::make_shared<Pixels>();
    p->width = width > 0 ? width : 1;
    p->height = height > 0 ? height : 1;
    p->fill = packRGBA(r, g, b, 255);
    p->border = packRGBA(r * 3 / 5, g * 3 / 5, b * 3 / 5, 255);
    return p;
}

std::shared_ptr<Pixels> decodeImage(const std::string& bytes, std::string* why) {
    // The leading bytes decide, not the file name, so a JPEG saved under a .png name still
    // decodes.
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return decodePng(bytes, why);
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
        return decodeJpeg(bytes, why);
    *why = "not a PNG or JPEG picture";
    return nullptr;
}

std::shared_ptr<const Pixels> texturePixels(Texture* texture) {
    if (!texture) return nullptr;
    if (auto kept = texture->getDrawData()) return std::static_pointer_cast<const Pixels>(kept);
    std::shared_ptr<const Pixels> p;
    const std::string& file = !texture->getSourceFile().empty() ? texture->getSourceFile() : texture->getPath();
    if (!file.empty() && FileUtils::getInstance()->isFileExist(file))
        p = pixelsOfFile(file, texture->getPixelsWide(), texture->getPixelsHigh());
    else
        p = placeholderFor(file, texture->getPixelsWide(), texture->getPixelsHigh());
    // The placeholder is kept as well, so a broken picture is not decoded again on each draw.
    texture->setDrawData(p);
    return p;
}

std::shared_ptr<const Pixels> filePixels(const std::string& file) {
    if (file.empty()) return nullptr;
    if (Texture* t = TextureCache::getInstance()->getTextureForKey(file)) return texturePixels(t);
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) return nullptr;
    static std::mutex mutex;
    // Allocated and not deleted, so no destructor takes the map away at exit while another thread
    // may still use it.
    static auto* own = new std::unordered_map<std::string, std::shared_ptr<const Pixels>>();
    // Held through the decoding, so two threads asking for one file do not decode it twice.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = own->find(full);
    if (it != own->end()) return it->second;
    std::string bytes;
    // Failures return before the map is filled and are tried again on the next call.
    if (!FileUtils::getInstance()->getContents(full, &bytes)) return nullptr;
    int w = 0, h = 0;
    Image::Format f;
    if (!Image::readSize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &w, &h, &f)) return nullptr;
    auto p = pixelsOfFile(full, w, h);
    (*own)[full] = p;
    return p;
}

}  // namespace render
}  // namespace engine
