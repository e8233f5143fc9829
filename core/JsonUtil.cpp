#include "core/JsonUtil.h"

#include "core/ReplyDepth.h"

#include <boost/property_tree/json_parser.hpp>
#include <sstream>

namespace zelto {

std::string JsonUtil::json2String(const boost::property_tree::ptree& tree) {
    std::ostringstream out;
    try {
        boost::property_tree::write_json(out, tree, true);
    } catch (const boost::property_tree::ptree_error&) {
        return std::string();
    }
    return out.str();
}

boost::property_tree::ptree JsonUtil::string2Json(const std::string& text, bool* ok) {
    boost::property_tree::ptree tree;
    // The reader recurses once per level: a reply nested past any real one would run the stack out.
    if (!reply::jsonDepthWithin(text)) {
        if (ok) *ok = false;
        return tree;
    }
    std::istringstream in(text);
    try {
        boost::property_tree::read_json(in, tree);
    } catch (const boost::property_tree::ptree_error&) {
        if (ok) *ok = false;
        return boost::property_tree::ptree();
    }
    if (ok) *ok = true;
    return tree;
}

std::string JsonUtil::int2String(int n) { return std::to_string(n); }

}  // namespace zelto
