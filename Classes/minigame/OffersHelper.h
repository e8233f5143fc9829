// The game-hall offers of other stores; none on this platform.
#pragma once

class OffersHelper {
public:
    static void launchGNGameHall() {}
    static bool isSupportGamePrivilege() { return false; }
};
