#pragma once
// The store page and web-site addresses, read from a settings file (config/links.json):
//   {"storeDetailsUrl": "https://.../details?id=", "applicationId": "com.example.app", "website": "https://..."}
// The rate buttons open storeDetailsUrl + applicationId; the privacy panel opens website.
// Loaded through the asset store under the kind "links"; install_links_loader() adds that loader.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class AssetStore;
class World;
}  // namespace engine

namespace game {

struct AppLinks {
    static constexpr std::string_view kAssetKind = "links";
    static constexpr std::string_view kDefaultAsset = "config/links";

    std::string name;  // asset name
    std::string storeDetailsUrl;
    std::string applicationId;
    std::string website;

    std::string_view asset_name() const { return name; }
    std::string store_page() const { return storeDetailsUrl + applicationId; }

    // Parses the settings text; on a fault logs an error naming `source` and the problem.
    static std::optional<AppLinks> parse(std::string_view text, const std::string& source);
    // Reads and parses a file; a missing or unreadable file is logged with its path.
    static std::optional<AppLinks> load(const std::filesystem::path& file);

    // The links of a world (asset `asset`), or nullptr after logging why.
    static std::shared_ptr<AppLinks> of(engine::World& world, std::string_view asset = kDefaultAsset);
};

// Links assets are "<assets_dir>/<name>.json".
void install_links_loader(engine::AssetStore& store, std::filesystem::path assets_dir);

}  // namespace game
