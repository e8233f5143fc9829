/*
 * Forwards each static analytics call to one shared implementation object, created on first use. A
 * call goes through impl() to getInstance(), which builds the Android implementation once and then
 * hands out the same pointer. The facade keeps no state and checks no arguments, so null texts and
 * odd values reach the implementation unchanged.
 */
#include "tj/DataTJManager.h"

#include <memory>
#include <mutex>

#include "tj/DataTJManagerImplAndroid.h"

namespace zelto {
namespace tj {
namespace {

// Never destroyed: Java threads and detached workers may still call in while the process exits.
DataTJManagerImpl* s_instance = nullptr;
// Guards the creation of s_instance; the pointer is written only under this flag.
std::once_flag s_once;

DataTJManagerImpl* impl() { return DataTJManagerImpl::getInstance(); }

}  // namespace

DataTJManagerImpl* DataTJManagerImpl::getInstance() {
    // Threads that arrive during the first call wait until the object is built, so none gets a
    // null pointer. If the constructor throws, the flag stays unset and the next call tries again.
    std::call_once(s_once, [] { s_instance = new DataTJManagerImplAndroid; });
    return s_instance;
}

DataTJManagerImpl::~DataTJManagerImpl() = default;

void DataTJManager::init() { impl()->init(); }
void DataTJManager::profileSignIn(const char* userId, const char* provider) { impl()->profileSignIn(userId, provider); }
void DataTJManager::profileSignOff() { impl()->profileSignOff(); }
void DataTJManager::setUserLevel(int level) { impl()->setUserLevel(level); }
void DataTJManager::pay(double cash, double coin, int source) { impl()->pay(cash, coin, source); }
void DataTJManager::pay(double cash, const char* item, int count, double price, int source) {
    impl()->pay(cash, item, count, price, source);
}
void DataTJManager::buy(const char* item, int count, double price) { impl()->buy(item, count, price); }
void DataTJManager::use(const char* item, int count, double price) { impl()->use(item, count, price); }
void DataTJManager::bonus(double amount, int source) { impl()->bonus(amount, source); }
void DataTJManager::bonus(const char* item, int count, double price, int source) {
    impl()->bonus(item, count, price, source);
}
void DataTJManager::startLevel(const char* level) { impl()->startLevel(level); }
void DataTJManager::finishLevel(const char* level, const char* reason) { impl()->finishLevel(level, reason); }
void DataTJManager::failLevel(const char* level, const char* reason) { impl()->failLevel(level, reason); }
void DataTJManager::event(const char* id, const char* label) { impl()->event(id, label); }
void DataTJManager::event(const char* id, const Attributes& attributes) { impl()->event(id, attributes); }
void DataTJManager::event(const char* id, const Attributes& attributes, int value) {
    impl()->event(id, attributes, value);
}
void DataTJManager::setFirstLaunchEvent(const Attributes& attributes) { impl()->setFirstLaunchEvent(attributes); }

}  // namespace tj
}  // namespace zelto

// C linkage keeps the symbol name unmangled, so callers can bind to it without the C++ class.
extern "C" void zelto_tj_DataTJManager_init() { zelto::tj::DataTJManager::init(); }
