// The protocol page, shown by the Java side.
#pragma once

namespace zelto {

class Protocol {
public:
    static void open();
};

}  // namespace zelto
