// Images, textures and the texture cache. The engine works with an image's size: PNG (the IHDR
// chunk) and JPEG (the first frame header) give it; any other data fails to decode. Only the
// off-screen renderer (render/) decodes pixels, when a picture is asked for.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace engine {

class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPEG };

    Image() = default;
    bool initWithImageData(const unsigned char* data, std::size_t length);
    bool initWithImageFile(const std::string& path);   // read through FileUtils
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Format getFormat() const { return format_; }
    const std::string& getFilePath() const { return filePath_; }   // full path for files

    // The size in the header of PNG or JPEG data; false for anything else or a damaged header.
    static bool readSize(const unsigned char* data, std::size_t length, int* width, int* height, Format* format);

private:
    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::UNKNOWN;
    std::string filePath_;
};

class Texture : public Ref {
public:
    Texture() = default;
    // Takes the image's size (the image is not kept).
    bool initWithImage(Image* image);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Content size in points (content scale 1): the pixel size.
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // The cache key (full path for files), "" for textures made outside the cache.
    const std::string& getPath() const { return path_; }
    // The image file the texture was made of ("" when made from memory).
    const std::string& getSourceFile() const { return sourceFile_; }
    // Pixels decoded by whoever draws (off-screen pictures only), kept with the texture so that a
    // picture is decoded once; opaque to the engine.
    const std::shared_ptr<const void>& getDrawData() const { return drawData_; }
    void setDrawData(std::shared_ptr<const void> data) { drawData_ = std::move(data); }

private:
    friend class TextureCache;
    int width_ = 0;
    int height_ = 0;
    std::string path_;
    std::string sourceFile_;
    std::shared_ptr<const void> drawData_;
};

class TextureCache : public Ref {
public:
    // The process-wide cache the director hands out.
    static TextureCache* getInstance();
    static void destroyInstance();

    TextureCache() = default;
    ~TextureCache() override;

    // Texture of a file, decoded once and kept by full path; null when missing or undecodable.
    Texture* addImage(const std::string& path);
    // Texture of an image under a key (an existing texture of the key is returned as it is).
    Texture* addImage(Image* image, const std::string& key);
    // By key, full path, or a file name that resolves to a cached full path; null when absent.
    Texture* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size(); }

private:
    std::unordered_map<std::string, Texture*> textures_;   // each retained once
};

}  // namespace engine
