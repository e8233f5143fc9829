// The ad manager over a recording platform: every load, open, close and check the manager asks
// of the platform is logged, and the test reports statuses, clicks and results as the platform's
// ad layer would, by item id.
#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ad/ADManagerImpl.h"

namespace adtest {

struct PlatformCall {
    std::string op;        // "source", "load", "open", "close", "check", "result", "splash"
    int id = 0;            // the item's id (0 for "source")
    std::string text;      // the source's fixagent, or the item's placement type
    int status = 0;        // the item's status during the call
    std::vector<int> args; // open: openParam, width, height, x, y; result: the result
    std::thread::id thread;
};

class RecordingPlatform : public zelto::ad::ADManagerImpl {
public:
    static RecordingPlatform* get();   // the manager singleton, made as this class

    zelto::ad::ScreenSize getScreenSize() override { return {640, 1136}; }
    void loadAdSourceOnPlatform(zelto::ad::ADSource* source) override;
    void loadAdOnPlatform(zelto::ad::ADSourceItem* item) override;
    void openAdOnPlatform(zelto::ad::ADSourceItem* item, int openParam, int width, int height, int x, int y) override;
    void closeAdOnPlatform(zelto::ad::ADSourceItem* item) override;
    void closeAllBanner() override {}
    void checkAdOnPlatform(zelto::ad::ADSourceItem* item) override;
    std::string getSupportAgents() override { return "gdt,csj"; }
    void openResult2Android(zelto::ad::ADSourceItem* item, int result) override;
    using zelto::ad::ADManagerImpl::openSplash;
    void openSplash(zelto::ad::ADSourceItem* item) override { record(callOf("splash", item)); }

    std::vector<PlatformCall> calls(const std::string& op = "");
    std::vector<int> ids(const std::string& op);   // the item ids of one kind of call, in order
    void clearCalls();

    // What the platform's ad layer reports, on the calling thread.
    void reportStatus(int id, int status);
    void reportResult(int id, int result);
    void reportClick(int id);
    // Every item of the pool that is loading reports this status (loaded by default).
    void loadAll(int status = zelto::ad::ADSourceItem::STATUS_LOAD_SUCCESS);

private:
    static PlatformCall callOf(const char* op, zelto::ad::ADSourceItem* item);
    void record(PlatformCall call);
    std::mutex mutex_;
    std::vector<PlatformCall> calls_;
};

}  // namespace adtest
