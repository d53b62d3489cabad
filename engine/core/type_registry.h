#pragma once
// Maps component names (as scene files spell them) to C++ types.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class TypeRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    // The registry of this run; types are added once at start-up, before any scene loads.
    static TypeRegistry& get();

    template <class T>
    void add(std::string name) {
        add(std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
    }
    void add(std::string name, std::type_index type, Factory factory);

    std::unique_ptr<Component> create(std::string_view name) const;
    bool has(std::string_view name) const;
    std::string_view name_of(const Component& c) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
    std::unordered_map<std::type_index, std::string> names_;
};

}  // namespace engine
