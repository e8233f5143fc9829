/*
 * Joins the pay manager to its Java class in both directions. Outgoing questions and orders each
 * look the class up by name and call a static method with its JNI signature; the signature strings
 * have to match the Java declarations exactly. Incoming exports turn Java maps and arrays into C++
 * records and pass them to the shared instance, which does the locking and the move to the main
 * thread. An order leaves as a HashMap in requestPay, and its result returns as a HashMap in
 * nativeOnPayResult.
 */
#include "pay/PayManagerImplAndroid.h"

#include <map>
#include <vector>

#include "core/JNIHelper.h"
#include "core/Log.h"
#include "core/JavaCall.h"

namespace zelto {
namespace pay {
namespace {

const char* kClass = "com/libPay/PayManagerNative";
const char* kTag = "PayLog";

}  // namespace

void PayManagerImplAndroid::init() {
    // The base runs first, so the first-run time for gift control is stored even when the Java
    // class cannot be found.
    PayManagerImpl::init();
    javacall::StaticClass java(kClass);
    if (!java) {
        log2(kTag, "init: no %s", kClass);
        return;
    }
    java.callVoid("init", "()V");
}

int PayManagerImplAndroid::getPayOperator() {
    // The last argument, 0, is the fallback value handed to the call.
    return javacall::StaticClass(kClass).callInt("getPayOperator", "()I", 0);
}

int PayManagerImplAndroid::getMarketType() { return javacall::StaticClass(kClass).callInt("getMarketType", "()I", 0); }

int PayManagerImplAndroid::getDefaultPayType() {
    return javacall::StaticClass(kClass).callInt("getDefaultPayType", "()I", 0);
}

std::set<int> PayManagerImplAndroid::getDefaultPayTypes() {
    return javacall::StaticClass(kClass).callIntArray("getDefaultPayTypes", "()[I");
}

bool PayManagerImplAndroid::isMoreGame() { return javacall::StaticClass(kClass).callBool("isMoreGame", "()Z"); }

void PayManagerImplAndroid::openMoreGame() { javacall::StaticClass(kClass).callVoid("openMoreGame", "()V"); }

bool PayManagerImplAndroid::isExitGame() { return javacall::StaticClass(kClass).callBool("isExitGame", "()Z"); }

void PayManagerImplAndroid::openExitGame() { javacall::StaticClass(kClass).callVoid("openExitGame", "()V"); }

int PayManagerImplAndroid::getButtonType(int id) {
    return javacall::StaticClass(kClass).callInt("getButtonType", "(I)I", 0, static_cast<jint>(id));
}

bool PayManagerImplAndroid::openMarket(const std::string& target) {
    javacall::StaticClass java(kClass);
    // Checked before the string is built, as that needs the class wrapper's JNI environment.
    if (!java) return false;
    javacall::LocalRef text(java.env(), javacall::newString(java.env(), target));
    return java.callBool("openMarket", "(Ljava/lang/String;)Z", text.get());
}

void PayManagerImplAndroid::requestPay(const PayParams& params) {
    javacall::StaticClass java(kClass);
    if (!java) {
        log2(kTag, "orderPay id=%d: no %s", params.getPayId(), kClass);
        return;
    }
    // The LocalRef keeps the Java map referenced until the call below has returned.
    javacall::LocalRef map(java.env(), javacall::newHashMap(params.toMap()));
    // Without a map there is nothing to send, so the order ends here and no result is reported
    // from this side.
    if (!map.get()) return;
    java.callVoid("orderPay", "(Ljava/util/HashMap;)V", map.get());
}

}  // namespace pay
}  // namespace zelto

using zelto::JNIHelper;
using zelto::pay::FeeInfo;
using zelto::pay::FeeItem;
using zelto::pay::FeeItemPtr;
using zelto::pay::PayManagerImpl;
using zelto::pay::PayParams;

// A fee table for one pay type: its values as a HashMap<String,String>, its items as an array of
// HashMap<String,String> ("id", "price", "code", "desc", "giftCoinPercent", "purchaseType").
extern "C" JNIEXPORT void JNICALL Java_com_libPay_PayManagerNative_nativeInsertFeeInfo(JNIEnv* env, jclass,
                                                                                       jint payType, jobject values,
                                                                                       jobjectArray items) {
    std::vector<FeeItemPtr> list;
    // A null array counts as length 0 and gives a table without items, which still replaces the
    // pay type's earlier table.
    const jsize n = items ? env->GetArrayLength(items) : 0;
    for (jsize i = 0; i < n; ++i) {
        jobject element = env->GetObjectArrayElement(items, i);
        if (env->ExceptionCheck()) {
            // A pending exception has to be cleared before further JNI calls. The items read so
            // far are kept: a failure at index 2 leaves the first two in the table.
            env->ExceptionClear();
            break;
        }
        if (!element) continue;
        list.push_back(FeeItem::fromMap(JNIHelper::javaHashMap2Map(element)));
        // Released in each round, since local references otherwise pile up until the native method
        // returns and a long item array could exhaust their table.
        env->DeleteLocalRef(element);
    }
    std::map<std::string, std::string> valueMap;
    for (auto& kv : JNIHelper::javaHashMap2Map(values)) valueMap.insert(kv);
    // The table is complete before it is handed over, so other threads see either the old table or
    // the whole new one.
    PayManagerImpl::getInstance()->insertFeeInfo(std::make_shared<FeeInfo>(payType, std::move(list), std::move(valueMap)));
}

extern "C" JNIEXPORT void JNICALL Java_com_libPay_PayManagerNative_nativeRemoveFeeInfo(JNIEnv*, jclass, jint payType) {
    PayManagerImpl::getInstance()->removeFeeInfo(payType);
}

// A payment's end: the record as a HashMap<String,String> with the keys of PayParams::toMap.
extern "C" JNIEXPORT void JNICALL Java_com_libPay_PayManagerNative_nativeOnPayResult(JNIEnv*, jclass, jobject result) {
    // A map without "payResult" is delivered as a failure, because the record starts out as
    // PAY_RESULT_FAIL.
    PayManagerImpl::getInstance()->payFinished(PayParams::fromMap(JNIHelper::javaHashMap2Map(result)));
}

extern "C" JNIEXPORT void JNICALL Java_com_libPay_PayManagerNative_nativeOnGameExit(JNIEnv*, jclass) {
    PayManagerImpl::getInstance()->gameExit();
}
