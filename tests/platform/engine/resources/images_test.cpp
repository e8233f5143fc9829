// Image sizes from real PNG and JPEG headers, failure on anything else, and the texture cache.
#include <gtest/gtest.h>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Texture.h"
#include "tests/support/harness.h"

namespace {

using engine::Image;
using engine::Texture;
using engine::TextureCache;

// Checks that image sizes are read from PNG and JPEG headers, that damaged or foreign data is
// refused, and that the texture cache shares, drops and remakes textures by key. Fixture files are
// loaded as bytes, which tests decode directly, alter at known header offsets, or write into
// temporary folders for the cache to find. Images and textures are reference counted, so the tests
// release what they create with new, and a texture's count decides whether the cache may drop it.
std::string fixtures() { return gbtest::sourceDir() + "/tests/platform/engine/resources/fixtures/"; }

std::string fixture(const std::string& name) {
    // The path is absolute, so the fixture is found whatever asset root a test has set.
    return engine::FileUtils::getInstance()->getDataFromFile(fixtures() + name);
}

bool decode(Image* image, const std::string& bytes) {
    return image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Images, SizesComeFromRealHeaders) {
    struct Case {
        const char* file;
        int w, h;
        Image::Format format;
    };
    // Written by a stock image encoder: a PNG, a baseline JPEG and a progressive JPEG.
    const std::vector<Case> table = {
        {"w37h21.png", 37, 21, Image::Format::PNG},
        {"w45h30.jpg", 45, 30, Image::Format::JPEG},
        {"w300h7-progressive.jpg", 300, 7, Image::Format::JPEG},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.file);
        Image* image = new Image();
        ASSERT_TRUE(decode(image, fixture(c.file)));
        EXPECT_EQ(image->getWidth(), c.w);
        EXPECT_EQ(image->getHeight(), c.h);
        EXPECT_EQ(image->getFormat(), c.format);
        image->release();
        Image* fromFile = new Image();
        EXPECT_TRUE(fromFile->initWithImageFile(fixtures() + c.file));
        EXPECT_EQ(fromFile->getWidth(), c.w);
        fromFile->release();
    }
}

TEST(Images, AnythingElseFailsToDecode) {
    const std::string png = fixture("w37h21.png");
    const std::string jpg = fixture("w45h30.jpg");
    std::string zeroWidth = png;
    // Bytes 16 to 19 of a PNG hold the width: 8 bytes of signature, 4 of chunk length and 4 of
    // chunk type come before it.
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    std::string notIhdr = png;
    // Byte 12 is the first letter of the first chunk's type, which has to be IHDR.
    notIhdr[12] = 'X';
    // FF C0 marks the frame header of a baseline JPEG, the segment that carries the size.
    const size_t sof = jpg.find("\xff\xc0");
    // Stops here if the marker is absent, since the cuts below are counted from its position.
    ASSERT_NE(sof, std::string::npos);
    // Turns the frame marker into FF DA, the start of a scan, so image data seems to begin before
    // any size is known.
    std::string sosFirst = jpg.substr(0, sof) + "\xff\xda" + jpg.substr(sof + 2);
    // Bytes 4 and 5 are the length of the first segment, after two 2-byte markers; FF FF claims
    // 65535 bytes.
    std::string badLength = jpg.substr(0, 4) + std::string("\xff\xff", 2) + jpg.substr(6);
    // The cuts fall just short of what is needed: IHDR data fills bytes 16 to 28, so 28 bytes lack
    // the last one, and sof + 4 keeps the frame marker and length but not the size.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"empty", ""},
        {"gif", "GIF89a\x10\0\x10\0"},
        {"text", "hello, this is not an image at all"},
        {"png signature only", png.substr(0, 8)},
        {"png cut in the header", png.substr(0, 28)},
        {"png zero width", zeroWidth},
        {"png first chunk not IHDR", notIhdr},
        {"jpeg start only", jpg.substr(0, 2)},
        {"jpeg cut before the frame header", jpg.substr(0, sof + 4)},
        {"jpeg scan before any frame header", sosFirst},
        {"jpeg segment longer than the data", badLength},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.first);
        Image* image = new Image();
        EXPECT_FALSE(decode(image, c.second));
        EXPECT_EQ(image->getWidth(), 0);
        image->release();
    }
    Image* image = new Image();
    EXPECT_FALSE(image->initWithImageFile(fixtures() + "missing.png"));
    image->release();
}

TEST(Images, TexturesAndTheCache) {
    gbtest::TempDir assets;
    assets.write("pic.png", fixture("w37h21.png"));
    assets.write("broken.png", "nope");
    engine::FileUtils::getInstance()->setAssetRoot(assets.path());
    TextureCache* cache = TextureCache::getInstance();

    // The cache keeps its own reference, so the test does not release this pointer.
    Texture* t = cache->addImage("pic.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), engine::Size(37, 21));
    EXPECT_EQ(t->getPath(), assets.file("pic.png"));
    EXPECT_EQ(cache->addImage(assets.file("pic.png")), t);   // cached by full path
    EXPECT_EQ(cache->getTextureForKey("pic.png"), t);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);

    // A texture made outside the cache, and one added for an image under a key.
    Image* image = new Image();
    ASSERT_TRUE(decode(image, fixture("w45h30.jpg")));
    Texture* own = new Texture();
    EXPECT_TRUE(own->initWithImage(image));
    EXPECT_EQ(own->getPixelsWide(), 45);
    Texture* keyed = cache->addImage(image, "avatar:17");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->getTextureForKey("avatar:17"), keyed);
    // A key already in the cache returns the same texture rather than a second one.
    EXPECT_EQ(cache->addImage(image, "avatar:17"), keyed);
    image->release();
    own->release();

    // Only textures held by nobody but the cache are dropped.
    t->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("pic.png"), t);
    EXPECT_EQ(cache->getTextureForKey("avatar:17"), nullptr);
    t->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST(Images, ADroppedTextureComesBackAndADownloadIsReadAnew) {
    gbtest::TempDir assets;
    assets.write("pic.png", fixture("w37h21.png"));
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->setAssetRoot(assets.path());
    TextureCache* cache = TextureCache::getInstance();

    // A packaged picture dropped as unused is made again with its size (not re-read: the same file).
    ASSERT_NE(cache->addImage("pic.png"), nullptr);
    // Nobody retained the texture, so this drops it and the next addImage has to make a new one.
    cache->removeUnusedTextures();
    Texture* again = cache->addImage("pic.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getContentSize(), engine::Size(37, 21));

    // A picture of the writable folder may be downloaded anew under the same name: its new header
    // counts, and a damaged one fails.
    const std::string download = fu->getWritablePath() + "avatar.png";
    // The number is the expected width, and 0 stands for a decode that must fail. The second
    // version is JPEG data under a .png name, so the format has to come from the bytes, not the
    // extension.
    const std::vector<std::pair<std::string, int>> versions = {
        {fixture("w37h21.png"), 37}, {fixture("w45h30.jpg"), 45}, {"not a picture", 0}};
    for (auto& v : versions) {
        SCOPED_TRACE(v.second);
        ASSERT_TRUE(fu->writeDataToFile(v.first, download));
        Image* image = new Image();
        EXPECT_EQ(image->initWithImageFile(download), v.second != 0);
        EXPECT_EQ(image->getWidth(), v.second);
        image->release();
    }
}

}  // namespace
