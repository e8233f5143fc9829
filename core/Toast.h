// A short platform message on the Java side.
#pragma once
#include <string>

namespace zelto {

class Toast {
public:
    // Shows text through com/libZelto/CoreManagerNative.makeText; works from any thread.
    static void makeText(const std::string& text);
};

}  // namespace zelto
