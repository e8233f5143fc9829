/*
 * Schedules and cancels local notifications through static Java methods, and remembers their ids
 * in numbered preference slots. notify derives an id from delay and text, hands it to Java and
 * records it in a free slot. cancel and cancelAll call Java first and then release the matching
 * slots. The slots may have gaps, so the loops visit the full range instead of stopping at a free
 * one.
 */
#include "services/Notification.h"

#include <jni.h>

#include <cstdio>

#include "core/JNIHelper.h"
#include "core/Log.h"
#include "core/Preferences.h"

namespace zelto {
namespace notification {
namespace {

const char* kTag = "Notification";
const char* kClass = "com/libZelto/CoreManagerNative";
const std::uint64_t kSeed = 0xc70f6907ULL;
const long long kFree = -1;

std::string slotKey(int slot) {
    char key[32];
    std::snprintf(key, sizeof key, "NotificationId_%d", slot);
    return key;
}

// A slot's stored id; false when the slot is free. The free mark is compared as the stored 64-bit
// value, so an id with all 32 bits set is an id like any other.
bool slotId(int slot, std::uint32_t& id) {
    const long long v = Preferences::getInstance()->getValue<long long>(slotKey(slot), kFree);
    if (v == kFree) return false;
    id = static_cast<std::uint32_t>(static_cast<unsigned long long>(v) & 0xffffffffULL);
    return true;
}

// The int -1 written here has to read back equal to kFree in slotId. The caller flushes, so a loop
// over several slots needs one flush.
void freeSlot(int slot) { Preferences::getInstance()->setValue<int>(slotKey(slot), -1); }

void javaCancel(std::uint32_t id) {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    jclass cls = JNIHelper::findClass(kClass);
    if (!cls) return;
    jmethodID method = env->GetStaticMethodID(cls, "cancleNotification", "(I)V");
    if (method) env->CallStaticVoidMethod(cls, method, static_cast<jint>(id));
    env->DeleteLocalRef(cls);
    // A missing method or a throwing call leaves a Java exception pending, and cancelAll goes on
    // to make more JNI calls on this thread, so it is cleared here.
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

std::uint64_t murmurHash64A(const void* data, std::size_t length, std::uint64_t seed) {
    const std::uint64_t m = 0xc6a4a7935bd1e995ULL;
    const int r = 47;
    std::uint64_t h = seed ^ (static_cast<std::uint64_t>(length) * m);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const std::size_t blocks = length / 8;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t k = 0;
        for (int b = 7; b >= 0; --b) k = (k << 8) | bytes[i * 8 + b];   // little-endian on any host
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    const unsigned char* tail = bytes + blocks * 8;
    const std::size_t rest = length & 7;
    if (rest) {
        std::uint64_t t = 0;
        // The unsigned counter is tested before it is decremented, so it stops cleanly at zero:
        // with 10 bytes there is one block and rest is 2, and tail[1] is read before tail[0].
        for (std::size_t b = rest; b-- > 0;) t = (t << 8) | tail[b];
        h ^= t;
        h *= m;
    }
    // The shifts carry high bits down into the low half, the half that makeId keeps.
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

// Delay 60 and text "Hi" hash the key "60Hi". Interval and extra take no part, so two calls that
// differ in those alone share one id and one slot.
std::uint32_t makeId(std::int64_t delay, const std::string& text) {
    const std::string key = std::to_string(delay) + text;
    return static_cast<std::uint32_t>(murmurHash64A(key.data(), key.size(), kSeed) & 0xffffffffULL);
}

std::uint32_t notify(std::string text, std::int64_t delay, NotifyInteeval interval,
                     std::unordered_map<std::string, std::string> extra) {
    const std::uint32_t id = makeId(delay, text);
    if (JNIEnv* env = JNIHelper::getEnv()) {
        if (jclass cls = JNIHelper::findClass(kClass)) {
            jmethodID method =
                env->GetStaticMethodID(cls, "notifyNotification", "(ILjava/lang/String;JILjava/util/HashMap;)V");
            // A failed lookup leaves an exception pending, which must go before the string and map
            // below are built.
            if (env->ExceptionCheck()) env->ExceptionClear();
            if (method) {
                jstring jtext = zelto::JNIHelper::newJString(env, text);
                jobject map = JNIHelper::map2JavaHashMap(StringMap(extra.begin(), extra.end()));
                log2(kTag, "line32,id = %u", id);
                env->CallStaticVoidMethod(cls, method, static_cast<jint>(id), jtext, static_cast<jlong>(delay),
                                          static_cast<jint>(interval), map);
                log2(kTag, "line34");
                if (jtext) env->DeleteLocalRef(jtext);
                if (map) env->DeleteLocalRef(map);
            }
            env->DeleteLocalRef(cls);
            if (env->ExceptionCheck()) env->ExceptionClear();
        }
    }

    // Keep the id once, in the first free slot.
    int freeSlotNumber = -1;
    bool stored = false;
    // The scan continues past the first free slot because a later one may already hold the id:
    // with slot 0 free and the id in slot 1, nothing new is written.
    for (int slot = 0; slot < kSlots; ++slot) {
        std::uint32_t held = 0;
        if (!slotId(slot, held)) {
            if (freeSlotNumber < 0) freeSlotNumber = slot;
        } else if (held == id) {
            stored = true;
        }
    }
    Preferences* prefs = Preferences::getInstance();
    // With all slots taken the id is still returned, so the caller can cancel it by id, but
    // cancelAll will not find it.
    if (!stored) {
        if (freeSlotNumber >= 0)
            prefs->setValue<unsigned int>(slotKey(freeSlotNumber), id);
        else
            log2(kTag, "all %d notification slots taken, id %u not kept", kSlots, id);
    }
    prefs->flush();
    return id;
}

void cancel(std::uint32_t id) {
    // Java is asked even when no slot holds the id, which covers notifications that found no free
    // slot.
    javaCancel(id);
    for (int slot = 0; slot < kSlots; ++slot) {
        std::uint32_t held = 0;
        if (slotId(slot, held) && held == id) freeSlot(slot);
    }
    Preferences::getInstance()->flush();
}

void cancelAll() {
    for (int slot = 0; slot < kSlots; ++slot) {
        std::uint32_t held = 0;
        if (!slotId(slot, held)) continue;
        javaCancel(held);
        freeSlot(slot);
    }
    Preferences::getInstance()->flush();
}

}  // namespace notification
}  // namespace zelto
