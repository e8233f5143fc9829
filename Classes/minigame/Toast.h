// The kit's toast: a localised text on the running scene (z 1000) that slides in, waits and fades.
#pragma once
#include <string>

#include "platform/engine/Node.h"

class Toast : public engine::Node {
public:
    static constexpr int kZOrder = 1000;
    // length 0: 1.5 s, 1: 2.5 s.
    static Toast* makeText(const std::string& key, int length);
    void show();
    float duration() const { return duration_; }
    const std::string& text() const { return text_; }
    const std::string& key() const { return key_; }   // what makeText was given
    // Told of each toast as it is shown (the runner's trace); null: nobody is.
    using ShownObserver = void (*)(const Toast&);
    static void setShownObserver(ShownObserver observer);

protected:
    Toast() = default;

private:
    std::string key_;
    std::string text_;
    float duration_ = 1.5f;
};
