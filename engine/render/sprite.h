#pragma once
// A sprite: a rectangle of a texture with a pivot. Its world size is its pixel size / pixels_per_unit, so a
// 100 x 100 pixel sprite at the design's 100 pixels per unit is 1 x 1 unit. Sprites rasterised at a higher
// display scale keep their world size by raising pixels_per_unit by the same factor.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
public:
    static constexpr std::string_view kAssetKind = "sprite";
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    Sprite() = default;
    // rect: pixels of the texture, bottom-left origin; pivot: 0..1 within the rect (0.5, 0.5 is the centre).
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
           float pixels_per_unit = kDefaultPixelsPerUnit, std::string name = {});
    // The whole texture, pivot in the centre.
    static std::shared_ptr<Sprite> from_texture(std::shared_ptr<Texture> texture, std::string name = {},
                                                float pixels_per_unit = kDefaultPixelsPerUnit);

    std::string_view asset_name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixels_per_unit() const { return pixels_per_unit_; }
    // Size in world units.
    Vec2 world_size() const;
    // Size in design pixels (pixel size at 100 pixels per unit), what a UI image shows at its native size.
    Vec2 design_size() const { return world_size() * kDefaultPixelsPerUnit; }
    // Texture coordinates of the rect, engine convention (v = 0 at the bottom row): x, y of the bottom-left
    // corner and the extent.
    Rect uv_rect() const;

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Rect rect_{};
    Vec2 pivot_{0.5f, 0.5f};
    float pixels_per_unit_ = kDefaultPixelsPerUnit;
};

}  // namespace engine
