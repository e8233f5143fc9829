// Small fixtures for the engine tests: a node that records its life cycle into a shared log.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

namespace enginetest {

using Log = std::vector<std::string>;

// Records onEnter/onExit/cleanup (and pause/resume overrides) as "<name>.<event>".
template <class Base>
class Probe : public Base {
public:
    static Probe* create(const std::string& name, Log* log) {
        auto* p = new Probe;
        p->Base::init();
        p->setName(name);
        p->log_ = log;
        p->autorelease();
        return p;
    }
    void onEnter() override {
        Base::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Base::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExit() override {
        Base::onExit();
        note("exit");
    }
    void cleanup() override {
        Base::cleanup();
        note("cleanup");
    }
    void note(const std::string& what) {
        if (log_) log_->push_back(this->getName() + "." + what);
    }

private:
    Log* log_ = nullptr;
};

using ProbeNode = Probe<engine::Node>;
using ProbeScene = Probe<engine::Scene>;
using ProbeLayer = Probe<engine::Layer>;

}  // namespace enginetest
