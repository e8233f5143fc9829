// The engine's log: one line per call, printf-style, through the phone's log under the tag
// "engine" (debug priority), where the harness captures it.
#pragma once

namespace engine {

constexpr const char* kLogTag = "engine";

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
