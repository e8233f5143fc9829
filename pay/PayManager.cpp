/*
 * Passes each static call of the payment facade on to the one PayManagerImpl instance, which holds
 * the state and applies the rules. Nothing is stored or checked here, so locking, missing fee
 * tables and unknown ids are dealt with behind it. Orders go in through the orderPay family and
 * return no outcome; results arrive later through the pay-finish callbacks, so a callback has to
 * be registered before the result comes in to hear of it.
 */
#include "pay/PayManager.h"

#include "pay/PayManagerImpl.h"

namespace zelto {
namespace pay {
namespace {
// Asked anew on each call; the first call creates the instance, so callbacks can be registered
// even before init().
PayManagerImpl* impl() { return PayManagerImpl::getInstance(); }
}  // namespace

void PayManager::init() { impl()->init(); }
int PayManager::getPayOperator() { return impl()->getPayOperator(); }
int PayManager::getMarketType() { return impl()->getMarketType(); }
int PayManager::getDefaultPayType() { return impl()->getDefaultPayType(); }
std::set<int> PayManager::getDefaultPayTypes() { return impl()->getDefaultPayTypes(); }
FeeInfoPtr PayManager::getDefaultFeeInfo() { return impl()->getDefaultFeeInfo(); }
FeeInfoPtr PayManager::getFeeInfo(int payType) { return impl()->getFeeInfo(payType); }
void PayManager::setPayFeeInfoChangedCallback(const std::function<void()>& callback) {
    impl()->setPayFeeInfoChangedCallback(callback);
}
int PayManager::addOnPayFinishCallback(const PayFinishCallback& callback) {
    return impl()->addOnPayFinishCallback(callback);
}
// The id is dropped here, so a callback that must be removable goes through
// addOnPayFinishCallback. Registering one function twice makes it hear each result twice.
void PayManager::setOnPayFinishCallback(const PayFinishCallback& callback) { impl()->addOnPayFinishCallback(callback); }
void PayManager::removeOnPayFinishCallback(int id) { impl()->removeOnPayFinishCallback(id); }
void PayManager::orderPay(int id, const std::string& userdata) { impl()->orderPay(id, userdata); }
void PayManager::orderPay(int id, int price, const std::string& userdata) { impl()->orderPay(id, price, userdata); }
void PayManager::orderPay(int id, int price, int payType, const std::string& userdata) {
    impl()->orderPay(id, price, payType, userdata);
}
void PayManager::orderPayByType(int id, int payType, const std::string& userdata) {
    impl()->orderPayByType(id, payType, userdata);
}
int PayManager::getGiftCtrlFlagUse(int n) { return impl()->getGiftCtrlFlagUse(n); }
int PayManager::getGiftCtrlFlag(int n) { return impl()->getGiftCtrlFlag(n); }
bool PayManager::isCtrlGiftEnable() { return impl()->isCtrlGiftEnable(); }
bool PayManager::isMoreGame() { return impl()->isMoreGame(); }
void PayManager::openMoreGame() { impl()->openMoreGame(); }
bool PayManager::isExitGame() { return impl()->isExitGame(); }
void PayManager::openExitGame() { impl()->openExitGame(); }
void PayManager::setOnGameExit(const std::function<void()>& callback) { impl()->setOnGameExit(callback); }
int PayManager::getButtonType(int id) { return impl()->getButtonType(id); }
bool PayManager::openMarket(const std::string& target) { return impl()->openMarket(target); }

}  // namespace pay
}  // namespace zelto

// C linkage keeps the symbol unmangled, so it can be found by its plain name.
extern "C" void zelto_pay_PayManager_init() { zelto::pay::PayManager::init(); }
