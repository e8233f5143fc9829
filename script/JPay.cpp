/*
 * Forwards payment calls from scripts to PayManager and turns the kit's records into script
 * objects on the way back. Fee tables and payment results are copied field by field into
 * autoreleased objects, so a script's changes to them never reach the kit. Finish callbacks go
 * through an adapter that makes such a copy for each result before calling the script. The other
 * calls pass straight through, some with an empty userdata filled in.
 */
#include "script/JPay.h"

#include <memory>
#include <new>

#include "pay/PayManager.h"

namespace jzelto {
namespace {

using zelto::pay::PayManager;

// Gives up the creating reference, so whoever wants the object beyond the current pool cycle must
// retain it. Null passes through, which lets the create methods report a failed allocation.
template <class T>
T* autoreleased(T* object) {
    if (object) object->autorelease();
    return object;
}

// A null kit pointer becomes a null result, so a script can tell a missing table from an empty
// one.
JFeeInfo* copyOf(const zelto::pay::FeeInfoPtr& info) { return info ? JFeeInfo::from(*info) : nullptr; }

// Converts a script callback into the kit's type, for both ways of registering one.
zelto::pay::PayFinishCallback finishAdapter(const JPayFinishCallback& callback) {
    // The callable is copied once to the heap and shared, so copies of the adapter refer to the
    // same script function, and the caller's own object may go away after registration.
    auto script = std::make_shared<const JPayFinishCallback>(callback);
    return [script](zelto::pay::PayParams params) {
        JPayParams* copy = JPayParams::from(params);
        // Calling an empty std::function throws, so a registration without a function is passed
        // over here.
        if (*script) (*script)(copy);
    };
}

}  // namespace

// ---- value objects ----

JFeeItem* JFeeItem::create() { return autoreleased(new (std::nothrow) JFeeItem); }

JFeeItem* JFeeItem::from(const zelto::pay::FeeItem& item) {
    JFeeItem* copy = create();
    if (!copy) return nullptr;
    copy->id = item.getID();
    copy->price = item.getPrice();
    copy->code = item.getCode();
    copy->desc = item.getDesc();
    copy->giftCoinPercent = item.getGiftCoinPercent();
    return copy;
}

JFeeInfo* JFeeInfo::create() { return autoreleased(new (std::nothrow) JFeeInfo); }

JFeeInfo* JFeeInfo::from(const zelto::pay::FeeInfo& info) {
    JFeeInfo* copy = create();
    if (!copy) return nullptr;
    for (const zelto::pay::FeeItemPtr& item : info.getFeeItems()) {
        // Null entries are left out, so a position in the copy can be lower than in the kit's
        // list.
        if (item) copy->feeItems.pushBack(JFeeItem::from(*item));
    }
    copy->values = info.getValues();
    return copy;
}

// Linear search in table order; the first match wins. With items (id 1, price 100) and (id 1,
// price 200), this returns the first, while asking for id 1 and price 200 returns the second. The
// item stays the table's, with no reference added for the caller.
JFeeItem* JFeeInfo::getFeeItem(int id) {
    for (JFeeItem* item : feeItems)
        if (item->id == id) return item;
    return nullptr;
}

JFeeItem* JFeeInfo::getFeeItem(int id, int price) {
    for (JFeeItem* item : feeItems)
        if (item->id == id && item->price == price) return item;
    return nullptr;
}

JFeeItem* JFeeInfo::getFeeItemByCode(std::string code) {
    for (JFeeItem* item : feeItems)
        if (item->code == code) return item;
    return nullptr;
}

// An unknown id gives 0, the same answer as an item priced 0; use getFeeItem to tell them apart.
int JFeeInfo::getFeePriceByID(int id) {
    JFeeItem* item = getFeeItem(id);
    return item ? item->price : 0;
}

const char* JFeeInfo::getValueForKey(const char* key) {
    // The lookup builds a std::string from the key, which is undefined for a null pointer.
    if (!key) return nullptr;
    auto it = values.find(key);
    // Points into the map's own text, so changing or erasing that entry invalidates it. A key
    // stored with an empty text gives "", not null.
    return it == values.end() ? nullptr : it->second.c_str();
}

JPayParams* JPayParams::create() { return autoreleased(new (std::nothrow) JPayParams); }

JPayParams* JPayParams::from(const zelto::pay::PayParams& params) {
    JPayParams* copy = create();
    if (!copy) return nullptr;
    copy->payTimes = params.getPayTimes();
    copy->payType = params.getPayType();
    copy->payId = params.getPayId();
    copy->payPrice = params.getPayPrice();
    copy->payCode = params.getPayCode();
    copy->payDesc = params.getPayDesc();
    copy->payResult = params.getPayResult();
    copy->tradeId = params.getTradeId();
    copy->reason = params.getReason();
    copy->reasonCode = params.getReasonCode();
    copy->giftCoinNum = params.getGiftCoinNum();
    copy->giftCoinPercent = params.getGiftCoinPercent();
    copy->discount = params.getDiscount();
    copy->userdata = params.getUserdata();
    return copy;
}

// ---- the facade ----

void JPay::init() { PayManager::init(); }
void JPayManager::init() { PayManager::init(); }
int JPayManager::getPayOperator() { return PayManager::getPayOperator(); }
int JPayManager::getMarketType() { return PayManager::getMarketType(); }
int JPayManager::getDefaultPayType() { return PayManager::getDefaultPayType(); }

std::vector<int> JPayManager::getDefaultPayTypes() {
    const std::set<int> types = PayManager::getDefaultPayTypes();
    // A std::set iterates in ascending order without repeats, so types 3 and 1 arrive as 1, 3.
    return std::vector<int>(types.begin(), types.end());
}

JFeeInfo* JPayManager::getDefaultFeeInfo() { return copyOf(PayManager::getDefaultFeeInfo()); }
JFeeInfo* JPayManager::getFeeInfo(int payType) { return copyOf(PayManager::getFeeInfo(payType)); }

void JPayManager::setPayFeeInfoChangedCallback(const std::function<void()>& callback) {
    PayManager::setPayFeeInfoChangedCallback(callback);
}

// Hands back no id, so a callback that must be removed later has to be registered with
// addOnPayFinishCallback.
void JPayManager::setOnPayFinishCallback(const JPayFinishCallback& callback) {
    PayManager::setOnPayFinishCallback(finishAdapter(callback));
}

int JPayManager::addOnPayFinishCallback(const JPayFinishCallback& callback) {
    return PayManager::addOnPayFinishCallback(finishAdapter(callback));
}

void JPayManager::removeOnPayFinishCallback(int id) { PayManager::removeOnPayFinishCallback(id); }
int JPayManager::getGiftCtrlFlagUse(int n) { return PayManager::getGiftCtrlFlagUse(n); }
bool JPayManager::isCtrlGiftEnable() { return PayManager::isCtrlGiftEnable(); }
int JPayManager::getGiftCtrlFlag(int n) { return PayManager::getGiftCtrlFlag(n); }
// The argument count selects the kit's overload: id alone, id with price, or id with price and pay
// type, each followed by the userdata.
void JPayManager::orderPay(int id) { PayManager::orderPay(id, ""); }
void JPayManager::orderPay2(int id, int price) { PayManager::orderPay(id, price, ""); }
void JPayManager::orderPay3(int id, int price, const std::string& userdata) {
    PayManager::orderPay(id, price, userdata);
}
void JPayManager::orderPay4(int id, int price, int payType, const std::string& userdata) {
    PayManager::orderPay(id, price, payType, userdata);
}
void JPayManager::orderPayByType(int id, int payType) { PayManager::orderPayByType(id, payType, ""); }
bool JPayManager::isMoreGame() { return PayManager::isMoreGame(); }
void JPayManager::openMoreGame() { PayManager::openMoreGame(); }
bool JPayManager::isExitGame() { return PayManager::isExitGame(); }
void JPayManager::openExitGame() { PayManager::openExitGame(); }
void JPayManager::setOnGameExit(const std::function<void()>& callback) { PayManager::setOnGameExit(callback); }
int JPayManager::getButtonType(int id) { return PayManager::getButtonType(id); }

}  // namespace jzelto
