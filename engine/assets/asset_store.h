#pragma once
// Loads assets (sprites, textures, clips, fonts) by kind and name, once each, through a loader per kind.
// The platform layer installs the loaders; tests may put assets in directly.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AssetStore {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::string& name)>;

    virtual ~AssetStore() = default;

    void set_loader(std::string kind, Loader loader) { loaders_[std::move(kind)] = std::move(loader); }
    bool has_loader(std::string_view kind) const { return loaders_.find(kind) != loaders_.end(); }
    // Registers an asset under a name (tests, generated textures).
    void put(std::string_view kind, const std::string& name, std::shared_ptr<void> asset);

    // The cached asset, loading it on first use; nullptr (with an error naming the asset) when it fails.
    std::shared_ptr<void> load(std::string_view kind, const std::string& name);
    template <class T>
    std::shared_ptr<T> get(const std::string& name) {
        return std::static_pointer_cast<T>(load(T::kAssetKind, name));
    }
    void clear() { cache_.clear(); }

private:
    std::map<std::string, Loader, std::less<>> loaders_;
    std::map<std::string, std::shared_ptr<void>, std::less<>> cache_;  // "kind:name"
};

}  // namespace engine
