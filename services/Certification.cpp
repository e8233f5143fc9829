/*
 * Asks the real-name service about the player and reduces its answer to one short string. Both
 * requests join the device's identity values with their own parameters, send the whole as one
 * base64 value in a GET, and hand a status-200 body to parseData. The reply is JSON whose "body"
 * field holds a second, base64-coded JSON text with the actual fields. The two JNI functions at
 * the end run this on the calling Java thread, which waits for the network.
 */
#include "services/Certification.h"

#include <jni.h>

#include <boost/property_tree/ptree.hpp>

#include "core/Base64.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/JsonUtil.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/SysConfig.h"
#include "core/ReplyDepth.h"

namespace zelto {
namespace {

const char* kPath = "/realAuth/v2";

// The nesting depth is checked before parsing, so a text that is too deep never reaches the
// parser. The output is assigned even when parsing fails; use it only after a true result.
bool readJson(const std::string& text, boost::property_tree::ptree& out) {
    if (!reply::jsonDepthWithin(text)) return false;
    bool ok = false;
    out = JsonUtil::string2Json(text, &ok);
    return ok;
}

std::string request(const std::string& appended) {
    // Stays "0" for each status other than 200, the same answer parseData gives for an unreadable
    // reply.
    std::string result = "0";
    const std::string query = Certification::normalData() + appended;
    const std::string url = KitSettings::get(KitSettings::kRealNameService) + kPath + "?value=" + base64_encode(query);
    http::options options;
    options.follow_redirects = true;
    options.timeout = 60;
    options.connecttimeout = 30;
    const http::response reply = http::get(url, options);
    if (reply.status == 200) {
        // The reply and the result carry the player's identity: only their sizes reach the log.
        log("s_body = %zu bytes ", reply.body.size());
        result = Certification::parseData(reply.body);
        log("ret = %zu bytes ", result.size());
    }
    return result;
}

}  // namespace

std::string Certification::normalData() {
    SysConfig* sys = SysConfig::getInstance();
    return "prjid=" + sys->getPrjid() + "&" + "appid=" + sys->getAppid() + "&" + "imei=" + sys->getImei() + "&" +
           "lsn=" + sys->getLsn() + "&" + "mac=" + sys->getMacaddress();
}

std::string Certification::check() { return request("&handle=query"); }

std::string Certification::certification(std::string name, std::string cardid) {
    return request("&name=" + name + "&cardid=" + cardid + "&handle=auth");
}

std::string Certification::parseData(const std::string& reply) {
    std::string result = "0";
    if (reply.empty()) return result;
    boost::property_tree::ptree top;
    if (!readJson(reply, top)) return result;
    auto body = top.get_child_optional("body");
    if (!body) return result;
    boost::property_tree::ptree decoded;
    if (!readJson(base64_decode(body->get_value<std::string>()), decoded)) return result;
    // An age of 20 with a change of 1 gives "20#1", and without a change just "20". If only the
    // change is present, the initial "0" stays in front: "0#1".
    if (auto age = decoded.get_child_optional("age")) result = age->get_value<std::string>();
    if (auto change = decoded.get_child_optional("change")) result += "#" + change->get_value<std::string>();
    return result;
}

}  // namespace zelto

// The symbol spells out the Java package, class and method, so renaming either side alone breaks
// the lookup.
extern "C" JNIEXPORT jstring JNICALL Java_com_libZelto_CoreManagerNative_nativeCheckCardID(JNIEnv* env, jclass) {
    return zelto::JNIHelper::newJString(env, zelto::Certification::check());
}

extern "C" JNIEXPORT jstring JNICALL Java_com_libZelto_CoreManagerNative_nativeCertification(JNIEnv* env, jclass,
                                                                                           jstring name,
                                                                                           jstring cardid) {
    const std::string n = zelto::JNIHelper::jstring2string(env, name);
    const std::string c = zelto::JNIHelper::jstring2string(env, cardid);
    return zelto::JNIHelper::newJString(env, zelto::Certification::certification(n, c));
}
