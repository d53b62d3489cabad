#pragma once
// What one frame shows, as flat draw items in back-to-front order: first the main camera's view of the
// world (sprites, mesh quads, particles; by sorting layer, sorting order, then hierarchy order), then the UI
// canvases in their sorting order. A backend only has to draw this list.
//
// Conventions of the items (chosen for the backend, which draws with a top-left origin):
// - Positions are logical screen pixels with the origin at the TOP-left corner and y down.
// - Texture coordinates have their origin at the top-left of the texture IMAGE: v = 1 - (the engine's v),
//   because the engine's texture rows run bottom-up (row 0 is v = 0). So v = 0 here is the texture's last
//   row in memory (y = height - 1) and v = 1 its first.
// - A quad's corners are the drawn image's top-left, top-right, bottom-right, bottom-left (in that order,
//   turned with the object); draw it as triangles (0, 1, 2) and (0, 2, 3).
// - A fan (radial image fill) is fan_positions[first] as the centre followed by count - 1 rim points; draw
//   triangles (centre, rim i, rim i + 1).
// - texture == nullptr means a solid colour; otherwise the texture's pixels tinted (multiplied) by color.
//   texture_version lets the backend re-upload a texture whose pixels changed (Texture::apply()).
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/affine2.h"
#include "engine/ui/text.h"

namespace engine {

class Canvas;
class Component;
class Texture;
class World;

struct QuadItem {
    const Texture* texture = nullptr;
    std::uint64_t texture_version = 0;
    Vec2 pos[4];
    Vec2 uv[4];
    Color color{};
};

struct FanItem {
    const Texture* texture = nullptr;
    std::uint64_t texture_version = 0;
    Color color{};
    std::uint32_t first = 0;  // into RenderList::fan_positions / fan_uvs
    std::uint32_t count = 0;  // centre + rim points
};

struct TextItem {
    std::string text;  // utf-8
    std::string font;
    int pixel_size = 0;
    Color color{};
    Rect rect{};  // x, y: TOP-left corner, screen pixels
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;
    bool wrap = true;
};

using DrawItem = std::variant<QuadItem, FanItem, TextItem>;

struct RenderList {
    int screen_width = 0, screen_height = 0;
    Color clear_color{0, 0, 0, 1};
    bool has_camera = false;
    std::vector<DrawItem> items;  // back to front
    std::size_t world_items = 0;  // items[0 .. world_items) are the world, the rest the UI
    std::vector<Vec2> fan_positions;
    std::vector<Vec2> fan_uvs;

    // Working space kept between frames so that a steady scene builds without allocating.
    struct WorldEntry {
        int rank = 0, order = 0;
        std::uint32_t sequence = 0;
        std::uint8_t kind = 0;
        const Component* renderer = nullptr;
        Affine2 to_screen;  // object space -> screen pixels (top-left origin)
    };
    std::vector<WorldEntry> scratch_entries;
    std::vector<Canvas*> scratch_canvases;
    // What each component type draws as, found once per type: casting every component every frame costs
    // more than the rest of an unchanged frame.
    std::vector<std::pair<const std::type_info*, std::uint8_t>> scratch_kinds;
};

RenderList build_render_list(World& world);
// Rebuilds `out` in place, reusing its storage.
void build_render_list(World& world, RenderList& out);

}  // namespace engine
