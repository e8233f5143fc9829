// Scripts in the engine's script host for tests: start the host with binding callbacks, run a text
// in the global scope (an uncaught exception fails the test), and catch what a text throws.
#pragma once
#include <initializer_list>
#include <string>

#include "platform/script/ScriptHost.h"

namespace gbtest {

// Starts the host (the engine's script-core helpers first, then the callbacks given, in order)
// on this thread; a host already started is returned as it is.
engine::script::ScriptHost* startScriptHost(std::initializer_list<engine::script::RegisterCallback> callbacks = {});

// Runs code in the global scope and returns its completion value as text (String(value)). An
// uncaught exception is a test failure naming the exception's file, line and message.
std::string js(const std::string& code);

// Runs code that should throw and returns the message of what it threw (its text when it is not
// an Error); a test failure and "" when it ran through.
std::string jsThrows(const std::string& code);

}  // namespace gbtest
