// System properties of the phone ("ro.product.model", "ro.build.version.sdk", ...), from
// defaults that tests and the runner can override.
#pragma once
#include <string>

namespace android {

constexpr int kPropertyValueMax = 92;

// Copies the value (at most 91 bytes and a terminating zero) into value; returns its length,
// 0 with an empty value when the property is unknown.
int systemPropertyGet(const char* name, char* value);
std::string systemProperty(const std::string& name);

void setSystemProperty(const std::string& name, const std::string& value);
void resetSystemProperties();   // back to the defaults

}  // namespace android
