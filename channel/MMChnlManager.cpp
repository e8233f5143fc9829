/*
 * Chooses which set of channel values the app uses and tells listeners when one arrives. init
 * loads the local set first, because its "Debug" value decides whether initNet may download at
 * all. initNet builds the request address once and gives the set to a worker, which retries until
 * the service answers; a reply that parses is saved and announced on the main thread. getMMChnl
 * prefers the downloaded set as soon as it is loaded. mutex_ is not recursive, so the methods let
 * go of it before they call one another.
 */
#include "channel/MMChnlManager.h"

#include <jni.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "channel/Cash.h"
#include "channel/QNTJ.h"
#include "core/AESUtil.h"
#include "core/Base64.h"
#include "core/CoreManager.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "platform/clock.h"
#include "platform/workers.h"

namespace zelto {
namespace {

const char* kTag = "MMChannelLog";
constexpr int kAttempts = 20;
// Counted from the start of one attempt to the start of the next. If no attempt takes longer than
// this, the twentieth starts about 19 * 120 s = 38 minutes after the first.
constexpr long long kAttemptSpacingNanos = 120LL * 1000 * 1000 * 1000;

}  // namespace

// ---- the downloaded set ----

std::string MMChnlNet::genUrl() {
    SysConfig* sys = SysConfig::getInstance();
    const bool overseas = sys->getChannel().find("google") != std::string::npos;
    std::string address =
        KitSettings::get(overseas ? KitSettings::kConfigServiceOverseas : KitSettings::kConfigService) +
        "/MmChnl/" + "v6" + "?";

    // The stored text is sent as it stands and also kept as a number, so that genMMChnl can later
    // take off just what the service was told. Text that is not a number counts as 0.
    const std::string played = Preferences::getInstance()->getValue<std::string>("gametimes", "0");
    sentGameTimes = std::atoll(played.c_str());
    if (sentGameTimes < 0) sentGameTimes = 0;
    const std::pair<const char*, std::string> pairs[] = {
        {"pid", sys->getPrjid()},
        {"net", std::to_string(sys->getNetState())},
        {"lsn", sys->getLsn()},
        {"imsi", sys->getImsi()},
        {"chlid", sys->getMmid()},
        {"imei", sys->getImei()},
        {"appid", sys->getAppid()},
        {"mmappid", sys->getMmAppid()},
        {"mac", sys->getMacaddress()},
        {"cyclepays", std::to_string(sys->getPayTimes())},
        {"wx", sys->get_app_installed("com.tencent.mm") ? "1" : "0"},
        {"adid", sys->getAdvertisingId()},
        {"os_version", sys->getOSVersion()},
        {"uuid", sys->getUUID()},
        {"mobileModel", sys->getMoilemodel()},
        {"deviceType", sys->getDeviceType()},
        {"locale", sys->getCountry()},
        {"gametimes", played},
    };
    std::string param;
    for (const auto& p : pairs) {
        if (!param.empty()) param += "&";
        param += p.first;
        param += "=";
        param += p.second;
    }
    std::string encrypted;
    AESUtil::getInstance()->cbc_encryp(param, encrypted);
    // The parameters name the device and the player: only their size reaches the log.
    log2(kTag, "param= %zu bytes", param.size());
    log2(kTag, "enc_param= %zu bytes", encrypted.size());
    address += "value=" + encrypted;
    log2(kTag, "%s", (address.substr(0, address.find('?')) + "?value=...").c_str());
    url = address;
    return url;
}

// Blocks its thread while the retries last, so it belongs on a worker. genUrl must have run before
// it: with an empty url nothing is requested and only the main-thread step at the end is posted.
// The result is true only for a reply that was both decrypted and parsed.
bool MMChnlNet::genMMChnl() {
    std::string cashValue = "2";
    bool result = false;
    bool delivered = false;   // the service answered 200: it has the play time we sent
    if (!url.empty()) {
        http::options opts;
        opts.follow_redirects = true;
        opts.cache_resolved = false;
        opts.timeout = 120;
        opts.connecttimeout = 30;
        // A reply larger than any real one fails as a transfer does: nothing of it is kept.
        opts.max_body = KitSettings::getSize(KitSettings::kChannelMaxReply);
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            const http::response reply = http::get(url, opts);
            if (reply.status == 200) {
                // Set before the reply is decrypted, because the service has the play time even if
                // its answer cannot be read. Such an answer also ends the loop: only a status
                // other than 200 is retried.
                delivered = true;
                QNTJ::getInstance()->umengAdReport(6);
                std::string document;
                if (AESUtil::getInstance()->cbc_decrypt(reply.body, document) && initParam(document)) {
                    if (const char* cash = getValueForKey("cash")) cashValue = cash;
                    // Stored last, with release order, so that a thread which sees the flag
                    // through an acquire load also sees the values initParam filled in.
                    inited.store(true, std::memory_order_release);
                    result = true;
                } else {
                    log2(kTag, "genMMChnl  parse data failed!!!");
                }
                break;
            }
            QNTJ::getInstance()->umengAdReport(7);
            log2(kTag, "genMMChnl failed!!!");
            // Tested before the sleep, so the last failure ends at once and no new pause begins
            // while the workers are stopping.
            if (attempt == kAttempts || platform::workersStopping()) break;
            // The time the request took comes off the pause: a failure after 30 s leaves 90 s,
            // passed on as 90000 ms, and one that took 120 s or longer is retried immediately.
            const long long wait = kAttemptSpacingNanos - reply.elapsed;
            if (wait > 0) platform::clock::sleepMillis(wait / 1000000);
        }
    }
    const long long sent = delivered ? sentGameTimes : 0;
    Thread::runOnAppMainThread([cashValue, sent] {
        // Subtracts what was sent instead of storing 0, which keeps the time played during the
        // download: with 300 s sent and 350 s stored by now, 50 s remain for the next request.
        if (sent > 0) CoreManager::takeGameTimes(static_cast<int>(sent));
        Preferences* prefs = Preferences::getInstance();
        // Reported once per installation's preferences, whatever the outcome: after a failed
        // download or a reply without "cash" the value is still the initial "2".
        if (prefs->getValue<std::string>("zelto_isNewUser", "0") != "1") {
            prefs->setValue<std::string>("zelto_isNewUser", "1");
            prefs->flush();
            Cash::getInstance()->reportEvent("cashRetValue", cashValue);
        }
    });
    return result;
}

// ---- the manager ----

MMChnlManager* MMChnlManager::getInstance() {
    static std::once_flag once;
    static MMChnlManager* instance = nullptr;
    std::call_once(once, [] { instance = new MMChnlManager; });
    return instance;
}

void MMChnlManager::init() {
    if (!inited) {
        initLocal();
        initNet();
        inited = true;
    }
    if (Preferences::getInstance()->getValue<std::string>("tj_cash", "0") != "1") {
        // Each init call made before the mark is stored starts another worker, and they all write
        // the same "1". If the workers are stopping when the minute is over, the mark stays unset
        // and a later init arms it again.
        platform::startWorker([] {
            platform::clock::sleepSeconds(60);
            if (platform::workersStopping()) return;
            Thread::runOnAppMainThread([] {
                Preferences* prefs = Preferences::getInstance();
                prefs->setValue<std::string>("tj_cash", "1");
                prefs->flush();
            });
        });
    }
}

std::shared_ptr<MMChnlLocal> MMChnlManager::loadedLocal(bool* loadedNow) {
    // Held during the whole load, so a second thread waits and then finds the set ready instead of
    // loading it again. For the same reason nothing called from here may take mutex_.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!local) local = std::make_shared<MMChnlLocal>();
    if (loadedNow) *loadedNow = false;
    if (!local->isInited()) {
        const bool ok = local->genMMChnl();
        if (ok) {
            if (const char* value = local->getValueForKey("Debug")) debug = std::atoi(value);
        }
        // Reports that a load ran, not that it succeeded: initLocal announces the set after a
        // failed load too.
        if (loadedNow) *loadedNow = true;
    }
    return local;
}

void MMChnlManager::initLocal() {
    bool loadedNow = false;
    std::shared_ptr<MMChnlLocal> set = loadedLocal(&loadedNow);
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A Java thread may have loaded it before start-up without telling anybody.
        announce = loadedNow || !localAnnounced_;
        localAnnounced_ = true;
    }
    // Called with the lock released, since onMMChnlChanged takes it again to copy the listeners.
    if (announce) onMMChnlChanged(set.get());
}

void MMChnlManager::initNet() {
    std::shared_ptr<MMChnlNet> set;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // debug is filled in by loadedLocal, so this test only works once the local set has been
        // loaded.
        if (debug == 1) return;
        if (!net) {
            net = std::make_shared<MMChnlNet>();
            net->genUrl();
        }
        if (net->isInited()) return;
        // The worker shares ownership of the set, and genMMChnl runs without the lock, so
        // getMMChnl can go on serving the local set throughout the retries.
        set = net;
    }
    QNTJ::getInstance()->umengAdReport(5);
    platform::startWorker([this, set] {
        if (!set->genMMChnl()) return;
        Thread::runOnAppMainThread([this, set] {
            const std::string document = set->getMMChnl();
            log2(kTag, "initNet  %zu bytes", document.size());
            MMChnlLocal::saveMMChnlToFile(document);
            QNTJ::getInstance()->umengAdReport(8);
            onMMChnlChanged(set.get());
        });
    });
}

// The posted calls carry a bare pointer, so the set must outlive them. The manager's own local and
// net provide that, as the code here assigns each of them only once.
void MMChnlManager::onMMChnlChanged(MMChnl* set) {
    std::vector<Listener> now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now = listeners;
    }
    for (const Listener& listener : now) {
        Listener copy = listener;
        Thread::runOnAppMainThread([copy, set] { copy(set); });
    }
}

// Registration and the two checks share one lock, so a set that finishes loading later finds the
// listener in the list. A listener may get the same set twice, for example when it registers after
// a Java thread loaded the local set but before initLocal announces it.
void MMChnlManager::addMMChnlChangedListener(const Listener& listener) {
    bool localLoaded = false;
    bool netLoaded = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners.push_back(listener);
        localLoaded = local && local->isInited();
        netLoaded = net && net->isInited();
    }
    // The set is taken when the call runs.
    if (localLoaded)
        Thread::runOnAppMainThread([this, listener] {
            std::shared_ptr<MMChnlLocal> set;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                set = local;
            }
            listener(set.get());
        });
    if (netLoaded)
        Thread::runOnAppMainThread([this, listener] {
            std::shared_ptr<MMChnlNet> set;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                set = net;
            }
            listener(set.get());
        });
}

std::shared_ptr<MMChnlLocal> MMChnlManager::getLocal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return local;
}

std::shared_ptr<MMChnlNet> MMChnlManager::getNet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return net;
}

// The pointer stays owned by the manager. A local set that exists is returned even if its load
// failed; no new load is tried here. The first lock ends with its block because both loading paths
// below lock again.
MMChnl* MMChnlManager::getMMChnl() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (net && net->isInited()) return net.get();
        if (local) return local.get();
    }
    if (Thread::isAppMainThread()) {
        initLocal();
    } else {
        // Off the main thread: load under the lock and tell nobody; init announces it.
        loadedLocal(nullptr);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return local.get();
}

}  // namespace zelto

extern "C" JNIEXPORT jstring JNICALL Java_com_libZelto_MmChnlManager_nativeGetValue(JNIEnv* env, jclass, jstring key) {
    if (!env || !key) return nullptr;
    const std::string name = zelto::JNIHelper::jstring2string(env, key);
    // Can run on any Java thread and before init, in which case the first call loads the local set
    // on that thread. A key without a value gives Java null.
    const char* value = zelto::MMChnlManager::getInstance()->getMMChnl()->getValueForKey(name.c_str());
    return value ? zelto::JNIHelper::newJString(env, value) : nullptr;
}
