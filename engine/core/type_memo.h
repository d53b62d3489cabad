#pragma once
// Whether components of a given class are a T, found once per class: a cast that fails walks the class
// tree and compares type names every time, and the per-frame walks over every object ask it of each
// component.
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace engine {

template <class T>
class TypeMemo {
public:
    T* cast(Component* c) {
        if (!c) return nullptr;
        return is(*c) ? static_cast<T*>(c) : nullptr;
    }
    bool is(const Component& c) {
        const std::type_info* type = &typeid(c);
        for (const auto& [t, yes] : known_)
            if (t == type) return yes;
        const bool yes = dynamic_cast<const T*>(&c) != nullptr;
        known_.emplace_back(type, yes);
        return yes;
    }

private:
    std::vector<std::pair<const std::type_info*, bool>> known_;
};

}  // namespace engine
