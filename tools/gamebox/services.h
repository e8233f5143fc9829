// Local stand-ins of the maker's online services for the runner: one loopback server answering
// every service from the sample replies of a folder (its routes.txt says which file answers which
// path), so a trial run talks to nobody outside the machine.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/host/http_server.h"

namespace runner {

struct ServiceRoute {
    std::string path;    // "/buttonOrder"
    std::string file;    // relative to the folder
    bool channel = false;   // sent encrypted with the kit's channel cipher
};

// Reads a routes text ("PATH FILE [channel]" a line, "#" comments); false with the line's
// number in error when a line is not such a route.
bool parseServiceRoutes(const std::string& text, std::vector<ServiceRoute>* routes, std::string* error);

class ServiceStandIns {
public:
    // Listens on a free loopback port and serves the folder's routes; false with a reason when
    // its routes.txt or a reply file cannot be read (nothing listens then).
    bool start(const std::string& folder, std::string* error);
    std::string base() const;   // "http://127.0.0.1:PORT"
    const std::vector<ServiceRoute>& routes() const { return routes_; }

private:
    std::unique_ptr<host::LoopbackServer> server_;
    std::vector<ServiceRoute> routes_;
};

}  // namespace runner
