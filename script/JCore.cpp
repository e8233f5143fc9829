/*
 * Gives scripts static entry points into the kit, and lets native code call a function on the
 * script object qn. callJsFunc does the most work: it checks host, thread and name, looks the
 * function up, parses the argument text as JSON and only then makes the call, giving up with a log
 * line when one of those steps fails. Most other methods hand their arguments straight to the kit.
 * Prize exchange also converts the result: answerOf copies the kit's answer into an autoreleased
 * JExchangeData, both for the blocking use4 and for the callback of use5.
 */
#include "script/JCore.h"

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/JSON.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>
#include <js/ValueArray.h>
#include <jsapi.h>

#include <memory>
#include <new>
#include <utility>

#include "channel/QNTJ.h"
#include "core/CoreManager.h"
#include "core/FileUtils.h"
#include "core/UserAgreement.h"
#include "platform/android/log.h"
#include "platform/script/ScriptHost.h"
#include "services/Exchange.h"
#include "services/Notification.h"
#include "services/Pages.h"
#include "services/Rank.h"
#include "services/XYXManager.h"

namespace jzelto {
namespace {

const char* kTag = "jsb";

// Accepts ASCII letters, '_' and '$' anywhere and digits after the first character: "a1" passes,
// while "1a", "a.b" and the empty string do not. Names with non-ASCII letters are refused too,
// although JavaScript itself allows them.
bool isIdentifier(const std::string& name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

// Returns void so that callJsFunc can log and leave in a single return statement.
void refuse(const std::string& name, const char* why) {
    android::logPrint(android::LOG_ERROR, kTag, "callJsFunc: %s refused: %s", name.c_str(), why);
}

// Copies the answer, so the script object does not depend on the kit's value. A failed allocation
// gives null, which use4 returns and use5 passes to its callback.
JExchangeData* answerOf(const zelto::exchange::ExchangeData& answer) {
    JExchangeData* data = JExchangeData::create();
    if (!data) return nullptr;
    data->content = answer.content;
    data->state = answer.state;
    return data;
}

}  // namespace

// ---- JCore ----

void JCore::init() {
    // The path is added before the core starts. JCoreManager::init starts the core alone, without
    // this path or the XYXManager.
    zelto::FileUtils::getInstance()->addSearchPath("../../Resources", false);
    zelto::CoreManager::init();
    zelto::XYXManager::getInstance()->init();
}

void JCore::callJsFunc(const std::string& name, const std::string& args) {
    engine::script::ScriptHost* host = engine::script::ScriptHost::current();
    // These checks come before any engine call: a JSContext may be used only on its own thread, so
    // the thread is tested before the context is fetched.
    if (!host || !host->isStarted()) return refuse(name, "no script host");
    if (!host->onHostThread()) return refuse(name, "not on the script thread");
    if (!isIdentifier(name)) return refuse(name, "the name is no identifier");

    JSContext* cx = host->getGlobalContext();
    JS::RootedObject global(cx, host->getGlobalObject());
    // Enters the global's realm until the method returns, so the lookups, the parsing and the call
    // all run in it. Values held across engine calls are rooted, because each such call may run
    // the garbage collector.
    JSAutoRealm realm(cx, global);

    JS::RootedValue qnValue(cx);
    if (!JS_GetProperty(cx, global, "qn", &qnValue) || !qnValue.isObject()) {
        // A failed lookup can leave an exception pending on the context. It is cleared so that it
        // does not surface in some later, unrelated script call.
        JS_ClearPendingException(cx);
        return refuse(name, "there is no qn");
    }
    JS::RootedObject qn(cx, &qnValue.toObject());
    bool own = false;
    JS::RootedValue fn(cx);
    // Only qn's own properties count, so inherited names such as "toString" are refused. The order
    // matters: toObject may be used only after isObject has held.
    if (!JS_HasOwnProperty(cx, qn, name.c_str(), &own) || !own || !JS_GetProperty(cx, qn, name.c_str(), &fn) ||
        !fn.isObject() || !JS::IsCallable(&fn.toObject())) {
        JS_ClearPendingException(cx);
        return refuse(name, "qn has no such function");
    }

    // The arguments are data: the elements of one JSON array.
    const std::string text = "[" + args + "]";
    // With args 1,"a" the text is [1,"a"] and the function gets two arguments; empty args give []
    // and a call without arguments. Text such as 1],[2 becomes [1],[2], which is not one JSON
    // value and is refused below.
    JS::RootedString source(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size())));
    JS::RootedValue parsed(cx);
    bool isArray = false;
    if (!source || !JS_ParseJSON(cx, source, &parsed) || !parsed.isObject() ||
        !JS::IsArrayObject(cx, parsed, &isArray) || !isArray) {
        JS_ClearPendingException(cx);
        return refuse(name, "the arguments are no JSON values");
    }
    JS::RootedObject array(cx, &parsed.toObject());
    uint32_t length = 0;
    // The vector keeps its elements rooted while the loop reads them. It is resized first because
    // JS_GetElement writes into slots that must already exist.
    JS::RootedValueVector argv(cx);
    if (!JS::GetArrayLength(cx, array, &length) || !argv.resize(length)) {
        JS_ClearPendingException(cx);
        return refuse(name, "the arguments cannot be read");
    }
    for (uint32_t i = 0; i < length; ++i) {
        if (!JS_GetElement(cx, array, i, argv[i])) {
            JS_ClearPendingException(cx);
            return refuse(name, "the arguments cannot be read");
        }
    }
    JS::RootedValue ignored(cx);
    // qn is passed as the this value, as in a script's own qn.name(...) call. The function's
    // result is dropped, and an exception it throws is reported rather than cleared, unlike the
    // refusals above.
    if (!JS::Call(cx, qnValue, fn, JS::HandleValueArray(argv), &ignored)) host->reportPendingException();
}

// ---- JCoreManager ----

void JCoreManager::init() { zelto::CoreManager::init(); }
void JCoreManager::onExit() { zelto::CoreManager::onExit(); }
void JCoreManager::setRewardCallback(const RewardCallback& callback) { zelto::CoreManager::setRewardCallback(callback); }
void JCoreManager::giveReward(const std::string& text) { zelto::CoreManager::giveReward(text); }
void JCoreManager::setActive(int state) { zelto::CoreManager::setActive(state); }
void JCoreManager::setGameName(const std::string& name) { zelto::CoreManager::setGameName(name); }
std::string JCoreManager::getGameName() { return zelto::CoreManager::getGameName(); }

// ---- pages ----

std::string JActivity::getUrl() { return zelto::activity::getUrl(); }
bool JActivity::open() { return zelto::activity::open(); }

void JBrowser::open(const std::string& url) { zelto::browser::open(url); }
void JBrowser::openDialogWeb(const std::string& url, const std::string& text) {
    zelto::browser::openDialogWeb(url, text);
}
void JBrowser::openActivityWeb(const std::string& url, const std::string& text) {
    zelto::browser::openActivityWeb(url, text);
}
void JBrowser::openInnerWeb(const std::string& url) { zelto::browser::openInnerWeb(url); }

std::string JNotice::getUrl() { return zelto::notice::getUrl(); }
bool JNotice::open() { return zelto::notice::open(); }

bool JCommunity::open(std::string url) { return zelto::community::open(url); }

std::string JRank::getUrl() { return zelto::rank::getUrl(); }
void JRank::submit(const std::string& lsn, int level, int score, int coins, int total,
                   const std::function<void(int)>& callback, const std::string& topType) {
    // The callback carries a plain int, so it is passed on without the wrapping that
    // JExchange::use5 needs.
    zelto::rank::submit(lsn, level, score, coins, total, callback, topType);
}

bool JUserAgreement::open() { return zelto::UserAgreement::open(); }
bool JUserAgreement::isAccepted() { return zelto::UserAgreement::isAccepted(); }
void JUserAgreement::accept() { zelto::UserAgreement::accept(); }

// ---- exchange ----

JExchangeData* JExchangeData::create() {
    // The nothrow form turns a failed allocation into null instead of an exception. The object
    // belongs to the autorelease pool, so code that keeps it longer must retain it.
    auto* data = new (std::nothrow) JExchangeData;
    if (!data) return nullptr;
    data->autorelease();
    return data;
}

JExchangeData* JExchange::use4(const std::string& prizename, const std::string& name, const std::string& tel,
                               const std::string& address) {
    return answerOf(zelto::exchange::use(prizename, name, tel, address));
}

void JExchange::use5(const std::string& prizename, const std::string& name, const std::string& tel,
                     const std::string& address, const std::function<void(JExchangeData*)>& callback) {
    // The callback arrives by reference and may be gone when the answer comes, so it is copied.
    // Through the shared pointer, copies of the lambda share that one callback object.
    auto script = std::make_shared<const std::function<void(JExchangeData*)>>(callback);
    zelto::exchange::use(prizename, name, tel, address, [script](zelto::exchange::ExchangeData answer) {
        // An empty callback is skipped before answerOf runs, so no answer object is made for it.
        if (*script) (*script)(answerOf(answer));
    });
}

// ---- notifications, rating ----

std::uint32_t JNotification::notify(const std::string& text, std::int64_t delay, int interval,
                                    std::unordered_map<std::string, std::string> extra) {
    // The cast passes the number on unchanged, so a script picks the interval by its enum value.
    // extra was taken by value and can be moved.
    return zelto::notification::notify(text, delay, static_cast<zelto::notification::NotifyInteeval>(interval),
                                       std::move(extra));
}
void JNotification::cancel(std::uint32_t id) { zelto::notification::cancel(id); }
void JNotification::cancelAll() { zelto::notification::cancelAll(); }

bool JInAppAppraise::startAppraise() { return zelto::InAppAppraise::startAppraise(); }
bool JInAppAppraise::startComment() { return zelto::InAppAppraise::startComment(); }

}  // namespace jzelto
