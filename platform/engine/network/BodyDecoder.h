// The decoding and bounding of HTTP reply bodies, shared by the kit's client and the engine's.
#pragma once
#include <zlib.h>

#include <cctype>
#include <cstddef>
#include <string>

namespace engine {
namespace network {

// A reply body, decoded here rather than by libcurl: libcurl hands over whatever a gzip or
// deflate stream cut short gave and reports success, so half a body would pass as 200. The
// body is bounded on its unpacked bytes: past the bound, write fails and overLimit tells why.
// Out is std::string or std::vector<uint8_t>.
template <class Out>
class BodyDecoder {
public:
    BodyDecoder(Out* out, std::size_t limit) : out_(out), limit_(limit) {}
    ~BodyDecoder() { endStream(); }
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // One header line of a reply; each new status line starts a reply of its own (a redirect
    // followed, an interim 100).
    void header(const char* data, size_t size) {
        std::string line(data, size);
        if (line.compare(0, 5, "HTTP/") == 0) {
            endStream();
            coding_ = Coding::Identity;
            started_ = ended_ = false;
            pending_.clear();
            return;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !sameName(line.substr(0, colon), "content-encoding")) return;
        std::string list = line.substr(colon + 1);
        size_t from = 0;
        while (from <= list.size()) {
            size_t comma = list.find(',', from);
            if (comma == std::string::npos) comma = list.size();
            addCoding(trimmed(list.substr(from, comma - from)));
            from = comma + 1;
        }
    }

    // False stops the transfer (a failed transfer): an encoding not asked for, or corrupt data.
    bool write(const char* data, size_t size) {
        if (size == 0) return true;
        switch (coding_) {
            case Coding::Identity:
                return keep(data, size);
            case Coding::Unknown:
                return false;
            case Coding::Gzip:
            case Coding::Deflate:
                return inflateBytes(reinterpret_cast<const unsigned char*>(data), size);
        }
        return false;
    }

    // Whether a compressed body reached the end of its stream (an empty one counts as whole).
    bool overLimit() const { return overLimit_; }
    std::size_t limit() const { return limit_; }

    bool complete() const {
        if (coding_ == Coding::Identity) return true;
        if (coding_ == Coding::Unknown) return false;
        return ended_ || (!started_ && pending_.empty());
    }

private:
    enum class Coding { Identity, Gzip, Deflate, Unknown };

    static bool sameName(const std::string& a, const char* b) {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
        return i == a.size() && !b[i];
    }
    static std::string trimmed(const std::string& t) {
        size_t b = 0, e = t.size();
        while (b < e && std::isspace(static_cast<unsigned char>(t[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
        std::string out = t.substr(b, e - b);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    void addCoding(const std::string& name) {
        Coding c;
        if (name.empty() || name == "identity") return;
        if (name == "gzip" || name == "x-gzip") {
            c = Coding::Gzip;
        } else if (name == "deflate") {
            c = Coding::Deflate;
        } else {
            c = Coding::Unknown;
        }
        // Only one coding can be undone here; a chain of them is not one we asked for.
        coding_ = coding_ == Coding::Identity ? c : Coding::Unknown;
    }

    // Counted on the unpacked bytes, so a small compressed body cannot grow past the bound.
    bool keep(const char* data, size_t size) {
        if (size > limit_ - out_->size()) {
            overLimit_ = true;
            return false;
        }
        const auto* bytes = reinterpret_cast<const typename Out::value_type*>(data);
        out_->insert(out_->end(), bytes, bytes + size);
        return true;
    }

    void endStream() {
        if (zlibOpen_) inflateEnd(&z_);
        zlibOpen_ = false;
    }

    bool inflateBytes(const unsigned char* data, size_t size) {
        if (ended_) return true;   // bytes after the end of the stream are ignored, as libcurl does
        if (!started_) {
            // "deflate" comes wrapped in zlib's header as the standard says, or raw from some
            // servers: the first two bytes tell which.
            if (coding_ == Coding::Deflate && pending_.size() + size < 2) {
                pending_.append(reinterpret_cast<const char*>(data), size);
                return true;
            }
            int bits = 16 + MAX_WBITS;
            if (coding_ == Coding::Deflate) {
                std::string head = pending_ + std::string(reinterpret_cast<const char*>(data), 2 - pending_.size());
                const unsigned cmf = static_cast<unsigned char>(head[0]), flg = static_cast<unsigned char>(head[1]);
                const bool wrapped = (cmf & 0x0F) == Z_DEFLATED && (cmf * 256 + flg) % 31 == 0;
                bits = wrapped ? MAX_WBITS : -MAX_WBITS;
            }
            z_ = z_stream{};
            if (inflateInit2(&z_, bits) != Z_OK) return false;
            zlibOpen_ = true;
            started_ = true;
            if (!pending_.empty()) {
                const std::string held = std::move(pending_);
                pending_.clear();
                if (!inflateBytes(reinterpret_cast<const unsigned char*>(held.data()), held.size())) return false;
                if (ended_) return true;
            }
        }
        z_.next_in = const_cast<unsigned char*>(data);
        z_.avail_in = static_cast<uInt>(size);
        unsigned char buffer[16384];
        do {
            z_.next_out = buffer;
            z_.avail_out = sizeof buffer;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
            if (!keep(reinterpret_cast<const char*>(buffer), sizeof buffer - z_.avail_out)) return false;
            if (rc == Z_STREAM_END) {
                ended_ = true;
                endStream();
                return true;
            }
            if (rc == Z_BUF_ERROR && z_.avail_in == 0) break;
        } while (z_.avail_in > 0 || z_.avail_out == 0);
        return true;
    }

    Out* out_;
    std::size_t limit_;
    Coding coding_ = Coding::Identity;
    z_stream z_{};
    bool zlibOpen_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool overLimit_ = false;
    std::string pending_;   // the first byte of a deflate body, until its second arrives
};

}  // namespace network
}  // namespace engine
