/*
 * Parses TMX text into plain structs. parseTmx() checks the map size, reads the tilesets, then
 * decodes the data of each layer from CSV, base64 or plain tile elements into one list of gids.
 * Whatever the encoding, a layer must end with exactly width times height entries, because lookups
 * index the list without checking its length. The first problem ends the parse with a reason.
 */
#include "platform/engine/effects/TmxParser.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Returns false so that callers can report and leave in one statement; error may be null.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Collects 6 bits per character and emits a byte whenever 8 are ready, so "AQAA" gives the bytes
// 1, 0, 0. Whitespace is skipped, padding ends the input, and leftover bits that fill no byte are
// dropped.
bool decodeBase64(const std::string& in, std::string& out) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (c == '=') break;
        size_t v = alphabet.find(c);
        if (v == std::string::npos) return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return true;
}

// zlib or gzip stream (inflate detects which); the expected size bounds the output.
bool inflateAll(const std::string& in, size_t expected, std::string& out) {
    out.assign(expected, '\0');
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // 15 allows the largest window, and adding 32 turns on detection of the zlib or gzip header.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&zs, Z_FINISH);
    size_t produced = out.size() - zs.avail_out;
    inflateEnd(&zs);
    // Data longer than expected fills the buffer before the stream ends, and shorter data leaves
    // produced too small, so both are refused.
    if (rc != Z_STREAM_END || produced != expected) return false;
    return true;
}

int intAttr(const tinyxml2::XMLElement* e, const char* name, int def = 0) {
    // The query leaves v untouched when the attribute is missing or not a number, so the default
    // survives.
    int v = def;
    e->QueryIntAttribute(name, &v);
    return v;
}

}  // namespace

bool parseTmx(const std::string& xml, TmxMap& out, std::string* error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return fail(error, "not XML");
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) return fail(error, "no <map>");
    // Filled locally and moved to out only at the end, so a failed parse leaves the caller's map
    // unchanged.
    TmxMap m;
    m.width = intAttr(map, "width");
    m.height = intAttr(map, "height");
    m.tileWidth = intAttr(map, "tilewidth");
    m.tileHeight = intAttr(map, "tileheight");
    if (const char* o = map->Attribute("orientation")) m.orientation = o;
    // The product is taken in 64 bits so it cannot overflow. A map of 5000 by 4000 passes the side
    // limits but is refused, as 20,000,000 cells exceed 16,777,216.
    if (m.width <= 0 || m.height <= 0 || m.width > 100000 || m.height > 100000 ||
        static_cast<long long>(m.width) * m.height > 16 * 1024 * 1024)
        return fail(error, "bad map size");

    for (auto* ts = map->FirstChildElement("tileset"); ts; ts = ts->NextSiblingElement("tileset")) {
        TmxTileset t;
        if (const char* n = ts->Attribute("name")) t.name = n;
        t.firstGid = static_cast<uint32_t>(intAttr(ts, "firstgid", 1));
        t.tileWidth = intAttr(ts, "tilewidth", m.tileWidth);
        t.tileHeight = intAttr(ts, "tileheight", m.tileHeight);
        m.tilesets.push_back(t);
    }

    for (auto* le = map->FirstChildElement("layer"); le; le = le->NextSiblingElement("layer")) {
        TmxLayer layer;
        if (const char* n = le->Attribute("name")) layer.name = n;
        layer.width = intAttr(le, "width", m.width);
        layer.height = intAttr(le, "height", m.height);
        // A layer may state its own size, so it needs its own check; the cell limit also bounds
        // the buffers sized from count below.
        if (layer.width <= 0 || layer.height <= 0 ||
            static_cast<long long>(layer.width) * layer.height > 16 * 1024 * 1024)
            return fail(error, "bad size of layer \"" + layer.name + "\"");
        const size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
        const tinyxml2::XMLElement* data = le->FirstChildElement("data");
        if (!data) return fail(error, "layer \"" + layer.name + "\" has no <data>");
        const char* enc = data->Attribute("encoding");
        const char* comp = data->Attribute("compression");
        const char* text = data->GetText();
        // GetText() gives null when the element has no leading text, which is normal for plain
        // tile elements.
        std::string body = text ? text : "";
        if (enc && std::strcmp(enc, "csv") == 0) {
            const char* p = body.c_str();
            // Runs of commas and whitespace count as one separator, so a trailing comma is
            // harmless. An empty cell, as in "1,,2", yields two gids and not three, which the
            // count check then catches.
            while (*p) {
                while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
                if (!*p) break;
                char* end = nullptr;
                unsigned long v = std::strtoul(p, &end, 10);
                // Without this check, text that is not a number would leave p in place and the
                // loop would never end.
                if (end == p) return fail(error, "bad CSV in layer \"" + layer.name + "\"");
                layer.gids.push_back(static_cast<uint32_t>(v));
                p = end;
            }
        } else if (enc && std::strcmp(enc, "base64") == 0) {
            std::string raw;
            if (!decodeBase64(body, raw)) return fail(error, "bad base64 in layer \"" + layer.name + "\"");
            if (comp && (std::strcmp(comp, "zlib") == 0 || std::strcmp(comp, "gzip") == 0)) {
                std::string plain;
                if (!inflateAll(raw, count * 4, plain))
                    return fail(error, "bad compressed data in layer \"" + layer.name + "\"");
                raw.swap(plain);
            } else if (comp && *comp) {
                return fail(error, std::string("unsupported compression ") + comp);
            }
            // Covers uncompressed data too; the loop below reads 4 bytes per tile and relies on
            // this length.
            if (raw.size() != count * 4) return fail(error, "wrong data length in layer \"" + layer.name + "\"");
            for (size_t i = 0; i < count; ++i) {
                // Gids are little-endian: the bytes 05 00 00 80 give 0x80000005, tile 5 with a
                // flag bit set. Unsigned bytes avoid sign extension.
                const auto* b = reinterpret_cast<const unsigned char*>(raw.data() + i * 4);
                layer.gids.push_back(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
            }
        } else {
            // Plain XML tiles: <tile gid="N"/> per cell.
            for (auto* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
                // A tile without a gid counts as 0, which keeps the cells after it in their
                // places.
                unsigned v = 0;
                t->QueryUnsignedAttribute("gid", &v);
                layer.gids.push_back(v);
            }
        }
        if (layer.gids.size() != count)
            return fail(error, "layer \"" + layer.name + "\" holds " + std::to_string(layer.gids.size()) +
                                   " tiles, expected " + std::to_string(count));
        m.layers.push_back(std::move(layer));
    }
    out = std::move(m);
    return true;
}

}  // namespace engine
