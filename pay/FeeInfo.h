// The fee tables the platform inserts, one per pay type: the purchasable items with their prices
// in cents, and the table's other values. A table is not changed once inserted; the platform
// replaces it whole.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/JNIHelper.h"

namespace zelto {
namespace pay {

class FeeItem;
using FeeItemPtr = std::shared_ptr<FeeItem>;

class FeeItem {
public:
    FeeItem() = default;
    FeeItem(int id, int price, std::string code, std::string desc, float giftCoinPercent = 0.0f,
            int purchaseType = 0);

    int getID() const { return id_; }
    int getPrice() const { return price_; }   // cents
    const std::string& getCode() const { return code_; }
    const std::string& getDesc() const { return desc_; }
    float getGiftCoinPercent() const { return giftCoinPercent_; }
    int getPurchaseType() const { return purchaseType_; }

    // An item as the Java side hands it over: "id", "price", "code", "desc", "giftCoinPercent",
    // "purchaseType".
    static FeeItemPtr fromMap(const StringMap& map);

private:
    int id_ = 0;
    int price_ = 0;
    std::string code_;
    std::string desc_;
    float giftCoinPercent_ = 0.0f;
    int purchaseType_ = 0;
};

class FeeInfo {
public:
    FeeInfo(int payType, std::vector<FeeItemPtr> items, std::map<std::string, std::string> values);

    int getPayType() const { return payType_; }
    const std::vector<FeeItemPtr>& getFeeItems() const { return items_; }
    const std::map<std::string, std::string>& getValues() const { return values_; }

    // The first item with that id; null when none.
    FeeItemPtr getFeeItem(int id) const;
    // Its price in cents; 0 when no item has the id.
    int getFeePriceByID(int id) const;

private:
    int payType_;
    std::vector<FeeItemPtr> items_;
    std::map<std::string, std::string> values_;
};

using FeeInfoPtr = std::shared_ptr<FeeInfo>;

}  // namespace pay
}  // namespace zelto
