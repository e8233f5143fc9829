// The ad manager over the app's Java ad layer, com/libAD/ADManagerNative: loads, opens, closes
// and checks ads by handing the item's values to static Java methods, and installs the Java ad
// plug-ins shipped in "res/plugins.zpk". The Java side reports back through the
// Java_com_libAD_ADManagerNative_* exports. The manager singleton is made as this class.
#pragma once
#include <string>
#include <vector>

#include "ad/ADManagerImpl.h"

namespace zelto {
namespace ad {

class ADManagerImplAndroid : public ADManagerImpl {
public:
    void init() override;
    ScreenSize getScreenSize() override;
    void loadAdSourceOnPlatform(ADSource* source) override;
    void loadAdOnPlatform(ADSourceItem* item) override;
    void openAdOnPlatform(ADSourceItem* item, int openParam, int width, int height, int x, int y) override;
    void closeAdOnPlatform(ADSourceItem* item) override;
    void closeAllBanner() override {}
    void checkAdOnPlatform(ADSourceItem* item) override;
    std::string getSupportAgents() override;
    void openResult2Android(ADSourceItem* item, int result) override;
    using ADManagerImpl::openSplash;
    void openSplash(ADSourceItem* item) override { (void)item; }
    void setMsgColor(int colour) override;

    // Mounts "res/plugins.zpk" and hands every plug-in named in "plugins/list.txt" to Java.
    virtual void installPlugins();

    // The names of a plug-in list: one a line (CR or LF ends a line), at most 127 characters
    // each; empty lines are skipped.
    static std::vector<std::string> splitPluginList(const std::string& list);
    // Whether a listed name may be read from "plugins/" and handed to Java: not empty, and
    // without "/", "\" or "..", so it names a file of that folder and nothing else.
    static bool isSafePluginName(const std::string& name);

private:
    // Plug-ins, the Java class and its methods, then the configuration; once per process.
    void initBridge();
};

}  // namespace ad
}  // namespace zelto
