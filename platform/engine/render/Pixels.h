// Decoded pictures for drawing: premultiplied RGBA texels, or a placeholder (a flat colour with a
// darker one-pixel border) for a picture that holds no image data.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
namespace render {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels;   // premultiplied, 0xAABBGGRR; empty for a placeholder
    std::uint32_t fill = 0, border = 0;  // placeholder colours
    bool opaque = false;                 // every texel's alpha is 255
    bool placeholder() const { return texels.empty(); }
    // Any texel with some alpha (placeholders count as ink).
    bool hasInk() const;
};

// Premultiplied opaque colour from straight components.
inline std::uint32_t packRGBA(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (r * a + 127) / 255 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255) << 16 | a << 24;
}

// The placeholder of a picture: a colour stable for its file name.
std::shared_ptr<const Pixels> placeholderFor(const std::string& file, int width, int height);
// Decodes PNG or JPEG bytes; null when they hold no decodable image (header-only pictures too).
std::shared_ptr<Pixels> decodeImage(const std::string& bytes, std::string* why);
// The pixels of a texture, decoded on first use and kept with the texture; a picture that
// cannot be decoded becomes its placeholder (logged once, when it is not header-only).
std::shared_ptr<const Pixels> texturePixels(Texture* texture);
// The pixels of a picture file through the texture cache (or, for files the cache does not hold,
// a cache of the renderer's own); null when the file is missing.
std::shared_ptr<const Pixels> filePixels(const std::string& file);

}  // namespace render
}  // namespace engine
