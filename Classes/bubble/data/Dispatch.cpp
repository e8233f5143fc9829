/*
 * Holds one set of hooks, which install() replaces as a whole and the other functions call
 * through. A hook left empty is tested before the call, so the makers return null, which their
 * callers must expect, and a purchase is only logged.
 */
#include "Classes/bubble/data/Dispatch.h"

#include "platform/engine/Log.h"

namespace bubble::dispatch {

namespace {

// Function-local, so the dispatch's own static set-up may run before this file's.
Hooks& hooks() {
    static Hooks installed;
    return installed;
}

}  // namespace

void install(Hooks h) { hooks() = std::move(h); }

engine::Node* newReceiver() { return hooks().makeReceiver ? hooks().makeReceiver() : nullptr; }

void grantProduct(const std::string& code) {
    if (!hooks().grant) {
        engine::log("dispatch: not installed, purchase %s ignored", code.c_str());
        return;
    }
    hooks().grant(code);
}

engine::Scene* newMapScene() { return hooks().makeMapScene ? hooks().makeMapScene() : nullptr; }

engine::Node* newExitDialog() { return hooks().makeExitDialog ? hooks().makeExitDialog() : nullptr; }

}  // namespace bubble::dispatch
