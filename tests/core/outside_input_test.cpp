// Bounds on what outside input may cost: the nesting check before the XML reader, the reply
// body cap of the kit's client, addresses built from outside names.
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <sstream>
#include <string>

#include "core/Http.h"
#include "core/KitSettings.h"
#include "core/ReplyDepth.h"
#include "core/Utils.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

namespace http = zelto::http;
namespace pt = boost::property_tree;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// How deep the reader itself nests a text: -1 when it refuses the text.
int readerDepth(const std::string& text) {
    pt::ptree doc;
    try {
        std::istringstream in(text);
        pt::read_xml(in, doc);
    } catch (const pt::ptree_error&) {
        return -1;
    }
    struct Walk {
        static int depth(const pt::ptree& t) {
            int most = 0;
            for (const auto& child : t)
                if (child.first != "<xmlattr>" && child.first != "<xmlcomment>") most = std::max(most, 1 + depth(child.second));
            return most;
        }
    };
    return Walk::depth(doc);
}

TEST(ReplyDepth, XmlCheckLexesAsTheReaderDoes) {
    constexpr int kLimit = 4;
    const std::string five = "<a><b><c><d><e/></d></c></b></a>";   // five levels
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"plain, within", "<a><b><c/></b></a>"},
        {"plain, past", five},
        {"end tags inside an instruction", repeat("<a>", 3) + "<?p " + repeat("</a>", 4) + "?>" + repeat("<a>", 3) +
                                               repeat("</a>", 6)},
        {"'>' inside an instruction", "<a><?p x>y</a></a></a>?><b><c><d><e>x</e></d></c></b></a>"},
        {"end tags inside a declaration", "<?xml version=\"1.0\" x=\"</a></a>\"?><a><b><c><d><e/></d></c></b></a>"},
        {"end tags inside a comment", "<a><!-- </a></a></a> --><b><c><d><e/></d></c></b></a>"},
        {"end tags inside character data", "<a><![CDATA[</a></a>]]><b><c><d><e/></d></c></b></a>"},
        {"end tags inside a document type", "<!DOCTYPE a [<!ENTITY x \"</a></a>\">]><a><b><c><d><e/></d></c></b></a>"},
        {"'>' and end tags in an attribute", "<a x='></a></a>'><b y=\"/>\"><c><d><e/></d></c></b></a>"},
        {"text after a NUL", std::string("<a/>\0", 5) + five},
    };
    for (const auto& c : cases) {
        const int depth = readerDepth(c.text);
        const bool within = zelto::reply::xmlDepthWithin(c.text, kLimit);
        // Whatever the reader can read, the check passes only when the reader stays in the limit.
        if (depth >= 0) {
            EXPECT_EQ(within, depth <= kLimit) << c.what << " (reader depth " << depth << ")";
        }
    }
    // The crafted reply that nests 100 levels deeper per repeat is refused at the real limit.
    const std::string crafted = repeat(repeat("<a>", 100) + "<?p " + repeat("</a>", 101) + "?>", 3);
    EXPECT_FALSE(zelto::reply::xmlDepthWithin(crafted));
}

TEST(HttpBodyCap, LargerBodiesFailAndKeepNothing) {
    gbtest::LoopbackServer server;
    const std::string big(5000, 'x');
    server.route("/plain", gbtest::reply(200, big));
    gbtest::LoopbackServer::Reply packed = gbtest::reply(200, std::string(200000, '0'));
    packed.gzip = true;   // a few hundred bytes on the wire
    server.route("/packed", packed);
    const struct {
        const char* path;
        std::size_t cap;
        int status;
    } cases[] = {
        {"/plain", 5000, 200},
        {"/plain", 4999, 500},
        {"/packed", 200000, 200},
        {"/packed", 199999, 500},   // counted on the unpacked bytes
    };
    for (const auto& c : cases) {
        http::options opts;
        opts.max_body = c.cap;
        const http::response r = http::get(server.url(c.path), opts);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.cap;
        if (c.status == 500) {
            EXPECT_TRUE(r.body.empty()) << c.path << " " << c.cap;
        }
    }
    // Without a cap of its own a request takes the kit's setting.
    zelto::KitSettings::set(zelto::KitSettings::kHttpMaxBody, "4000");
    EXPECT_EQ(http::get(server.url("/plain")).status, 500);
    zelto::KitSettings::clear(zelto::KitSettings::kHttpMaxBody);
    EXPECT_EQ(zelto::KitSettings::getSize(zelto::KitSettings::kHttpMaxBody), 16u << 20);
    EXPECT_EQ(http::get(server.url("/plain")).body, big);
}

TEST(HttpBodyCap, SizeSettingsFallBackToTheirDefaults) {
    const struct {
        const char* value;
        std::size_t expected;
    } cases[] = {{"123", 123}, {"0", 16u << 20}, {"-5", 16u << 20}, {"12k", 16u << 20}, {"", 16u << 20}};
    for (const auto& c : cases) {
        zelto::KitSettings::set(zelto::KitSettings::kHttpMaxBody, c.value);
        EXPECT_EQ(zelto::KitSettings::getSize(zelto::KitSettings::kHttpMaxBody), c.expected) << c.value;
    }
    zelto::KitSettings::clear(zelto::KitSettings::kHttpMaxBody);
}

TEST(Addresses, NamesFromOutsideArePercentEncoded) {
    EXPECT_EQ(zelto::utils::percentEncode("my icon"), "my%20icon");
    EXPECT_EQ(zelto::utils::percentEncode("com.zelto.a-b_c~"), "com.zelto.a-b_c~");
    EXPECT_EQ(zelto::utils::percentEncode("a&b=c?d/#\xE4"), "a%26b%3Dc%3Fd%2F%23%E4");
    // What the encoded name becomes on the server side is the name again.
    gbtest::LoopbackServer server;
    server.route("/x", gbtest::reply(200, "ok"));
    const std::string name = "My Icon & more";
    ASSERT_EQ(http::get(server.url("/x?t=" + zelto::utils::percentEncode(name))).status, 200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].param("t"), name);
}

TEST(Addresses, AnAddressThatCannotBeSentIsLogged) {
    gbtest::LogCapture log;
    const http::response r = http::get("http://127.0.0.1:1/a b?imei=123");
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(log.contains("request not sent: malformed address http://127.0.0.1:1/a b"));
    EXPECT_FALSE(log.contains("imei=123"));
}

}  // namespace
