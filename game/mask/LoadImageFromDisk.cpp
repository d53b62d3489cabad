/*
 * Resolves the configured path under the data folder, has the installed decoder turn the file into
 * a texture and gives that to the mask. The folder and decoder sit in one process-wide slot that
 * has to be filled before the first load. Every check comes before the mask is touched, so a
 * failed load changes nothing.
 */
#include "game/mask/LoadImageFromDisk.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/QuorinMaskingManager.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// Built on first use, which is also when the default data folder is read from the current
// directory.
DiskImageAccess& access_slot() {
    static DiskImageAccess access;
    return access;
}

// A name's position is its key's value, so the enumerators must run from 0 to Count without gaps.
const engine::EnumNames& key_names() {
    static const engine::EnumNames names = [] {
        engine::EnumNames n;
        for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k)
            n.names.push_back(engine::to_string(static_cast<engine::Key>(k)));
        return n;
    }();
    return names;
}

// Compares whole path components: "/data2/a.png" does not start with "/data", though the text
// does.
bool starts_with(const fs::path& p, const fs::path& prefix) {
    auto a = p.begin(), b = prefix.begin();
    for (; b != prefix.end(); ++a, ++b)
        if (a == p.end() || *a != *b) return false;
    return true;
}

}  // namespace

std::optional<fs::path> path_inside(const fs::path& folder, const std::string& relative, std::string& error) {
    if (relative.empty()) {
        error = "the path is empty";
        return std::nullopt;
    }
    const fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        error = "the path must be relative to the data folder";
        return std::nullopt;
    }
    // Refused wherever it stands, even in "a/../b.png", which would end up inside the folder.
    for (const auto& part : rel)
        if (part == "..") {
            error = "the path leaves the data folder";
            return std::nullopt;
        }
    // Links inside the folder may still point out of it: compare the resolved paths.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) {
        error = "the data folder " + folder.string() + " cannot be resolved";
        return std::nullopt;
    }
    // weakly_canonical accepts a tail that does not exist, so a missing file passes here and is
    // reported later by the regular-file test.
    const fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec || !starts_with(full, base)) {
        error = "the path leaves the data folder";
        return std::nullopt;
    }
    return full;
}

void LoadImageFromDisk::set_disk_access(DiskImageAccess access) { access_slot() = std::move(access); }
const DiskImageAccess& LoadImageFromDisk::disk_access() { return access_slot(); }

void LoadImageFromDisk::reflect(engine::Reflector& r) {
    r.field("mobilePaint", mobilePaint);
    r.field("loadFileKey", loadFileKey, key_names());
    r.field("imageFolder", imageFolder);
    r.op("LoadImageAsCanvas", [this] { LoadImageAsCanvas(); });
}

// Replaces a mask set through the reflected field. The manager must have its mask by now, or
// loading reports that there is none.
void LoadImageFromDisk::start() { mobilePaint = QuorinMaskingManager::quorinMasking; }

void LoadImageFromDisk::update() {
    if (world().input().key_down(loadFileKey)) LoadImageAsCanvas();
}

bool LoadImageFromDisk::LoadImageAsCanvas() {
    const DiskImageAccess& access = disk_access();
    auto fail = [this](const std::string& why) {
        engine::Log::error("LoadImageFromDisk: cannot load '" + imageFolder + "': " + why);
        return false;
    };
    QuorinMasking* mask = mobilePaint.get();
    if (!mask) return fail("there is no mask to load it into");
    std::string why;
    const auto path = path_inside(access.data_folder, imageFolder, why);
    if (!path) return fail(why);
    std::error_code ec;
    // The error_code overload returns false instead of throwing when the file cannot be examined.
    if (!fs::is_regular_file(*path, ec)) return fail("no such file in " + access.data_folder.string());
    if (!access.decode) return fail("no image decoder is installed");
    std::shared_ptr<engine::Texture> texture = access.decode(*path, why);
    if (!texture || texture->width() <= 0 || texture->height() <= 0)
        return fail("not a readable image" + (why.empty() ? std::string() : " (" + why + ")"));
    texture->set_name(imageFolder);
    mask->SetCanvasImage(std::move(texture));
    return true;
}

}  // namespace game
