// Font faces (read once, kept for the process), the per-code-point face chain, advances and line
// breaking in points.
#include "platform/engine/Font.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"

namespace engine {
namespace font {
namespace {

// A line may be this much wider than its box before it breaks: widths summed in another order
// must not wrap a text in the box it was measured for.
constexpr float kWrapSlack = 0.01f;

// Faces keep their bytes alive; all of it lives until the process ends.
struct Faces {
    FT_Library library = nullptr;
    // FreeType reads a memory face straight from the buffer it was given and does not copy it.
    // `byPath` therefore holds a pointer to each Face, so `bytes` never changes address when
    // entries move or the map grows.
    struct Face {
        std::string bytes;
        FT_Face face = nullptr;
    };
    std::map<std::string, std::unique_ptr<Face>> byPath;   // null = not loadable
    std::map<std::string, std::unique_ptr<Chain>> chains;  // by full path of the text's font ("" = none)
    // The key has no font size, because the stored advance is unscaled and one entry serves a
    // glyph at each size.
    std::map<std::pair<FT_Face, unsigned long>, long> advances;   // font units

    Faces() {
        if (FT_Init_FreeType(&library)) library = nullptr;
    }
    // Faces must go before the library that owns them. The destructor body runs before the members
    // are destroyed, so the font bytes are still there while FreeType closes the faces.
    ~Faces() {
        for (auto& f : byPath)
            if (f.second && f.second->face) FT_Done_Face(f.second->face);
        if (library) FT_Done_FreeType(library);
    }

    // Opens a face once per path and returns it from `byPath` afterwards. A failure is remembered
    // as null, so a missing font is neither read nor logged again. The caller holds Chain::lock(),
    // since nothing here locks.
    FT_Face load(const std::string& path, bool fromAssets) {
        auto it = byPath.find(path);
        if (it != byPath.end()) return it->second ? it->second->face : nullptr;
        auto face = std::make_unique<Face>();
        bool read = false;
        if (fromAssets) {
            read = FileUtils::getInstance()->getContents(path, &face->bytes);
        } else {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                std::stringstream s;
                s << in.rdbuf();
                face->bytes = s.str();
                read = !face->bytes.empty();
            }
        }
        // The order matters: FreeType is called only with a live library and bytes that were read.
        // FT_New_Memory_Face returns nonzero on error, so a damaged file ends up here as well.
        if (!library || !read ||
            FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                               static_cast<FT_Long>(face->bytes.size()), 0, &face->face)) {
            // A missing system font stays silent here; Chain::of warns once if none of them loads.
            if (fromAssets)
                android::logPrint(android::LOG_WARN, "font", "font %s cannot be read; the default font draws", path.c_str());
            byPath[path] = nullptr;
            return nullptr;
        }
        FT_Face f = face->face;
        byPath[path] = std::move(face);
        return f;
    }
};

Faces& faces() {
    static Faces f;
    return f;
}

// Compares the last four characters without regard to case, so "Title.TTF" passes. A bare ".ttf"
// fails the length test because it has no name before the extension.
bool isFontFile(const std::string& path) {
    if (path.size() <= 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf";
}

}  // namespace

std::vector<unsigned long> codePoints(const std::string& s) {
    std::vector<unsigned long> out;
    out.reserve(s.size());   // at most one code point a byte
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        // The high bits of the lead byte give the number of continuation bytes. The 9 marks a byte
        // that cannot lead a sequence, such as a stray continuation byte, and fails the `extra <=
        // 3` test below.
        const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        if (extra == 0) {
            out.push_back(c);
            ++i;
            continue;
        }
        bool ok = extra <= 3 && i + extra < n;   // the whole sequence is there
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. For E2 82
        // AC, cp goes from 0x2 to 0x82 to 0x20AC, the euro sign.
        unsigned long cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Only the bad lead byte is skipped, so decoding picks up again at the next byte: E2 41
        // gives U+FFFD and then 'A', and the letter is not lost.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

const std::vector<std::string>& systemFontPaths() {
    static const std::vector<std::string> paths = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",          // fonts-dejavu-core
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",  // fonts-droid-fallback
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",             // fonts-wqy-microhei
    };
    return paths;
}

// The mutex is recursive because advance() holds it while calling faceFor(), which takes it again.
std::recursive_mutex& Chain::lock() {
    static std::recursive_mutex m;
    return m;
}

// Builds the chain on first request and caches it under the resolved path. Names without a font
// extension leave `own` empty and share one chain of system fonts. The returned reference stays
// valid as `chains` grows, because the map holds pointers and no entry is erased.
const Chain& Chain::of(const std::string& fontFile) {
    std::lock_guard<std::recursive_mutex> hold(lock());
    Faces& all = faces();
    std::string own;
    if (!fontFile.empty() && isFontFile(fontFile)) own = FileUtils::getInstance()->fullPathForFilename(fontFile);
    auto it = all.chains.find(own);
    if (it != all.chains.end()) return *it->second;
    auto chain = std::unique_ptr<Chain>(new Chain());
    if (!own.empty())
        if (FT_Face f = all.load(own, true)) chain->faces_.push_back(f);
    // Shared by all chains and guarded by the lock held here, so the warning appears at most once
    // per process.
    static bool warned = false;
    bool anySystem = false;
    for (const std::string& p : systemFontPaths())
        if (FT_Face f = all.load(p, false)) {
            chain->faces_.push_back(f);
            anySystem = true;
        }
    if (!anySystem && !warned) {
        warned = true;
        android::logPrint(android::LOG_WARN, "font",
                          "no system font (fonts-dejavu-core, fonts-droid-fallback): texts are measured by size only");
    }
    const Chain& out = *chain;
    all.chains[own] = std::move(chain);
    return out;
}

// FreeType uses glyph index 0 for a character the face lacks, so the search goes on to the next
// face until one has a real glyph.
FT_Face Chain::faceFor(unsigned long cp) const {
    std::lock_guard<std::recursive_mutex> hold(lock());
    for (FT_Face f : faces_)
        if (FT_Get_Char_Index(f, cp) != 0) return f;
    return primary();
}

float Chain::advance(unsigned long cp, float size) const {
    std::lock_guard<std::recursive_mutex> hold(lock());
    FT_Face f = faceFor(cp);
    // Without a usable face the width is a fixed share of the size: at size 20, 'a' takes 10 and a
    // CJK character 20. Testing units_per_EM also keeps the division below away from zero.
    if (!f || f->units_per_EM == 0) return cp < 0x80 ? 0.5f * size : size;
    auto& cache = faces().advances;
    const auto key = std::make_pair(f, cp);
    auto it = cache.find(key);
    if (it == cache.end()) {
        long units = 0;
        // With FT_LOAD_NO_SCALE the advance comes in font units. A glyph that fails to load is
        // cached with advance 0 and not tried again.
        if (!FT_Load_Char(f, cp, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) units = f->glyph->advance.x;
        it = cache.emplace(key, units).first;
    }
    // For example, 1024 units in a face of 2048 units per em give 12 points at size 24.
    return static_cast<float>(it->second) * size / static_cast<float>(f->units_per_EM);
}

std::vector<Line> Chain::layout(const std::vector<unsigned long>& text, float size, float width) const {
    std::vector<Line> lines(1);
    // Index of the latest space within the last line, or npos if it has none. It must be reset
    // whenever a new line starts.
    std::size_t lastSpace = std::string::npos;
    auto widthOf = [&](const std::vector<unsigned long>& cps) {
        float w = 0;
        for (unsigned long c : cps) w += advance(c, size);
        return w;
    };
    for (unsigned long cp : text) {
        if (cp == '\n') {
            lines.emplace_back();
            lastSpace = std::string::npos;
            continue;
        }
        const float a = advance(cp, size);
        Line& line = lines.back();
        // A space never starts a new line; it may hang past the edge and is dropped if the next
        // character breaks there. The empty check lets a single character wider than the box have
        // its own line instead of leaving a blank one before it.
        if (width > 0 && line.width + a > width + kWrapSlack && !line.text.empty() && cp != ' ') {
            Line carry;
            // Breaks at the last space, which belongs to neither line. With width 50 and 10 per
            // character, "ab cde" overflows at 'e': "ab" stays with width 20, "cd" is carried
            // over, and 'e' then joins it for 30. With no space, `carry` is empty and the current
            // character starts the new line.
            if (lastSpace != std::string::npos) {
                carry.text.assign(line.text.begin() + static_cast<long>(lastSpace) + 1, line.text.end());
                line.text.resize(lastSpace);
                line.width = widthOf(line.text);
                carry.width = widthOf(carry.text);
            }
            // push_back can move the vector's storage, so `line` must not be used after this; the
            // code below asks for lines.back() again.
            lines.push_back(std::move(carry));
            lastSpace = std::string::npos;
        }
        if (cp == ' ') lastSpace = lines.back().text.size();
        lines.back().text.push_back(cp);
        lines.back().width += a;
    }
    return lines;
}

// Layout returns at least one line, so empty text measures 0 wide and one `size` high. Three lines
// at size 24 are 72 high.
Size measure(const std::string& fontFile, const std::string& text, float size, float wrapWidth) {
    const auto lines = Chain::of(fontFile).layout(codePoints(text), size, wrapWidth);
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    return Size(widest, size * static_cast<float>(lines.size()));
}

}  // namespace font
}  // namespace engine
