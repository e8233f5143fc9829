// The kit's pointing hand: a looping skeletal animation placed by the caller.
#pragma once
#include "platform/engine/Node.h"

class handNode : public engine::Node {
public:
    static handNode* create();
    bool init() override;

protected:
    handNode() = default;
};
