#pragma once
// What a mesh is drawn with: a colour and named texture properties. The one shader the engine has knows
// the property "_MainTex"; a material may be given more names (has_property) for code that checks them.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
public:
    static constexpr std::string_view kMainTex = "_MainTex";

    Material();

    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }

    // Whether the shader has this texture property (set or not).
    bool has_property(std::string_view name) const;
    void add_property(std::string_view name);
    // Sets a texture property, adding the property when it is new; nullptr clears it.
    void set_texture(std::string_view name, std::shared_ptr<Texture> texture);
    // nullptr when the property is unset or unknown.
    const std::shared_ptr<Texture>& texture(std::string_view name) const;
    // A texture is set under this name.
    bool has_texture(std::string_view name) const { return texture(name) != nullptr; }

    const std::shared_ptr<Texture>& main_texture() const { return texture(kMainTex); }
    void set_main_texture(std::shared_ptr<Texture> t) { set_texture(kMainTex, std::move(t)); }

private:
    Color color_{};
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures_;
};

}  // namespace engine
