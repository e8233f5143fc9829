// The script module jsbTj: registers JDataTJManager, JTj on qn, in that order.
#pragma once
#include <jsapi.h>

#include "script/jsb_binding.h"

JSB_DECLARE_CLASS_VARIABLES(JDataTJManager);
JSB_DECLARE_CLASS_VARIABLES(JTj);

void register_all_jsbTj(JSContext* cx, JS::HandleObject global);
