/*
 * Runs each settings call on the QDUserDefault singleton, fetched anew every time, so no state is
 * kept here. File names and keys arrive as C texts and are turned into std::string first; values
 * and defaults pass through unchanged.
 */
#include "script/JQDUserDefault.h"

#include "script/QDUserDefault.h"

namespace jzelto {

namespace {
// Building a std::string from a null pointer is undefined, so null becomes the empty text. A null
// key therefore addresses the same entry as the key "".
std::string text(const char* s) { return s ? s : ""; }
}  // namespace

bool JQDUserDefault::setFileName(const char* name) { return QDUserDefault::getInstance()->setFileName(text(name)); }
bool JQDUserDefault::init() { return QDUserDefault::getInstance()->init(); }
void JQDUserDefault::save() { QDUserDefault::getInstance()->save(); }
void JQDUserDefault::setBoolForKey(const char* key, bool value) { QDUserDefault::getInstance()->setBoolForKey(text(key), value); }
bool JQDUserDefault::getBoolForKey(const char* key, bool defaultValue) {
    // The default goes along to the store, which decides when it applies; nothing is checked here.
    return QDUserDefault::getInstance()->getBoolForKey(text(key), defaultValue);
}
void JQDUserDefault::setDoubleForKey(const char* key, double value) {
    QDUserDefault::getInstance()->setDoubleForKey(text(key), value);
}
double JQDUserDefault::getDoubleForKey(const char* key, double defaultValue) {
    return QDUserDefault::getInstance()->getDoubleForKey(text(key), defaultValue);
}
void JQDUserDefault::setIntegerForKey(const char* key, int value) {
    QDUserDefault::getInstance()->setIntegerForKey(text(key), value);
}
int JQDUserDefault::getIntegerForKey(const char* key, int defaultValue) {
    return QDUserDefault::getInstance()->getIntegerForKey(text(key), defaultValue);
}
void JQDUserDefault::setStringForKey(const char* key, std::string value) {
    QDUserDefault::getInstance()->setStringForKey(text(key), value);
}
std::string JQDUserDefault::getStringForKey(const char* key, std::string defaultValue) {
    return QDUserDefault::getInstance()->getStringForKey(text(key), defaultValue);
}

}  // namespace jzelto
