// Small layout helpers the screens and popups share after loading a layout file.
#pragma once

namespace engine {
class Node;
}

// Hooks the heads-up layers and popups call after loading a layout: nothing to adjust on this
// screen size.
void adjustLayoutPostion(engine::Node* node);
void adjustLayoutPostion1(engine::Node* node);
// True when the node's name starts with "Panel" or "panel".
bool isPanel(engine::Node* node);
