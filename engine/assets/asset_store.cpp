/*
 * Caches assets by kind and name and calls the kind's loader when an entry is missing, so callers
 * share one object until put replaces it or the cache is cleared.
 */
#include "engine/assets/asset_store.h"

#include "engine/core/log.h"

namespace engine {

void AssetStore::put(std::string_view kind, const std::string& name, std::shared_ptr<void> asset) {
    cache_[std::string(kind) + ":" + name] = std::move(asset);
}

std::shared_ptr<void> AssetStore::load(std::string_view kind, const std::string& name) {
    const std::string key = std::string(kind) + ":" + name;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders_.find(kind);
    if (loader == loaders_.end()) {
        Log::error("No loader for " + std::string(kind) + " assets (asked for \"" + name + "\")");
        return nullptr;
    }
    auto asset = loader->second(name);
    if (!asset) {
        Log::error("Could not load " + std::string(kind) + " \"" + name + "\"");
        return nullptr;
    }
    // Only successes are stored, so a failed name runs its loader again on the next request.
    cache_[key] = asset;
    return asset;
}

}  // namespace engine
