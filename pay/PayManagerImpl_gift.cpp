// Gift control: gift offers stay off for the channel's "giftDelay" seconds after the first run,
// then follow the channel's "giftSequence".
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Preferences.h"
#include "core/Utils.h"
#include "pay/PayChannel.h"
#include "pay/PayManagerImpl.h"
#include "platform/clock.h"

namespace zelto {
namespace pay {
namespace {

const char* kTag = "PayLog";
const char* kStartKey = "GiftCtrlStartTimeMills";   // milliseconds since the epoch
const int kDefaultGiftDelay = 300;                   // seconds
const long long kNoStart = -1;

long long startMillis() { return Preferences::getInstance()->getValue<long long>(kStartKey, kNoStart); }

}  // namespace

void PayManagerImpl::init() {
    if (startMillis() >= 0) return;
    const long long now = platform::clock::wallMillis();
    Preferences* prefs = Preferences::getInstance();
    prefs->setValue<std::string>(kStartKey, std::to_string(now));
    prefs->flush();
    log2(kTag, "gift control starts at %lld", now);
}

bool PayManagerImpl::isCtrlGiftEnable() {
    const long long start = startMillis();
    if (start < 0) return false;
    int delay = channel::giftDelay();
    if (delay < 0) delay = kDefaultGiftDelay;
    const long long now = platform::clock::wallMillis();
    // A clock set back behind the first run cannot hold gifts back for ever.
    if (now < start) return true;
    return now - start >= static_cast<long long>(delay) * 1000;
}

int PayManagerImpl::getGiftCtrlFlag(int n) {
    const std::string sequence = channel::giftSequence();
    const std::vector<std::string> values = utils::splitString(sequence, ",");
    if (values.empty()) return n;
    size_t index = n < 1 ? 0 : static_cast<size_t>(n - 1);
    if (index >= values.size()) index = values.size() - 1;
    return std::atoi(values[index].c_str());
}

int PayManagerImpl::getGiftCtrlFlagUse(int n) {
    if (!isCtrlGiftEnable()) return 0;
    if (n == 2 && getDefaultPayType() == 6) return 8;
    return getGiftCtrlFlag(n);
}

}  // namespace pay
}  // namespace zelto
