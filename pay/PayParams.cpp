/*
 * Translates a payment record to and from the string map exchanged with Java. toMap writes every
 * field, defaults included, and fromMap reads the same keys back. The two key lists must stay in
 * step with each other and with the Java side: a field added to just one of them is lost on the
 * way.
 */
#include "pay/PayParams.h"

#include "pay/MapFields.h"

namespace zelto {
namespace pay {

using fields::read;
using fields::text;

StringMap PayParams::toMap() const {
    return {
        {"payTimes", text(payTimes_)},
        {"payType", text(payType_)},
        {"payId", text(payId_)},
        {"payPrice", text(payPrice_)},
        {"payCode", payCode_},
        {"payDesc", payDesc_},
        {"payResult", text(payResult_)},
        {"tradeId", tradeId_},
        {"reason", reason_},
        {"reasonCode", reasonCode_},
        {"giftCoinNum", text(giftCoinNum_)},
        {"giftCoinPercent", text(giftCoinPercent_)},
        {"discount", text(discount_)},
        {"userdata", userdata_},
        {"purchaseType", text(purchaseType_)},
        {"expireTime", text(expireTime_)},
    };
}

PayParams PayParams::fromMap(const StringMap& map) {
    // Starts from the field defaults, so an empty map gives id 0, price 0 and a failed result.
    PayParams p;
    read(map, "payTimes", p.payTimes_);
    read(map, "payType", p.payType_);
    read(map, "payId", p.payId_);
    read(map, "payPrice", p.payPrice_);
    read(map, "payCode", p.payCode_);
    read(map, "payDesc", p.payDesc_);
    read(map, "payResult", p.payResult_);
    read(map, "tradeId", p.tradeId_);
    read(map, "reason", p.reason_);
    read(map, "reasonCode", p.reasonCode_);
    read(map, "giftCoinNum", p.giftCoinNum_);
    read(map, "giftCoinPercent", p.giftCoinPercent_);
    read(map, "discount", p.discount_);
    read(map, "userdata", p.userdata_);
    read(map, "purchaseType", p.purchaseType_);
    read(map, "expireTime", p.expireTime_);
    return p;
}

}  // namespace pay
}  // namespace zelto
