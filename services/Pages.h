// Pages opened through the app's Java side (static methods of com/libZelto/CoreManagerNative):
// web pages, the app download, the community, the feedback page and the three channel pages
// whose addresses come from the channel switches.
#pragma once
#include <string>

namespace zelto {

namespace browser {
void open(const std::string& url);                                      // nothing for an empty url
void openDialogWeb(const std::string& url, const std::string& text);    // nothing for an empty url
void openActivityWeb(const std::string& url, const std::string& text);  // nothing for an empty url
void openInnerWeb(const std::string& url);                              // nothing for an empty url
}  // namespace browser

namespace feedback {
void open();   // the feedback page of the real-name and feedback service
void openEmail(const std::string& first, const std::string& second);
}  // namespace feedback

namespace AppDownloaer {
void open(const std::string& url);
}  // namespace AppDownloaer

namespace community {
bool open(const std::string& url);
}  // namespace community

// The channel pages: false without a channel address; the Java result otherwise.
namespace activity {
std::string getUrl();   // channel key "activity"
bool open();
}  // namespace activity

namespace notice {
std::string getUrl();   // channel key "headline"
bool open();
}  // namespace notice

namespace rank {
std::string getUrl();   // channel key "bonus"
bool open();
}  // namespace rank

}  // namespace zelto
