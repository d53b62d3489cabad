/*
 * Links component names and C++ types in both directions: one map leads from a name to a factory,
 * the other from a type back to its name.
 */
#include "engine/core/type_registry.h"

namespace engine {

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::add(std::string name, std::type_index type, Factory factory) {
    // The name is copied here because the next line moves it; swapping the two would store an
    // empty name. Adding a name or type again replaces its entry.
    names_.insert_or_assign(type, name);
    factories_.insert_or_assign(std::move(name), std::move(factory));
}

std::unique_ptr<Component> TypeRegistry::create(std::string_view name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

bool TypeRegistry::has(std::string_view name) const { return factories_.find(name) != factories_.end(); }

std::string_view TypeRegistry::name_of(const Component& c) const {
    auto it = names_.find(std::type_index(typeid(c)));
    return it == names_.end() ? std::string_view() : std::string_view(it->second);
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, f] : factories_) out.push_back(n);
    return out;
}

}  // namespace engine
