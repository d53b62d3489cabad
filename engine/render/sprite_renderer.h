#pragma once
// Draws a sprite at its object's transform. Draw order among everything in the world: sorting layer rank,
// then sorting order, then hierarchy order (later objects on top).
#include <array>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Component {
public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void set_sprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    bool flip_x() const { return flip_x_; }
    void set_flip_x(bool f) { flip_x_ = f; }
    bool flip_y() const { return flip_y_; }
    void set_flip_y(bool f) { flip_y_ = f; }

    const std::string& sorting_layer_name() const { return sorting_layer_; }
    void set_sorting_layer_name(std::string name) { sorting_layer_ = std::move(name); }
    int sorting_layer_rank() const { return engine::sorting_layer_rank(sorting_layer_); }
    int sorting_order() const { return sorting_order_; }
    void set_sorting_order(int o) { sorting_order_ = o; }

    // The sprite's four corners in world space: bottom-left, bottom-right, top-right, top-left (before flips).
    // False without a sprite.
    bool world_corners(std::array<Vec3, 4>& out) const;

    void reflect(Reflector& r) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_{};
    bool flip_x_ = false;
    bool flip_y_ = false;
    std::string sorting_layer_{kDefaultSortingLayer};
    int sorting_order_ = 0;
};

}  // namespace engine
