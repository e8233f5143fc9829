/*
 * Passes push calls on to PushManager, with both start-up classes reaching the same init. Only the
 * tag lists change form on the way.
 */
#include "script/JPush.h"

#include <set>

#include "push/PushManager.h"

namespace jzelto {
namespace {

// Sorts the tags and drops repeats: "b", "a", "b" becomes "a", "b". An empty list gives an empty
// set, which is still passed on.
std::set<std::string> asSet(const std::vector<std::string>& tags) {
    return std::set<std::string>(tags.begin(), tags.end());
}

}  // namespace

using zelto::push::PushManager;

void JPush::init(bool flag) { PushManager::init(flag); }
void JPushManager::init(bool flag) { PushManager::init(flag); }
void JPushManager::setDisplayNotificationNumber(int count) { PushManager::setDisplayNotificationNumber(count); }
void JPushManager::addTag(const std::vector<std::string>& tags) { PushManager::addTag(asSet(tags)); }
void JPushManager::removeTag(const std::vector<std::string>& tags) { PushManager::removeTag(asSet(tags)); }
void JPushManager::resetTag() { PushManager::resetTag(); }
void JPushManager::addAlias(std::string alias, int type) { PushManager::addAlias(alias, type); }
std::map<std::string, std::string> JPushManager::getPushInfomations() { return PushManager::getPushInfomations(); }

}  // namespace jzelto
