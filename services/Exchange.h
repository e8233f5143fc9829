// Prize exchange: the prize name with the winner's name, telephone number and address sent to the
// configuration service, which answers with a text to show and a state number.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zelto {
namespace exchange {

struct ExchangeData {
    std::string content;
    // The service's state, or: -100 the status was not 200; -2 the reply was no readable XML or
    // had no top-level element; -1 it had no top-level "state" that reads as an integer.
    std::int32_t state = -2;
};

// A status-200 reply read into the result.
ExchangeData parseReply(const std::string& body);

// Blocking; at most 10 s in all.
ExchangeData use(const std::string& prizename, const std::string& name, const std::string& tel,
                 const std::string& address);
// On a worker of its own; the callback runs on the main thread.
void use(const std::string& prizename, const std::string& name, std::string tel, const std::string& address,
         const std::function<void(ExchangeData)>& callback);

}  // namespace exchange
}  // namespace zelto
