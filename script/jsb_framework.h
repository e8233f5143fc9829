// The script module jsbFramework: registers JQDUserDefault on qn.
#pragma once
#include <jsapi.h>

#include "script/jsb_binding.h"

JSB_DECLARE_CLASS_VARIABLES(JQDUserDefault);

void register_all_jsbFramework(JSContext* cx, JS::HandleObject global);
