/*
 * Builds fee items from given values or from the Java side's text maps, and finds them in a table
 * by id with a linear scan.
 */
#include "pay/FeeInfo.h"

#include <utility>

#include "pay/MapFields.h"

namespace zelto {
namespace pay {

FeeItem::FeeItem(int id, int price, std::string code, std::string desc, float giftCoinPercent, int purchaseType)
    : id_(id),
      price_(price),
      code_(std::move(code)),
      desc_(std::move(desc)),
      giftCoinPercent_(giftCoinPercent),
      purchaseType_(purchaseType) {}

// Never returns null: a key that is absent or unreadable leaves its field at the default, so an
// empty map gives an item with id 0 and price 0.
FeeItemPtr FeeItem::fromMap(const StringMap& map) {
    auto item = std::make_shared<FeeItem>();
    fields::read(map, "id", item->id_);
    fields::read(map, "price", item->price_);
    fields::read(map, "code", item->code_);
    fields::read(map, "desc", item->desc_);
    fields::read(map, "giftCoinPercent", item->giftCoinPercent_);
    fields::read(map, "purchaseType", item->purchaseType_);
    return item;
}

FeeInfo::FeeInfo(int payType, std::vector<FeeItemPtr> items, std::map<std::string, std::string> values)
    : payType_(payType), items_(std::move(items)), values_(std::move(values)) {}

FeeItemPtr FeeInfo::getFeeItem(int id) const {
    // Null entries in the list are skipped.
    for (const auto& item : items_)
        if (item && item->getID() == id) return item;
    return nullptr;
}

int FeeInfo::getFeePriceByID(int id) const {
    const FeeItemPtr item = getFeeItem(id);
    // An existing item may also cost 0; use getFeeItem where the difference matters.
    return item ? item->getPrice() : 0;
}

}  // namespace pay
}  // namespace zelto
