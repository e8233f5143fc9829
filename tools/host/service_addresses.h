// The online services' base addresses, pointed at one place for a whole process: the test
// programs point them at a closed loopback port, the runner at its stand-ins. The kit reads these
// environment entries before its built-in defaults (core/KitSettings.h).
#pragma once
#include <string>
#include <vector>

namespace host {

// The environment entries of every service address the kit reads.
const std::vector<std::string>& serviceAddressVariables();
// Points every service address at base ("http://127.0.0.1:PORT", no trailing "/").
void pointServicesAt(const std::string& base);

}  // namespace host
