/*
 * Keeps the list of service environment entries in one place and gives them all the same base
 * address.
 */
#include "tools/host/service_addresses.h"

#include <cstdlib>

namespace host {

const std::vector<std::string>& serviceAddressVariables() {
    static const std::vector<std::string> names = {
        "ZELTO_TIME_SERVICE",    "ZELTO_CONFIG_SERVICE",   "ZELTO_CONFIG_SERVICE_OVERSEAS", "ZELTO_DATA_SERVICE",
        "ZELTO_CASH_SERVICE",    "ZELTO_REALNAME_SERVICE", "ZELTO_TAVO_AD_SERVICE",         "ZELTO_GAME_SERVICE",
        "ZELTO_RANK_GAME_SERVER", "ZELTO_RANK_USER_SERVER", "ZELTO_RANK_PRESENCE_SERVER",    "ZELTO_RANK_BOARD_SERVER"};
    return names;
}

void pointServicesAt(const std::string& base) {
    // The last argument makes setenv replace values already in the environment, so an inherited
    // address does not survive.
    for (const auto& name : serviceAddressVariables()) setenv(name.c_str(), base.c_str(), 1);
}

}  // namespace host
