// JSON text to and from the kit's property trees (every value a text, array elements as children
// with empty keys).
#pragma once
#include <boost/property_tree/ptree.hpp>
#include <string>

namespace zelto {

class JsonUtil {
public:
    static std::string json2String(const boost::property_tree::ptree& tree);   // indented form
    // Never raises: text that is not JSON gives an empty tree (and *ok false when asked), so a
    // bad reply from a service is a failure value, not an exception through a worker.
    static boost::property_tree::ptree string2Json(const std::string& text, bool* ok = nullptr);
    static std::string int2String(int n);
};

}  // namespace zelto
