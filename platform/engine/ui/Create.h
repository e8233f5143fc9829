// The common end of the create() factories of the UI, editor and effect kinds: the new object's
// init runs; when it fails the object is deleted and null returned, otherwise the object goes to
// the autorelease pool. Called from inside the kind's own create(), so protected constructors
// and init functions stay reachable.
#pragma once
#include <utility>

namespace engine {

template <class T, class Init>
T* initAutoreleased(T* object, Init&& init) {
    if (!std::forward<Init>(init)(object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

template <class T>
T* initAutoreleased(T* object) {
    return initAutoreleased(object, [](T* o) { return o->init(); });
}

}  // namespace engine
