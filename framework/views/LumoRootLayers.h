#pragma once

#include <new>

// Creates a root layer singleton: non-throwing allocation, construction, the layer's init and a
// deferred release. The singleton also keeps one reference of its own, so the pointer it hands
// out stays valid for the whole process even before (or without) the root scene holding it.
template <class T>
T* createRootLayer() {
    T* layer = new (std::nothrow) T();
    if (!layer)
        return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->retain();
    return layer;
}
