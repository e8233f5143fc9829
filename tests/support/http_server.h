// The loopback HTTP server of the tests: the one the runner's service stand-ins use too
// (tools/host/http_server.h), under the harness's names.
#pragma once
#include "tests/support/harness.h"
#include "tools/host/http_server.h"

namespace gbtest {

using host::closedPort;
using host::freePort;
using host::gzipBytes;
using host::LoopbackServer;
using host::percentDecode;
using host::rawExchange;
using host::reply;
using host::stopLoopbackServers;

}  // namespace gbtest
