// The pay manager on the phone: every platform question and order goes to the static methods of
// com/libPay/PayManagerNative; that class answers through the Java_com_libPay_PayManagerNative_*
// exports (fee tables inserted and removed, payment results, the game-exit confirmation).
#pragma once
#include "pay/PayManagerImpl.h"

namespace zelto {
namespace pay {

class PayManagerImplAndroid : public PayManagerImpl {
public:
    void init() override;

    int getPayOperator() override;
    int getMarketType() override;
    int getDefaultPayType() override;
    std::set<int> getDefaultPayTypes() override;
    bool isMoreGame() override;
    void openMoreGame() override;
    bool isExitGame() override;
    void openExitGame() override;
    int getButtonType(int id) override;
    bool openMarket(const std::string& target) override;

protected:
    void requestPay(const PayParams& params) override;
};

}  // namespace pay
}  // namespace zelto
