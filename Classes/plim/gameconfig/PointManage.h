// The path search of the 11x13 falling-block game (see Classes/plim/common/FallPathSearch.h).
#pragma once
#include "Classes/plim/common/FallPathSearch.h"

// One logged move of the search; the seed entry has step 0.
struct BoxMovePath {
    _POINT_TIP from;
    _POINT_TIP to;
    int step = 0;
};

class PointManage : public fall::PathSearch<11, 13, BoxMovePath> {};
