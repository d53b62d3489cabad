#pragma once
// Loads an image file from the application's data folder as the clearing image of the manager's mask when
// its key goes down. The path must stay inside the data folder; a missing or undecodable file is reported by
// name and leaves the mask as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/input/input.h"

namespace engine {
class Texture;
}

namespace game {

class QuorinMasking;

// What the platform gives this component: where the data folder is and how an image file becomes a
// CPU-readable texture, rows bottom-up (the SDL layer decodes with its image library). The file handed over
// has already been checked to be a regular file inside the data folder. Without a decoder every load is
// reported as failed.
struct DiskImageAccess {
    std::filesystem::path data_folder = std::filesystem::current_path();
    // nullptr, with a reason in `error` when there is one, when the file is not an image.
    std::function<std::shared_ptr<engine::Texture>(const std::filesystem::path& file, std::string& error)> decode;
};

// `relative` below `folder`, or nothing (with the reason) when it is absolute, climbs out with "..", or
// reaches outside through a link.
std::optional<std::filesystem::path> path_inside(const std::filesystem::path& folder, const std::string& relative,
                                                 std::string& error);

class LoadImageFromDisk : public engine::Component {
public:
    engine::Ref<QuorinMasking> mobilePaint;
    engine::Key loadFileKey = engine::Key::F9;
    std::string imageFolder = "Screenshots/screenshot.png";

    static void set_disk_access(DiskImageAccess access);
    static const DiskImageAccess& disk_access();

    void reflect(engine::Reflector& r) override;
    void start() override;
    void update() override;

    // Reads, decodes and hands the image to the mask; false (with an error naming the file) when it cannot.
    bool LoadImageAsCanvas();
};

}  // namespace game
