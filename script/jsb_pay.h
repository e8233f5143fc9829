// The script module jsbPay: registers JPayParams, JFeeInfo, JPay, JPayManager, JFeeItem on qn, in that order.
#pragma once
#include <jsapi.h>

#include "script/jsb_binding.h"

JSB_DECLARE_CLASS_VARIABLES(JPayParams);
JSB_DECLARE_CLASS_VARIABLES(JFeeInfo);
JSB_DECLARE_CLASS_VARIABLES(JPay);
JSB_DECLARE_CLASS_VARIABLES(JPayManager);
JSB_DECLARE_CLASS_VARIABLES(JFeeItem);

void register_all_jsbPay(JSContext* cx, JS::HandleObject global);
