/*
 * Converts a sprite's pixel rectangle into world units and texture coordinates. The constructor
 * swaps a pixels_per_unit that is not above zero for the default, so world_size() never divides by
 * zero.
 */
#include "engine/render/sprite.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixels_per_unit, std::string name)
    : name_(std::move(name)),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixels_per_unit_(pixels_per_unit > 0 ? pixels_per_unit : kDefaultPixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::from_texture(std::shared_ptr<Texture> texture, std::string name,
                                             float pixels_per_unit) {
    // Read the size before the texture is moved into make_shared below.
    const Rect r{0, 0, texture ? static_cast<float>(texture->width()) : 0.0f,
                 texture ? static_cast<float>(texture->height()) : 0.0f};
    return std::make_shared<Sprite>(std::move(texture), r, Vec2{0.5f, 0.5f}, pixels_per_unit, std::move(name));
}

Vec2 Sprite::world_size() const { return {rect_.w / pixels_per_unit_, rect_.h / pixels_per_unit_}; }

Rect Sprite::uv_rect() const {
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return {0, 0, 1, 1};
    const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    // A rect {64, 0, 32, 32} in a 128 x 64 texture gives {0.5, 0, 0.25, 0.5}.
    return {rect_.x / tw, rect_.y / th, rect_.w / tw, rect_.h / th};
}

}  // namespace engine
