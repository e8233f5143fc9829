/*
 * Passes on two gift settings of the current MM channel object, which is fetched anew on each
 * call.
 */
#include "pay/PayChannel.h"

#include "channel/MMChnlManager.h"

namespace zelto {
namespace pay {
namespace channel {

int giftDelay() { return MMChnlManager::getInstance()->getMMChnl()->giftDelay; }

std::string giftSequence() { return MMChnlManager::getInstance()->getMMChnl()->giftSequence; }

}  // namespace channel
}  // namespace pay
}  // namespace zelto
