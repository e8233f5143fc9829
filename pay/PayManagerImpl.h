// The pay manager's state and rules, shared by every platform: the fee tables, the pay-finish
// callbacks, the orders built from the tables, gift control and the game-exit answer. What only
// the platform knows is virtual; PayManagerImplAndroid asks its Java class.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "pay/FeeInfo.h"
#include "pay/PayManager.h"
#include "pay/PayParams.h"

namespace zelto {
namespace pay {

class PayManagerImpl {
public:
    // Created once, under a once-flag, as the Android implementation; lives for the process.
    static PayManagerImpl* getInstance();
    virtual ~PayManagerImpl();

    virtual void init();

    virtual int getPayOperator() = 0;
    virtual int getMarketType() = 0;
    virtual int getDefaultPayType() = 0;
    virtual std::set<int> getDefaultPayTypes() = 0;
    virtual bool isMoreGame() = 0;
    virtual void openMoreGame() = 0;
    virtual bool isExitGame() = 0;
    virtual void openExitGame() = 0;
    virtual int getButtonType(int id) = 0;
    virtual bool openMarket(const std::string& target) = 0;

    FeeInfoPtr getDefaultFeeInfo();
    FeeInfoPtr getFeeInfo(int payType);
    void setPayFeeInfoChangedCallback(const std::function<void()>& callback);
    // From the platform, on any thread: a table replaces the one of its pay type.
    void insertFeeInfo(const FeeInfoPtr& info);
    void removeFeeInfo(int payType);

    int addOnPayFinishCallback(const PayFinishCallback& callback);
    void removeOnPayFinishCallback(int id);
    // From the platform, on any thread: posts the record to the main thread once per callback.
    void payFinished(const PayParams& params);

    void orderPay(int id, const std::string& userdata);
    void orderPay(int id, int price, const std::string& userdata);
    void orderPay(int id, int price, int payType, const std::string& userdata);
    void orderPayByType(int id, int payType, const std::string& userdata);

    int getGiftCtrlFlagUse(int n);
    int getGiftCtrlFlag(int n);
    bool isCtrlGiftEnable();

    void setOnGameExit(const std::function<void()>& callback);
    void gameExit();   // from the platform, on any thread

protected:
    PayManagerImpl() = default;

    // Hands a complete order to the platform.
    virtual void requestPay(const PayParams& params) = 0;

private:
    void order(int id, int price, int payType, const std::string& userdata, const FeeInfoPtr& table);
    void feeInfoChanged();

    std::mutex mutex_;
    std::map<int, FeeInfoPtr> feeInfos_;
    std::function<void()> feeInfoChangedCallback_;
    std::map<int, PayFinishCallback> payFinishCallbacks_;
    int nextCallbackId_ = 1;
    std::function<void()> onGameExit_;
};

}  // namespace pay
}  // namespace zelto
