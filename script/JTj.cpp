/*
 * Hands analytics calls to DataTJManager in the order they are made, keeping no state of its own.
 * C texts are passed on as the pointers received, with no null check or copy in this layer. The
 * differently named event methods all end in the kit's overloaded event.
 */
#include "script/JTj.h"

#include "tj/DataTJManager.h"

namespace jzelto {

using zelto::tj::DataTJManager;

void JTj::init() { DataTJManager::init(); }
void JDataTJManager::init() { DataTJManager::init(); }
void JDataTJManager::profileSignIn(const char* userId, const char* provider) {
    DataTJManager::profileSignIn(userId, provider);
}
void JDataTJManager::profileSignOff() { DataTJManager::profileSignOff(); }
void JDataTJManager::setUserLevel(int level) { DataTJManager::setUserLevel(level); }
// The argument count tells the two forms apart: three values report cash against coin, five report
// cash against a number of items at a price. The bonus pair works the same way with two and four.
void JDataTJManager::pay(double cash, double coin, int source) { DataTJManager::pay(cash, coin, source); }
void JDataTJManager::pay(double cash, const char* item, int count, double price, int source) {
    DataTJManager::pay(cash, item, count, price, source);
}
void JDataTJManager::buy(const char* item, int count, double price) { DataTJManager::buy(item, count, price); }
void JDataTJManager::use(const char* item, int count, double price) { DataTJManager::use(item, count, price); }
void JDataTJManager::bonus(double amount, int source) { DataTJManager::bonus(amount, source); }
void JDataTJManager::bonus(const char* item, int count, double price, int source) {
    DataTJManager::bonus(item, count, price, source);
}
void JDataTJManager::startLevel(const char* level) { DataTJManager::startLevel(level); }
void JDataTJManager::finishLevel(const char* level, const char* reason) { DataTJManager::finishLevel(level, reason); }
void JDataTJManager::failLevel(const char* level, const char* reason) { DataTJManager::failLevel(level, reason); }
// The typed null selects the overload that takes a label text.
void JDataTJManager::event1(const char* id) { DataTJManager::event(id, static_cast<const char*>(nullptr)); }
void JDataTJManager::event2(const char* id, const char* label) { DataTJManager::event(id, label); }
void JDataTJManager::eventMap(const char* id, const std::map<std::string, std::string>& attributes) {
    DataTJManager::event(id, attributes);
}
// The extra number selects the three-argument overload; eventMap sends the same attributes without
// one.
void JDataTJManager::eventMap3(const char* id, const std::map<std::string, std::string>& attributes, int value) {
    DataTJManager::event(id, attributes, value);
}

}  // namespace jzelto
