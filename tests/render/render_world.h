/*
 * Sets up a world with a given screen size and builds cameras, canvases, UI elements and textures
 * in it with one call each. A test builds its scene, changes it through the returned references
 * and then calls render for a draw list. The references point to things in the world and must not
 * be used after it is gone.
 */
#pragma once
// A bare engine world with the few builders the render and UI tests share.
#include <memory>
#include <string>

#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_list.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace render_test {

using namespace engine;

// Tests use it as a local variable or derive from it to add a fixed scene.
struct RenderWorld {
    World world;

    // The size is set before any object exists, because canvas scale and rects depend on it. The
    // canvas reference stays 1920 x 1080, so a 1280 x 720 screen gives a scale of 2/3.
    explicit RenderWorld(int width = 1920, int height = 1080) { world.screen() = {width, height}; }

    std::shared_ptr<Texture> texture(int w, int h, const std::string& name) {
        auto t = std::make_shared<Texture>(w, h, name);
        t->fill({255, 255, 255, 255});
        t->apply();
        world.assets().put(Texture::kAssetKind, name, t);
        return t;
    }
    std::shared_ptr<Sprite> sprite(int w, int h, const std::string& name) {
        auto s = Sprite::from_texture(texture(w, h, name), name);
        // Sprite and texture share one name and are told apart by asset kind.
        world.assets().put(Sprite::kAssetKind, name, s);
        return s;
    }

    Camera& camera(Vec3 at = {0, 0, -10}) {
        GameObject& o = world.create_object("Main Camera");
        o.set_tag("MainCamera");
        o.set_position(at);
        return o.add_component<Camera>();
    }

    // A canvas scaled against the 1920 x 1080 design.
    Canvas& canvas(const std::string& name, int sorting_order = 0, float match = 0) {
        GameObject& o = world.create_object(name);
        auto& c = o.add_component<Canvas>();
        c.set_sorting_order(sorting_order);
        auto& scaler = o.add_component<CanvasScaler>();
        scaler.reference_resolution = {1920, 1080};
        // 0 scales by width alone, 1 by height alone, and values between blend the two.
        scaler.match_width_or_height = match;
        return c;
    }

    // A UI element with a rect transform (and an image unless image is false).
    GameObject& element(const std::string& name, GameObject& parent, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot,
                        Vec2 position, Vec2 size, bool image = true) {
        GameObject& o = world.create_object(name, &parent);
        auto& rt = o.add_component<RectTransform>();
        rt.set_anchors(anchor_min, anchor_max);
        rt.set_pivot(pivot);
        // Position and size are measured against the anchors and pivot set above. With anchors {0,
        // 0} to {1, 1}, a size of {0, 0} means exactly the size of the parent.
        rt.set_anchored_position(position);
        rt.set_size_delta(size);
        if (image) o.add_component<Image>();
        return o;
    }
    // Centred element of a given size.
    GameObject& box(const std::string& name, GameObject& parent, Vec2 position, Vec2 size, bool image = true) {
        return element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, image);
    }

    // Each call returns a new list by value, so keep it in a variable before taking references to
    // its items.
    RenderList render() { return build_render_list(world); }
};

}  // namespace render_test
