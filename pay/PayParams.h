// One payment: what was ordered and, once the platform has answered, how it ended.
#pragma once
#include <string>

#include "core/JNIHelper.h"

namespace zelto {
namespace pay {

// Result codes of getPayResult.
enum PayResult {
    PAY_RESULT_SUCCESS = 0,
    PAY_RESULT_FAIL = 1,
    PAY_RESULT_CANCEL = 2,
};

class PayParams {
public:
    int getPayTimes() const { return payTimes_; }
    int getPayType() const { return payType_; }
    int getPayId() const { return payId_; }
    int getPayPrice() const { return payPrice_; }   // cents
    const std::string& getPayCode() const { return payCode_; }
    const std::string& getPayDesc() const { return payDesc_; }
    int getPayResult() const { return payResult_; }   // 0 success
    const std::string& getTradeId() const { return tradeId_; }
    const std::string& getReason() const { return reason_; }
    const std::string& getReasonCode() const { return reasonCode_; }
    int getGiftCoinNum() const { return giftCoinNum_; }
    float getGiftCoinPercent() const { return giftCoinPercent_; }
    float getDiscount() const { return discount_; }
    const std::string& getUserdata() const { return userdata_; }
    int getPurchaseType() const { return purchaseType_; }
    long long getExpireTime() const { return expireTime_; }

    void setPayTimes(int v) { payTimes_ = v; }
    void setPayType(int v) { payType_ = v; }
    void setPayId(int v) { payId_ = v; }
    void setPayPrice(int v) { payPrice_ = v; }
    void setPayCode(const std::string& v) { payCode_ = v; }
    void setPayDesc(const std::string& v) { payDesc_ = v; }
    void setPayResult(int v) { payResult_ = v; }
    void setTradeId(const std::string& v) { tradeId_ = v; }
    void setReason(const std::string& v) { reason_ = v; }
    void setReasonCode(const std::string& v) { reasonCode_ = v; }
    void setGiftCoinNum(int v) { giftCoinNum_ = v; }
    void setGiftCoinPercent(float v) { giftCoinPercent_ = v; }
    void setDiscount(float v) { discount_ = v; }
    void setUserdata(const std::string& v) { userdata_ = v; }
    void setPurchaseType(int v) { purchaseType_ = v; }
    void setExpireTime(long long v) { expireTime_ = v; }

    // The record as the Java side exchanges it: one text per field, keys named after the fields
    // ("payId", "payPrice", "tradeId", ...). A key the map lacks keeps the field's value.
    StringMap toMap() const;
    static PayParams fromMap(const StringMap& map);

private:
    int payTimes_ = 0;
    int payType_ = 0;
    int payId_ = 0;
    int payPrice_ = 0;
    std::string payCode_;
    std::string payDesc_;
    int payResult_ = PAY_RESULT_FAIL;   // a record no platform answered is no success
    std::string tradeId_;
    std::string reason_;
    std::string reasonCode_;
    int giftCoinNum_ = 0;
    float giftCoinPercent_ = 0.0f;
    float discount_ = 0.0f;
    std::string userdata_;
    int purchaseType_ = 0;
    long long expireTime_ = 0;
};

}  // namespace pay
}  // namespace zelto
