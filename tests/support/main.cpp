#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tools/host/sanitizer_defaults.h"

namespace {

// Cases that share a process (GBTEST_ONE_PROCESS=1, or a program that runs its cases itself)
// start without the engine state of the case before.
class FreshEngineForEachCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { gbtest::endEarlierCaseScene(); }
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);   // before gtest takes its flags out
    ::testing::InitGoogleTest(&argc, argv);
    // Before any case starts the kit: no default service address is reachable, and a request
    // that leaves the machine fails the case that sent it.
    gbtest::keepRequestsOnLoopback();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineForEachCase);
    int status = 0;
    if (gbtest::runsEachCaseInAChild()) {
        status = gbtest::runEachCaseInAChild(arguments);
    } else {
        status = RUN_ALL_TESTS();
    }
    // Before the exit handlers free what servers and workers use.
    if (!gbtest::endTestProcess()) status = 1;
    return status;
}
