#include "Classes/rank/ZimRank.h"

#include "platform/engine/Log.h"

ZimRank* ZimRank::create() {
    auto* layer = new ZimRank();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ZimRank::init() {
    if (!engine::Layer::init()) return false;
    engine::log("ZimRank: ranking table (pending)");
    return true;
}
