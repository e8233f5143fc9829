// The test programs' frame: the kit's workers stop before exit, requests stay on loopback, the
// selected cases run each in a process of its own, and the helpers for ports and programs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/http_trace.h"
#include "platform/workers.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    return rc;
}

// Stopping is for good in a process: this case is the only one of its process that stops.
TEST(KitWorkers, StopEndsTheirSleepsAndWaitsForThemWithABound) {
    gbtest::Latch started, release;
    std::atomic<bool> loopEnded{false};
    platform::startWorker([&] {
        started.open();
        while (!platform::workersStopping()) platform::clock::sleepSeconds(600);
        loopEnded = true;
    });
    platform::startWorker([&] { release.wait(); });
    ASSERT_TRUE(started.wait());
    EXPECT_EQ(platform::runningWorkers(), 2);
    // One worker is not done within the bound: the stop says so.
    EXPECT_FALSE(platform::stopWorkers(std::chrono::milliseconds(50)));
    EXPECT_TRUE(gbtest::waitUntil([&] { return loopEnded.load(); }));   // the long sleep ended at once
    release.open();
    EXPECT_TRUE(platform::stopWorkers(std::chrono::seconds(30)));
    EXPECT_EQ(platform::runningWorkers(), 0);
}

// A settled run: workers take turns in the order they were started, each to its end or its next
// sleep on the manual clock; one waiting for work in a WorkerWait does not hold the settle up, a
// job handed to it as pending work does, and one stuck elsewhere holds it up once, for the bound,
// and is let go.
TEST(KitWorkers, SettledOnesTakeTurnsInStartOrderAndFollowTheClock) {
    platform::testing::useManualClock(1800000000);
    platform::setWorkersSettle(true);
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](const char* what) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(what);
    };
    auto seen = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    };
    gbtest::Latch work, stuck;
    platform::startWorker([&] {
        note("a");
        platform::clock::sleepMillis(100);
        note("a woke");
    });
    platform::startWorker([&] { note("b"); });
    platform::startWorker([&] {
        {
            platform::WorkerWait idle;   // a queue's thread waiting for work
            work.wait();
        }
        note("job");
        platform::endPendingWork();
    });
    int turns = 0;
    ASSERT_TRUE(platform::settleWorkers(std::chrono::seconds(5), &turns));
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(seen(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(platform::settleWorkers(std::chrono::seconds(5), &turns));
    EXPECT_EQ(turns, 0) << "the sleeper's time has not come";
    platform::testing::advanceMillis(100);
    ASSERT_TRUE(platform::settleWorkers(std::chrono::seconds(5)));
    EXPECT_EQ(seen(), (std::vector<std::string>{"a", "b", "a woke"}));
    // a job handed to the queue's thread as pending work is done before the settle ends
    platform::beginPendingWork();
    work.open();
    ASSERT_TRUE(platform::settleWorkers(std::chrono::seconds(5)));
    EXPECT_EQ(seen(), (std::vector<std::string>{"a", "b", "a woke", "job"}));

    platform::startWorker([&] { stuck.wait(); });
    EXPECT_FALSE(platform::settleWorkers(std::chrono::milliseconds(50)));
    EXPECT_TRUE(platform::settleWorkers(std::chrono::milliseconds(50))) << "the stuck one was let go";
    stuck.open();
    platform::setWorkersSettle(false);
    EXPECT_TRUE(gbtest::waitUntil([] { return platform::runningWorkers() == 0; }));
    platform::testing::useRealClock();
}

TEST(TestFrame, ServiceAddressesPointAtAClosedLoopbackPort) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(gbtest::closedPort());
    for (const char* name : {"ZELTO_TIME_SERVICE", "ZELTO_CONFIG_SERVICE", "ZELTO_CONFIG_SERVICE_OVERSEAS",
                             "ZELTO_DATA_SERVICE", "ZELTO_CASH_SERVICE", "ZELTO_REALNAME_SERVICE",
                             "ZELTO_TAVO_AD_SERVICE", "ZELTO_GAME_SERVICE"}) {
        const char* value = std::getenv(name);
        EXPECT_EQ(value ? std::string(value) : "", closed) << name;
    }
    EXPECT_NE(connectTo(gbtest::closedPort()), 0);   // refused
    EXPECT_EQ(gbtest::closedPort(), gbtest::closedPort());
}

TEST(TestFrame, ARequestThatLeavesTheMachineFailsTheCase) {
    for (const char* url : {"https://data.zelto.com/report?a=1", "http://127.0.0.1.example.com/", "http://10.0.0.1:80/"})
        EXPECT_NONFATAL_FAILURE(platform::noteHttpRequest("GET", url), std::string("a request leaves the machine: GET ") + url);
    for (const char* url : {"http://127.0.0.1:8080/x", "http://localhost/x", "http://[::1]:9/x", "http://user@127.0.0.2/",
                            "file:///etc/hostname", "not an address"})
        platform::noteHttpRequest("POST", url);   // no failure
}

TEST(TestFrame, PortsProgramsAndSymbols) {
    const int port = gbtest::freePort();
    EXPECT_GT(port, 0);
    EXPECT_NE(connectTo(port), 0);
    // Each argument reaches the program as one word, blanks and quotes kept.
    gbtest::TempDir dir("with blank");
    const std::string script = dir.write("my tool.sh", "printf '[%s]' \"$@\"; echo; echo err >&2; exit 3\n");
    const gbtest::ProgramRun r = gbtest::runProgram("/bin/sh", {script, "a b", "it's", ""}, "X='1 2' ");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.output, "[a b][it's][]\nerr\n");
    EXPECT_EQ(gbtest::shellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(gbtest::runProgram(dir.file("missing"), {}).status, 127);
    const std::vector<std::string> names = gbtest::exportedSymbols(gbtest::shippedLibraryPath());
    EXPECT_NE(std::find(names.begin(), names.end(), "JNI_OnLoad"), names.end());
    EXPECT_TRUE(gbtest::exportedSymbols(dir.file("missing")).empty());
}

// Two cases that fail when they share a process, for the case after them.
int casesRunHere = 0;
TEST(SharingCases, First) { EXPECT_EQ(++casesRunHere, 1); }
TEST(SharingCases, Second) { EXPECT_EQ(++casesRunHere, 1); }

TEST(TestFrame, SelectedCasesRunEachInAProcessOfItsOwn) {
    const std::string self = gbtest::binaryDir() + "/tests/test_platform";
    // Not a child of a case runner itself, whatever this case runs in.
    gbtest::ProgramRun r = gbtest::runProgram(self, {"--gtest_filter=SharingCases.*"}, "GBTEST_CASE_CHILD= ");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("2 cases, each in a process of its own"), std::string::npos) << r.output;
    r = gbtest::runProgram(self, {"--gtest_filter=SharingCases.*"}, "GBTEST_CASE_CHILD= GBTEST_ONE_PROCESS=1 ");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("[  FAILED  ] SharingCases.Second"), std::string::npos) << r.output;
}

}  // namespace
