#pragma once
// Where the stand-in SDKs keep their files and find their settings.
//
// Settings files (identifiers and keys) are looked up first in the data folder, then in the shipped config
// folder; the first one found is used whole. Their values are never logged.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

struct Environment {
    // The user's data folder: the analytics queue, remote_config.json, and settings that override the
    // shipped ones. Empty: nothing is read from or written to disk.
    std::filesystem::path data_dir;
    // Shipped settings without secrets (assets/config). Empty: none.
    std::filesystem::path config_dir;
};

// The first of data_dir/name, config_dir/name that exists, or nothing.
std::optional<std::filesystem::path> find_settings_file(const Environment& env, const std::string& name);

// A JSON object read from `file`. A missing file gives nothing quietly when `optional`; an unreadable file,
// broken JSON or a value that is not an object gives nothing with an error naming the file and the fault.
std::optional<nlohmann::json> read_json_object(const std::filesystem::path& file, bool optional);

// The string at `key` of `o`, or `def` when absent; a value of another type is reported (naming `file`
// and `key`, never the value) and `def` is used.
std::string string_setting(const nlohmann::json& o, const char* key, const std::string& def,
                           const std::filesystem::path& file);
double number_setting(const nlohmann::json& o, const char* key, double def, const std::filesystem::path& file);
bool bool_setting(const nlohmann::json& o, const char* key, bool def, const std::filesystem::path& file);

}  // namespace sdk
