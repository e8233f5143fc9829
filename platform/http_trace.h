// Every HTTP request the library sends is announced here, so the runner can trace them.
#pragma once
#include <functional>
#include <string>

namespace platform {

using HttpObserver = std::function<void(const std::string& method, const std::string& url)>;

void setHttpObserver(HttpObserver observer);   // one at a time; empty to stop
void noteHttpRequest(const std::string& method, const std::string& url);   // any thread

}  // namespace platform
