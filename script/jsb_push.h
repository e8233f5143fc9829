// The script module jsbPush: registers JPushManager, JPush on qn, in that order.
#pragma once
#include <jsapi.h>

#include "script/jsb_binding.h"

JSB_DECLARE_CLASS_VARIABLES(JPushManager);
JSB_DECLARE_CLASS_VARIABLES(JPush);

void register_all_jsbPush(JSContext* cx, JS::HandleObject global);
