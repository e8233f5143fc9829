// What the payment module reads of the channel switches, at the moment of use.
#pragma once
#include <string>

namespace zelto {
namespace pay {
namespace channel {

int giftDelay();             // seconds; negative: the module's own default
std::string giftSequence();  // comma-separated integers; may be empty

}  // namespace channel
}  // namespace pay
}  // namespace zelto
