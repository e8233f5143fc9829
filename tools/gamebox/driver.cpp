#include "tools/gamebox/driver.h"

namespace runner {
namespace {

// Until the engine exists the runner drives an empty scene.
class EmptyDriver : public Driver {
public:
    void launch() override {}
    void frame(float) override {}
    void touch(float, float) override {}
    bool tap(const std::string& name, std::string* error) override {
        if (error) *error = "no node named \"" + name + "\"";
        return false;
    }
    void back() override {}
    void background() override {}
    void foreground() override {}
    std::string dumpTree() const override { return "Scene \"\"\n"; }
    std::string runningSceneLabel() const override { return "Scene"; }
    bool ended() const override { return false; }
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<EmptyDriver>(); }

}  // namespace runner
