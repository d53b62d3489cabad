#pragma once
// The command line of the mendery executable.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct Flags {
    bool headless = false;
    std::string data_dir;
    std::string cache_dir;
    bool offline = false;
    std::string scene;  // build index or scene name; empty: index 0
    std::string script;
    std::string dump;
    std::string screenshot;
    std::string record;
    std::optional<long> frames;
    std::optional<std::uint32_t> seed;
    std::string assets;
    std::string renderer;  // how a window is drawn (auto, compose, software, accelerated); empty: the setting
    bool validate = false;
    bool analytics_dump = false;
    bool frame_times = false;
    bool verbose = false;  // info lines on the terminal too
    std::vector<std::string> validate_files;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    bool ok = true;
    std::string error;  // what was wrong, for the usage message
};

ParseResult parse_flags(const std::vector<std::string>& args, Flags& out);
void print_usage(std::ostream& out);

}  // namespace app
