/*
 * Exposes a renderer's look as plain fields: the material's colour and main texture are read from
 * the material and written back into it, beside the sorting layer and order.
 */
#include "engine/render/mesh_renderer.h"

namespace engine {

void MeshRenderer::reflect(Reflector& r) {
    // Material returns its colour by value, so a member serves as the field: filled first, copied
    // back after.
    color_mirror_ = material_.color();
    r.field("color", color_mirror_);
    material_.set_color(color_mirror_);
    r.field_asset("mainTexture",
                  AssetSlot{
                      Texture::kAssetKind,
                      [this](std::shared_ptr<void> p, const std::string&) {
                          material_.set_main_texture(std::static_pointer_cast<Texture>(p));
                      },
                      [this]() {
                          auto& t = material_.main_texture();
                          return t ? std::string(t->asset_name()) : std::string();
                      },
                      [this]() { return std::static_pointer_cast<void>(material_.main_texture()); },
                  });
    r.field("sortingLayerName", sorting_layer_);
    r.field("sortingOrder", sorting_order_, kSortingOrders);
}

}  // namespace engine
