#pragma once
// Stand-in for the analytics SDK: initialisation, custom, progression, ad-impression and purchase events,
// and remote configuration. One per world, living on a kept object; reach it with Analytics::of(world).
//
// Every call is appended, oldest first, to a durable queue (analytics.db in the data folder) and to the
// run's in-memory log. Settings come from analytics.json (data folder, else the shipped config folder):
//   { "platform": "desktop",
//     "platforms": { "ios": {...}, "android": { "enabled": true, "game_id": "...", "sdk_key": "..." }, "web": {...},
//                    "desktop": {...} },
//     "remote_config_latency_seconds": 0.5 }
// Without "platform" the build reports as the platform it runs on: "web" in a browser, else "desktop".
// A platform switched off in the settings is a choice, not a fault: it is an info line.
// Remote values come from remote_config.json in the data folder: { "key": "value", ... }.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/common/environment.h"

namespace engine {
class World;
}

namespace sdk {

class EventQueue;
class MainThread;

enum class ProgressionStatus { Started, Completed, Failed };
enum class AdImpressionType { Interstitial, Reward, Banner };

// String parameters in the order they were added.
using EventParams = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsSettings {
    struct Platform {
        bool enabled = false;
        std::string game_id;
        std::string sdk_key;
    };
    std::string platform = running_platform();  // which of the platforms this build reports as
    Platform ios, android, web, desktop;
    double remote_config_latency = 0.5;  // seconds a refresh takes
    std::filesystem::path source;        // the file they came from, empty if none

    const Platform* current() const;
    // The platform this program runs on: "web" or "desktop".
    static const char* running_platform();
    // Read from the environment's analytics.json; faults are reported and defaults used.
    static AnalyticsSettings load(const Environment& env);
};

class Analytics {
public:
    // The world's analytics SDK, made on first use (nothing on disk unless install() ran first).
    static Analytics& of(engine::World& world);
    // Sets the world's analytics SDK up with files in `env` (replacing one made before).
    static Analytics& install(engine::World& world, const Environment& env);

    Analytics(engine::World& world, MainThread& thread, const Environment& env);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Succeeds when this platform's settings are enabled with a game id and key and the network is up.
    void initialize();
    bool is_initialized() const { return initialized_; }

    void custom_event(const std::string& name);
    void custom_event(const std::string& name, const EventParams& params);
    void progression_event(ProgressionStatus status, const std::string& environment, const std::string& stage);
    void progression_event(ProgressionStatus status, const std::string& environment, const std::string& stage,
                           const std::string& value);
    void ad_event(AdImpressionType type, const std::string& location, const std::string& ad_id,
                  const std::string& provider);
    void iap_event(const std::string& store, const std::string& currency, double amount, const std::string& item_id,
                   const std::string& category);

    // Fetches the remote values; `on_updated` runs on the main thread once they have arrived, after the
    // latency, and only if the network was reachable and remote_config.json (if present) was readable.
    void refresh_remote_config(std::function<void()> on_updated);
    std::string remote_config(std::string_view key, std::string_view def) const;

    // Every call of this run, oldest first.
    const nlohmann::ordered_json& log() const { return log_; }
    // The durable queue file; empty when nothing is kept on disk.
    std::filesystem::path queue_file() const;
    const AnalyticsSettings& settings() const { return settings_; }

private:
    void record(nlohmann::ordered_json entry);
    void finish_refresh(const std::function<void()>& on_updated);

    engine::World& world_;
    MainThread& thread_;
    Environment env_;
    AnalyticsSettings settings_;
    std::unique_ptr<EventQueue> queue_;
    int frame_end_ = 0;
    nlohmann::ordered_json log_ = nlohmann::ordered_json::array();
    std::vector<std::pair<std::string, std::string>> remote_;
    bool initialized_ = false;
    std::string last_init_failure_;  // a failure already recorded; repeats of it are not
};

// File name of the durable queue inside the data folder.
inline constexpr const char* kAnalyticsQueueFile = "analytics.db";

const char* to_string(ProgressionStatus s);
const char* to_string(AdImpressionType t);

}  // namespace sdk
