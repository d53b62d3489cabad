#pragma once
// Draws its object's MeshFilter quad with a material: the material's "_MainTex" tinted by its colour.
#include <string>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/sorting_layer.h"

namespace engine {

class MeshRenderer : public Component {
public:
    Material& material() { return material_; }
    const Material& material() const { return material_; }
    void set_material(Material m) { material_ = std::move(m); }

    const std::string& sorting_layer_name() const { return sorting_layer_; }
    void set_sorting_layer_name(std::string name) { sorting_layer_ = std::move(name); }
    int sorting_layer_rank() const { return engine::sorting_layer_rank(sorting_layer_); }
    int sorting_order() const { return sorting_order_; }
    void set_sorting_order(int o) { sorting_order_ = o; }

    // Scene files give the material as "color" and "mainTexture" (a texture asset).
    void reflect(Reflector& r) override;

private:
    Material material_;
    Color color_mirror_{};
    std::string sorting_layer_{kDefaultSortingLayer};
    int sorting_order_ = 0;
};

}  // namespace engine
