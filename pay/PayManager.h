// The payment module's static facade. Fee tables and payment results come from the platform's
// Java side (com/libPay/PayManagerNative); every result, fee-table change and game-exit answer is
// delivered on the app's main thread.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "pay/FeeInfo.h"
#include "pay/PayParams.h"

namespace zelto {
namespace pay {

using PayFinishCallback = std::function<void(PayParams)>;

class PayManager {
public:
    // Starts the pay manager: the Java side's start, and the gift-control first-run time when
    // none is stored yet.
    static void init();

    static int getPayOperator();
    static int getMarketType();
    static int getDefaultPayType();
    static std::set<int> getDefaultPayTypes();

    // Null when the platform inserted no table for the pay type.
    static FeeInfoPtr getDefaultFeeInfo();
    static FeeInfoPtr getFeeInfo(int payType);
    static void setPayFeeInfoChangedCallback(const std::function<void()>& callback);

    // Each payment result reaches every registered callback once; ids start at 1.
    static int addOnPayFinishCallback(const PayFinishCallback& callback);
    static void setOnPayFinishCallback(const PayFinishCallback& callback);   // adds, replaces none
    static void removeOnPayFinishCallback(int id);

    // At the default fee table's price of the id, with the default pay type; nothing without
    // that table or without an item of that id.
    static void orderPay(int id, const std::string& userdata);
    static void orderPay(int id, int price, const std::string& userdata);
    static void orderPay(int id, int price, int payType, const std::string& userdata);
    // At the price of the pay type's own table; nothing without it.
    static void orderPayByType(int id, int payType, const std::string& userdata);

    // Gift control: 0 until the channel's "giftDelay" has passed since the first run, then the
    // n-th value of "giftSequence".
    static int getGiftCtrlFlagUse(int n);
    static int getGiftCtrlFlag(int n);
    static bool isCtrlGiftEnable();

    static bool isMoreGame();
    static void openMoreGame();
    static bool isExitGame();
    static void openExitGame();
    static void setOnGameExit(const std::function<void()>& callback);
    static int getButtonType(int id);
    static bool openMarket(const std::string& target);   // a package name or market link
};

}  // namespace pay
}  // namespace zelto

extern "C" void zelto_pay_PayManager_init();
