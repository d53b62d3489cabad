#pragma once
// Loads assets (sprites, textures, clips, fonts) by kind and name, once each.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AssetStore {
public:
    virtual ~AssetStore() = default;
    // nullptr, with an error naming the file, when it cannot be loaded.
    virtual std::shared_ptr<void> load(std::string_view kind, const std::string& name) {
        (void)kind;
        (void)name;
        return nullptr;
    }
};

}  // namespace engine
