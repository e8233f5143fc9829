// The script module jsbGameHelper: registers GameHelper on qn.
#pragma once
#include <jsapi.h>

#include "script/jsb_binding.h"

JSB_DECLARE_CLASS_VARIABLES(GameHelper);

void register_all_jsbGameHelper(JSContext* cx, JS::HandleObject global);
