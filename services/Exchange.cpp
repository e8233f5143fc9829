/*
 * Sends a prize claim to the configuration service and turns the XML answer into a text and a
 * state number. The blocking use builds the query, performs the GET and passes a status-200 body
 * to parseReply. The overload with a callback runs that same function on a worker and brings the
 * result back to the main thread. Failures are reported through the state number, not by
 * exceptions from the parser.
 */
#include "services/Exchange.h"

#include <sstream>
#include <thread>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "core/Base64.h"
#include "core/Http.h"
#include "core/KitSettings.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "core/ReplyDepth.h"
#include "platform/workers.h"

namespace zelto {
namespace exchange {
namespace {

const char* kPath = "/exchange";

}  // namespace

ExchangeData parseReply(const std::string& body) {
    ExchangeData result;
    // A refusal here or a parse error below returns the untouched default, state -2.
    if (!reply::xmlDepthWithin(body)) return result;
    boost::property_tree::ptree doc;
    try {
        std::istringstream in(body);
        boost::property_tree::read_xml(in, doc);   // no flags: element texts keep their white space
    } catch (const std::exception&) {
        return result;
    }
    // The parser gives comments a key that begins with "<", so a reply made only of comments
    // counts as having no element and keeps -2.
    bool hasElement = false;
    for (const auto& child : doc)
        if (!child.first.empty() && child.first[0] != '<') hasElement = true;
    if (!hasElement) return result;
    if (auto content = doc.get_child_optional("content")) result.content = content->data();
    // From here on the reply counts as XML, so the fallback changes from -2 to -1. A state text of
    // "7" gives 7, while "abc" leaves -1; the content is kept in both cases.
    result.state = -1;
    if (auto state = doc.get_child_optional("state")) {
        if (auto value = state->get_value_optional<std::int32_t>()) result.state = *value;
    }
    return result;
}

ExchangeData use(const std::string& prizename, const std::string& name, const std::string& tel,
                 const std::string& address) {
    SysConfig* sys = SysConfig::getInstance();
    const std::string query = "pid=" + sys->getPrjid() + "&lsn=" + sys->getLsn() + "&imsi=" + sys->getImsi() +
                              "&chlid=" + sys->getMmid() + "&appid=" + sys->getAppid() + "&imei=" + sys->getImei() +
                              "&name=" + name + "&tel=" + tel + "&address=" + address + "&prizename=" + prizename;
    const std::string url = KitSettings::get(KitSettings::kConfigService) + kPath + "?value=" + base64_encode(query);
    http::options options;
    options.follow_redirects = true;
    options.timeout = 10;
    options.connecttimeout = 30;
    const http::response reply = http::get(url, options);
    if (reply.status != 200) {
        ExchangeData failed;
        failed.state = -100;
        return failed;
    }
    return parseReply(reply.body);
}

void use(const std::string& prizename, const std::string& name, std::string tel, const std::string& address,
         const std::function<void(ExchangeData)>& callback) {
    // The strings are captured by value because the caller's references may be gone before the
    // worker runs. An empty callback is allowed: the claim is still sent and its result dropped.
    platform::startWorker([prizename, name, tel, address, callback] {
        const ExchangeData result = use(prizename, name, tel, address);
        Thread::runOnAppMainThread([callback, result] {
            if (callback) callback(result);
        });
    });
}

}  // namespace exchange
}  // namespace zelto
