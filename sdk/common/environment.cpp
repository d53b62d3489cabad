/*
 * Turns a settings file on disk into typed values, with a fallback at each step. The finder picks
 * a path, the reader parses it into a JSON object, and the getters take single values out of that
 * object. Bad content is logged under the file's path and the caller gets nothing or its own
 * default, so a damaged file does not stop the program.
 */
#include "sdk/common/environment.h"

#include "engine/core/file_read.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace sdk {

std::optional<fs::path> find_settings_file(const Environment& env, const std::string& name) {
    for (const fs::path& dir : {env.data_dir, env.config_dir}) {
        // An empty folder joined with a name gives a relative path, which would be looked up in
        // the current working directory.
        if (dir.empty()) continue;
        std::error_code ec;
        fs::path p = dir / name;
        if (fs::exists(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<nlohmann::json> read_json_object(const fs::path& file, bool optional) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        if (!optional) engine::Log::error(file.string() + ": file not found");
        return std::nullopt;
    }
    std::string why;
    const auto text = engine::read_regular_file(file, 1u << 20, why);
    if (!text) {
        engine::Log::error(file.string() + ": cannot be read: " + why);
        return std::nullopt;
    }
    std::stringstream buf(*text);
    // With exceptions off, a syntax error comes back as a discarded value, which the next check
    // turns into a logged error.
    nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        engine::Log::error(file.string() + ": not valid JSON; ignored");
        return std::nullopt;
    }
    if (!j.is_object()) {
        engine::Log::error(file.string() + ": expected a JSON object at the top; ignored");
        return std::nullopt;
    }
    return j;
}

std::string string_setting(const nlohmann::json& o, const char* key, const std::string& def, const fs::path& file) {
    auto it = o.find(key);
    // An explicit null counts as absent: the default is used and nothing is logged.
    if (it == o.end() || it->is_null()) return def;
    if (!it->is_string()) {
        engine::Log::error(file.string() + ": \"" + key + "\" must be a string; ignored");
        return def;
    }
    return it->get<std::string>();
}

double number_setting(const nlohmann::json& o, const char* key, double def, const fs::path& file) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return def;
    // Integers pass this check too, so 3 in the file comes back as 3.0.
    if (!it->is_number()) {
        engine::Log::error(file.string() + ": \"" + key + "\" must be a number; ignored");
        return def;
    }
    return it->get<double>();
}

bool bool_setting(const nlohmann::json& o, const char* key, bool def, const fs::path& file) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return def;
    if (!it->is_boolean()) {
        engine::Log::error(file.string() + ": \"" + key + "\" must be true or false; ignored");
        return def;
    }
    return it->get<bool>();
}

}  // namespace sdk
