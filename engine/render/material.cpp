/*
 * Stores textures as a short list of name and texture pairs that lookups scan from the front;
 * set_texture keeps names unique by replacing the texture of a name it finds.
 */
#include "engine/render/material.h"

namespace engine {

Material::Material() { add_property(kMainTex); }

bool Material::has_property(std::string_view name) const {
    for (auto& [n, t] : textures_)
        if (n == name) return true;
    return false;
}

void Material::add_property(std::string_view name) {
    if (!has_property(name)) textures_.emplace_back(std::string(name), nullptr);
}

void Material::set_texture(std::string_view name, std::shared_ptr<Texture> texture) {
    for (auto& [n, t] : textures_)
        if (n == name) {
            t = std::move(texture);
            return;
        }
    textures_.emplace_back(std::string(name), std::move(texture));
}

const std::shared_ptr<Texture>& Material::texture(std::string_view name) const {
    // Lookups return a reference, so an unknown name needs a null pointer that outlives the call.
    static const std::shared_ptr<Texture> none;
    for (auto& [n, t] : textures_)
        if (n == name) return t;
    return none;
}

}  // namespace engine
