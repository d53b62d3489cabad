#pragma once
// The executable's handles on the two stand-in SDKs.
//
//   sdk::install(world, {data_dir, assets_root / "config"});   // before the first scene loads
//   runtime.set_dump_section("analytics", [&] { return sdk::analytics_log(world); });   // --dump
//   runtime.set_dump_section("ads", [&] { return sdk::ads_log(world); });
//   return sdk::print_analytics_queue(data_dir, std::cout, std::cerr);                  // --analytics-dump
#include <filesystem>
#include <ostream>

#include <nlohmann/json.hpp>

#include "sdk/common/environment.h"

namespace engine {
class World;
}

namespace sdk {

// Sets up the analytics and ad SDKs of `world` with their files and settings.
void install(engine::World& world, const Environment& env);

// Every call that reached each SDK in this run, oldest first, as a JSON array. (Objects in it are plain
// JSON objects; the order of an event's parameters is kept in the queue that --analytics-dump prints.)
nlohmann::json analytics_log(engine::World& world);
nlohmann::json ads_log(engine::World& world);

// Prints the durable analytics queue of `data_dir` as JSON lines, oldest first. Returns the process exit
// code: 0 (an absent queue prints nothing), or 1 with an error naming the file on `err`.
int print_analytics_queue(const std::filesystem::path& data_dir, std::ostream& out, std::ostream& err);

}  // namespace sdk
