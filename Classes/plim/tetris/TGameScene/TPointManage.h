// The path search of the 10x20 falling-block game (see Classes/plim/common/FallPathSearch.h); its
// expansion counter is its own.
#pragma once
#include "Classes/plim/common/FallPathSearch.h"

struct TBoxMovePath {
    _POINT_TIP from;
    _POINT_TIP to;
    int step = 0;
};

class TPointManage : public fall::PathSearch<10, 20, TBoxMovePath> {};
