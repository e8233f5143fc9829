// The script facade of payment: a static mirror of zelto::pay::PayManager. Fee tables and payment
// results reach scripts as value copies of the kit's records, taken at the time of the call.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace zelto {
namespace pay {
class FeeInfo;
class FeeItem;
class PayParams;
}  // namespace pay
}  // namespace zelto

namespace jzelto {

class JFeeItem : public engine::Ref {
public:
    static JFeeItem* create();   // fields 0 / empty, autoreleased; null when it cannot be allocated
    static JFeeItem* from(const zelto::pay::FeeItem& item);

    bool init() { return true; }
    int getID() const { return id; }
    int getPrice() const { return price; }
    std::string getCode() const { return code; }
    std::string getDesc() const { return desc; }
    float getGiftCoinPercent() const { return giftCoinPercent; }

    int id = 0;
    int price = 0;   // cents
    std::string code;
    std::string desc;
    float giftCoinPercent = 0.0f;

protected:
    JFeeItem() = default;
};

class JFeeInfo : public engine::Ref {
public:
    static JFeeInfo* create();
    // A copy of the kit's table: its items (in order) and its values; it does not follow the kit.
    static JFeeInfo* from(const zelto::pay::FeeInfo& info);

    bool init() { return true; }
    engine::RefVector<JFeeItem>& getFeeItems() { return feeItems; }
    JFeeItem* getFeeItem(int id);
    JFeeItem* getFeeItem(int id, int price);
    JFeeItem* getFeeItemByCode(std::string code);
    int getFeePriceByID(int id);
    std::map<std::string, std::string> getValues() { return values; }
    // The value's characters, valid while the table lives; null when the key is absent.
    const char* getValueForKey(const char* key);

    engine::RefVector<JFeeItem> feeItems;
    std::map<std::string, std::string> values;

protected:
    JFeeInfo() = default;
};

class JPayParams : public engine::Ref {
public:
    static JPayParams* create();
    static JPayParams* from(const zelto::pay::PayParams& params);

    bool init() { return true; }

    int payTimes = 0;
    int payType = 0;
    int payId = 0;
    int payPrice = 0;   // cents
    std::string payCode;
    std::string payDesc;
    int payResult = 0;   // 0 success
    std::string tradeId;
    std::string reason;
    std::string reasonCode;
    int giftCoinNum = 0;
    float giftCoinPercent = 0.0f;
    float discount = 0.0f;
    std::string userdata;

protected:
    JPayParams() = default;
};

using JPayFinishCallback = std::function<void(JPayParams*)>;

class JPayManager {
public:
    static void init();
    static int getPayOperator();
    static int getMarketType();
    static int getDefaultPayType();
    static std::vector<int> getDefaultPayTypes();   // ascending
    static JFeeInfo* getDefaultFeeInfo();           // null when the kit has none
    static JFeeInfo* getFeeInfo(int payType);
    static void setPayFeeInfoChangedCallback(const std::function<void()>& callback);
    static void setOnPayFinishCallback(const JPayFinishCallback& callback);   // adds, replaces none
    static int addOnPayFinishCallback(const JPayFinishCallback& callback);    // the id, from 1
    static void removeOnPayFinishCallback(int id);
    static int getGiftCtrlFlagUse(int n);
    static bool isCtrlGiftEnable();
    static int getGiftCtrlFlag(int n);
    static void orderPay(int id);
    static void orderPay2(int id, int price);
    static void orderPay3(int id, int price, const std::string& userdata);
    static void orderPay4(int id, int price, int payType, const std::string& userdata);
    static void orderPayByType(int id, int payType);
    static bool isMoreGame();
    static void openMoreGame();
    static bool isExitGame();
    static void openExitGame();
    static void setOnGameExit(const std::function<void()>& callback);
    static int getButtonType(int id);
};

// The module's start-up class.
class JPay {
public:
    static void init();
};

}  // namespace jzelto
