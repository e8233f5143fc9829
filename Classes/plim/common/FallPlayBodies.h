// The member bodies of fall::FallPlay. A game includes this in one of its source files and
// instantiates its FallPlay there (template class fall::FallPlay<Game, C, R, Cell, Search>;).
#pragma once
#include "Classes/plim/common/FallPlay_controls.h"
#include "Classes/plim/common/FallPlay_hints.h"
#include "Classes/plim/common/FallPlay_piece.h"
#include "Classes/plim/common/FallPlay_rows.h"
#include "Classes/plim/common/FallPlay_tapplace.h"
