/*
 * Two layout hooks that do nothing, and a case-sensitive name-prefix test that answers false for
 * null.
 */
#include "Classes/bubble/ui/LayoutHooks.h"

#include <string>

#include "platform/engine/Node.h"

using engine::Node;

void adjustLayoutPostion(Node*) {}
void adjustLayoutPostion1(Node*) {}

bool isPanel(Node* node) {
    if (!node) return false;
    const std::string& name = node->getName();
    return name.size() >= 5 && (name.compare(0, 5, "Panel") == 0 || name.compare(0, 5, "panel") == 0);
}
