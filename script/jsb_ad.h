// The script module jsbAd: registers JAd, JADManager, JADSourceItem on qn, in that order.
#pragma once
#include <jsapi.h>

#include "script/jsb_binding.h"

JSB_DECLARE_CLASS_VARIABLES(JAd);
JSB_DECLARE_CLASS_VARIABLES(JADManager);
JSB_DECLARE_CLASS_VARIABLES(JADSourceItem);

void register_all_jsbAd(JSContext* cx, JS::HandleObject global);
