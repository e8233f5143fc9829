// The script module jsbShare: registers JWXShareData, JShare, JShareInfo, JShareManager on qn, in that order.
#pragma once
#include <jsapi.h>

#include "script/jsb_binding.h"

JSB_DECLARE_CLASS_VARIABLES(JWXShareData);
JSB_DECLARE_CLASS_VARIABLES(JShare);
JSB_DECLARE_CLASS_VARIABLES(JShareInfo);
JSB_DECLARE_CLASS_VARIABLES(JShareManager);

void register_all_jsbShare(JSContext* cx, JS::HandleObject global);
