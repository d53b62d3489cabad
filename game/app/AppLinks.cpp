/*
 * Reads the links settings from JSON and serves them through the asset store. The loader that
 * install_links_loader registers calls load, which reads the file and passes its text to parse; of
 * then asks a world's store for the result by asset name. A failed read or parse logs its reason
 * and gives an empty result, so a partly filled AppLinks is not handed out.
 */
#include "game/app/AppLinks.h"

#include "engine/core/file_read.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

namespace {

bool read_string(const nlohmann::json& j, const char* key, std::string& out, const std::string& source) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        engine::Log::error(source + ": \"" + key + "\" must be a non-empty string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<AppLinks> AppLinks::parse(std::string_view text, const std::string& source) {
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value, which the next test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error(source + ": not a JSON object");
        return std::nullopt;
    }
    AppLinks links;
    bool ok = read_string(j, "storeDetailsUrl", links.storeDetailsUrl, source);
    // The call stands left of && so that it still runs after an earlier failure, and one pass
    // reports every bad key.
    ok = read_string(j, "applicationId", links.applicationId, source) && ok;
    ok = read_string(j, "website", links.website, source) && ok;
    if (!ok) return std::nullopt;
    return links;
}

std::optional<AppLinks> AppLinks::load(const std::filesystem::path& file) {
    std::string why;
    const auto text = engine::read_regular_file(file, 1u << 20, why);
    if (!text) {
        engine::Log::error(file.string() + ": cannot read the links settings: " + why);
        return std::nullopt;
    }
    return parse(*text, file.string());
}

std::shared_ptr<AppLinks> AppLinks::of(engine::World& world, std::string_view asset) {
    return world.assets().get<AppLinks>(std::string(asset));
}

void install_links_loader(engine::AssetStore& store, std::filesystem::path assets_dir) {
    store.set_loader(std::string(AppLinks::kAssetKind),
                     [dir = std::move(assets_dir)](const std::string& name) -> std::shared_ptr<void> {
                         // The default asset "config/links" becomes
                         // <assets_dir>/config/links.json.
                         auto links = AppLinks::load(dir / (name + ".json"));
                         if (!links) return nullptr;
                         links->name = name;
                         return std::make_shared<AppLinks>(std::move(*links));
                     });
}

}  // namespace game
