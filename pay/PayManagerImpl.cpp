/*
 * Keeps the fee tables and callbacks, turns order calls into complete PayParams records and brings
 * platform events to the app's main thread. An order takes its price from the caller or from a fee
 * table, passes through order() and leaves by the virtual requestPay; the answer comes back
 * through payFinished. One mutex guards the tables and callbacks, because the platform may call in
 * on any thread. The lock is held just for lookups and changes, not while a callback runs or an
 * order is handed over.
 */
#include "pay/PayManagerImpl.h"

#include <memory>
#include <vector>

#include "core/Log.h"
#include "core/Thread.h"
#include "pay/PayManagerImplAndroid.h"

namespace zelto {
namespace pay {
namespace {

const char* kTag = "PayLog";

// Never destroyed: Java threads and detached workers may still call in while the process exits.
PayManagerImpl* s_instance = nullptr;
std::once_flag s_once;

}  // namespace

PayManagerImpl* PayManagerImpl::getInstance() {
    // Threads that race on the first call wait here until the object is built, so the plain
    // pointer read below is set for each of them.
    std::call_once(s_once, [] { s_instance = new PayManagerImplAndroid; });
    return s_instance;
}

PayManagerImpl::~PayManagerImpl() = default;

FeeInfoPtr PayManagerImpl::getDefaultFeeInfo() { return getFeeInfo(getDefaultPayType()); }

// The shared pointer is copied under the lock, so the caller's table stays alive even if it is
// replaced or removed a moment later.
FeeInfoPtr PayManagerImpl::getFeeInfo(int payType) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = feeInfos_.find(payType);
    return it == feeInfos_.end() ? nullptr : it->second;
}

void PayManagerImpl::setPayFeeInfoChangedCallback(const std::function<void()>& callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    feeInfoChangedCallback_ = callback;
}

void PayManagerImpl::insertFeeInfo(const FeeInfoPtr& info) {
    if (!info) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        feeInfos_[info->getPayType()] = info;
    }
    log2(kTag, "insertFeeInfo payType=%d items=%zu", info->getPayType(), info->getFeeItems().size());
    // Announced after the lock is released, since the callback's delivery takes the same
    // non-recursive mutex.
    feeInfoChanged();
}

void PayManagerImpl::removeFeeInfo(int payType) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Removing a pay type that has no table changes nothing, so no change is announced.
        if (feeInfos_.erase(payType) == 0) return;
    }
    log2(kTag, "removeFeeInfo payType=%d", payType);
    feeInfoChanged();
}

void PayManagerImpl::feeInfoChanged() {
    // The callback in force when the main thread gets to it is the one that hears of the change.
    Thread::runOnAppMainThread([this] {
        std::function<void()> callback;
        {
            // Copied under the lock and called outside it: a callback that calls getFeeInfo or
            // replaces itself would otherwise lock mutex_ a second time on the same thread.
            std::lock_guard<std::mutex> lock(mutex_);
            callback = feeInfoChangedCallback_;
        }
        if (callback) callback();
    });
}

int PayManagerImpl::addOnPayFinishCallback(const PayFinishCallback& callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids count up and are not reused after a removal, so an old id cannot hit a newer callback.
    const int id = nextCallbackId_++;
    payFinishCallbacks_[id] = callback;
    return id;
}

void PayManagerImpl::removeOnPayFinishCallback(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    payFinishCallbacks_.erase(id);
}

void PayManagerImpl::payFinished(const PayParams& params) {
    log2(kTag, "payResult id=%d result=%d payType=%d", params.getPayId(), params.getPayResult(), params.getPayType());
    // Just the ids are collected, which fixes who is told: a callback added after this point does
    // not hear this result. With callbacks 1, 2 and 3, if 1 removes 2 while it runs, the delivery
    // for 2 then finds no entry and 3 is still told.
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : payFinishCallbacks_) ids.push_back(entry.first);
    }
    // One delivery per callback; each looks its callback up when it runs, so one removed in the
    // meantime hears nothing.
    for (int id : ids) {
        // The record is captured by value, because the caller's params may be gone when the main
        // thread gets to the task.
        Thread::runOnAppMainThread([this, id, params] {
            PayFinishCallback callback;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto it = payFinishCallbacks_.find(id);
                if (it == payFinishCallbacks_.end()) return;
                callback = it->second;
            }
            if (callback) callback(params);
        });
    }
}

// The given price is used as it is, even when the table lists another one. The table adds code,
// description, gift percentage and purchase type; without a table or item these keep their
// defaults and the order still goes out.
void PayManagerImpl::order(int id, int price, int payType, const std::string& userdata, const FeeInfoPtr& table) {
    PayParams params;
    params.setPayId(id);
    params.setPayPrice(price);
    params.setPayType(payType);
    params.setUserdata(userdata);
    if (FeeItemPtr item = table ? table->getFeeItem(id) : nullptr) {
        params.setPayCode(item->getCode());
        params.setPayDesc(item->getDesc());
        params.setGiftCoinPercent(item->getGiftCoinPercent());
        params.setPurchaseType(item->getPurchaseType());
    }
    log2(kTag, "orderPay id=%d price=%d payType=%d", id, price, payType);
    requestPay(params);
}

void PayManagerImpl::orderPay(int id, const std::string& userdata) {
    const int payType = getDefaultPayType();
    orderPayByType(id, payType, userdata);
}

void PayManagerImpl::orderPay(int id, int price, const std::string& userdata) {
    orderPay(id, price, getDefaultPayType(), userdata);
}

void PayManagerImpl::orderPay(int id, int price, int payType, const std::string& userdata) {
    // A missing table does not stop an order that brings its own price: id 7 at price 600 is sent
    // without a code, whereas orderPayByType would drop it.
    order(id, price, payType, userdata, getFeeInfo(payType));
}

void PayManagerImpl::orderPayByType(int id, int payType, const std::string& userdata) {
    // One table pointer serves both the price lookup and order(), so price and code come from the
    // same table even if another thread replaces it meanwhile.
    const FeeInfoPtr table = getFeeInfo(payType);
    if (!table) {
        log2(kTag, "orderPay id=%d: no fee table for pay type %d", id, payType);
        return;
    }
    const FeeItemPtr item = table->getFeeItem(id);
    if (!item) {
        log2(kTag, "orderPay id=%d: no fee item in pay type %d", id, payType);
        return;
    }
    order(id, item->getPrice(), payType, userdata, table);
}

void PayManagerImpl::setOnGameExit(const std::function<void()>& callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    onGameExit_ = callback;
}

void PayManagerImpl::gameExit() {
    // The callback is looked up when the task runs, so one set between the platform's answer and
    // the delivery is the one called; with none set the answer is dropped.
    Thread::runOnAppMainThread([this] {
        std::function<void()> callback;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            callback = onGameExit_;
        }
        if (callback) callback();
    });
}

}  // namespace pay
}  // namespace zelto
