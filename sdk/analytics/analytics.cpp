/*
 * Records analytics calls as JSON entries, kept in an in-memory log and handed to an EventQueue
 * that a frame-end hook commits to disk. One Analytics lives on a kept host object per world: of()
 * finds or makes it, install() replaces it. The reporting methods pass their entry to record()
 * whether or not initialize() has succeeded. Only a remote-config refresh needs that success; it
 * is posted with a delay and replaces the stored values when it completes.
 */
#include "sdk/analytics/analytics.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "sdk/analytics/event_queue.h"
#include "sdk/common/main_thread.h"

namespace fs = std::filesystem;

namespace sdk {
namespace {

constexpr const char* kHostName = "[sdk] Analytics";
constexpr const char* kSettingsFile = "analytics.json";
constexpr const char* kRemoteFile = "remote_config.json";

// Owns the Analytics, which keeps a reference to this same object as its MainThread. The member is
// destroyed before the base class, so that reference stays valid through ~Analytics().
class AnalyticsHost : public MainThread {
public:
    std::unique_ptr<Analytics> sdk;
};

AnalyticsSettings::Platform read_platform(const nlohmann::json& platforms, const char* name, const fs::path& file) {
    AnalyticsSettings::Platform p;
    auto it = platforms.find(name);
    if (it == platforms.end()) return p;
    if (!it->is_object()) {
        engine::Log::error(file.string() + ": \"platforms." + name + "\" must be an object; ignored");
        return p;
    }
    p.enabled = bool_setting(*it, "enabled", false, file);
    p.game_id = string_setting(*it, "game_id", "", file);
    p.sdk_key = string_setting(*it, "sdk_key", "", file);
    return p;
}

}  // namespace

const char* to_string(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Started: return "Started";
        case ProgressionStatus::Completed: return "Completed";
        case ProgressionStatus::Failed: return "Failed";
    }
    return "?";
}

const char* to_string(AdImpressionType t) {
    switch (t) {
        case AdImpressionType::Interstitial: return "Interstitial";
        case AdImpressionType::Reward: return "Reward";
        case AdImpressionType::Banner: return "Banner";
    }
    return "?";
}

const AnalyticsSettings::Platform* AnalyticsSettings::current() const {
    if (platform == "ios") return &ios;
    if (platform == "android") return &android;
    if (platform == "web") return &web;
    if (platform == "desktop") return &desktop;
    return nullptr;
}

const char* AnalyticsSettings::running_platform() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "desktop";
#endif
}

AnalyticsSettings AnalyticsSettings::load(const Environment& env) {
    AnalyticsSettings s;
    auto file = find_settings_file(env, kSettingsFile);
    if (!file) return s;
    auto j = read_json_object(*file, false);
    if (!j) return s;
    // Set only once the file has been parsed, so an empty source tells initialize() that no
    // settings were read.
    s.source = *file;
    s.platform = string_setting(*j, "platform", s.platform, *file);
    if (auto it = j->find("platforms"); it != j->end()) {
        if (it->is_object()) {
            s.ios = read_platform(*it, "ios", *file);
            s.android = read_platform(*it, "android", *file);
            s.web = read_platform(*it, "web", *file);
            s.desktop = read_platform(*it, "desktop", *file);
        } else {
            engine::Log::error(file->string() + ": \"platforms\" must be an object; ignored");
        }
    }
    s.remote_config_latency = std::max(0.0, number_setting(*j, "remote_config_latency_seconds",
                                                            s.remote_config_latency, *file));
    if (!s.current())
        engine::Log::error(file->string() + ": \"platform\" must be \"ios\", \"android\", \"web\" or \"desktop\"");
    return s;
}

// A reference from here must not be kept across install(), which destroys the host and the
// Analytics on it.
Analytics& Analytics::of(engine::World& world) {
    if (auto* h = find_kept<AnalyticsHost>(world, kHostName); h && h->sdk) return *h->sdk;
    return install(world, Environment{});
}

Analytics& Analytics::install(engine::World& world, const Environment& env) {
    // An earlier SDK goes with its host and its pending callbacks at the end of the frame.
    if (auto* old = find_kept<AnalyticsHost>(world, kHostName)) world.destroy(old->object());
    auto& h = create_kept<AnalyticsHost>(world, kHostName);
    h.sdk = std::make_unique<Analytics>(world, h, env);
    return *h.sdk;
}

Analytics::Analytics(engine::World& world, MainThread& thread, const Environment& env)
    : world_(world), thread_(thread), env_(env), settings_(AnalyticsSettings::load(env)) {
    queue_ = std::make_unique<EventQueue>(env.data_dir.empty() ? fs::path() : env.data_dir / kAnalyticsQueueFile);
    // The frame's events reach the file in one commit before the next frame.
    frame_end_ = world_.on_frame_end([this] { queue_->flush(); });
}

// The hook captures this and uses queue_, so it goes before the members do; the queue's own
// destructor then writes what is left.
Analytics::~Analytics() { world_.remove_frame_end(frame_end_); }

// The queue keeps its path even when the file could not be opened, hence the durable() test.
fs::path Analytics::queue_file() const { return queue_->durable() ? queue_->file() : fs::path(); }

// The single way into both stores. append() may refuse the row when nothing is kept on disk, but
// log_ still gets the entry. It is dumped before the move, which empties it.
void Analytics::record(nlohmann::ordered_json entry) {
    entry["session"] = queue_->session();
    entry["time"] = world_.clock().real_time();
    queue_->append(entry.dump());
    log_.push_back(std::move(entry));
}

void Analytics::initialize() {
    // A call after success is recorded again but checks neither settings nor network afresh.
    if (initialized_) {
        record({{"call", "Initialize"}, {"initialized", true}});
        return;
    }
    // Why it cannot start; the identifiers themselves are never written anywhere.
    std::string failure;
    bool switched_off = false;
    const AnalyticsSettings::Platform* p = settings_.current();
    // The first failing test gives the reason, and the null test on p must stay ahead of those
    // that read through it. Settings are read at construction, so between calls only the network
    // result can change; an edited file needs a new Analytics.
    if (settings_.source.empty())
        failure = std::string("no ") + kSettingsFile + " in the data or config folder";
    else if (!p)
        failure = settings_.source.string() + ": unknown platform \"" + settings_.platform + "\"";
    else if (!p->enabled) {
        failure = settings_.source.string() + ": platform \"" + settings_.platform + "\" is not enabled";
        switched_off = true;
    }
    else if (p->game_id.empty() || p->sdk_key.empty())
        failure = settings_.source.string() + ": platform \"" + settings_.platform + "\" needs a game_id and an sdk_key";
    else if (!world_.device().network_reachable())
        failure = "network unreachable";

    if (failure.empty()) {
        initialized_ = true;
        last_init_failure_.clear();
        engine::Log::info("Analytics: initialised for platform " + settings_.platform);
        record({{"call", "Initialize"}, {"initialized", true}});
        return;
    }
    // The game may ask every frame; one line and one row per reason is enough.
    if (failure == last_init_failure_) return;
    last_init_failure_ = failure;
    engine::Log::write(switched_off ? engine::LogLevel::Info : engine::LogLevel::Warning,
                       "Analytics: not initialised (" + failure + "); events are queued");
    record({{"call", "Initialize"}, {"initialized", false}});
}

void Analytics::custom_event(const std::string& name) { record({{"call", "CustomEvent"}, {"name", name}}); }

void Analytics::custom_event(const std::string& name, const EventParams& params) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // Parameters become one JSON object in their given order. A repeated key keeps its first place
    // and takes the last value: a=1, b=2, a=3 is stored as {"a":"3","b":"2"}.
    for (auto& [k, v] : params) p[k] = v;
    record({{"call", "CustomEvent"}, {"name", name}, {"params", std::move(p)}});
}

void Analytics::progression_event(ProgressionStatus status, const std::string& environment, const std::string& stage) {
    record({{"call", "ProgressionEvent"}, {"status", to_string(status)}, {"environment", environment}, {"stage", stage}});
}

// Writes "value" even when it is empty, whereas the overload without it leaves the key out.
void Analytics::progression_event(ProgressionStatus status, const std::string& environment, const std::string& stage,
                                  const std::string& value) {
    record({{"call", "ProgressionEvent"},
            {"status", to_string(status)},
            {"environment", environment},
            {"stage", stage},
            {"value", value}});
}

void Analytics::ad_event(AdImpressionType type, const std::string& location, const std::string& ad_id,
                         const std::string& provider) {
    record({{"call", "AdEvent"}, {"type", to_string(type)}, {"location", location}, {"ad_id", ad_id}, {"provider", provider}});
}

void Analytics::iap_event(const std::string& store, const std::string& currency, double amount,
                          const std::string& item_id, const std::string& category) {
    record({{"call", "IapEvent"},
            {"store", store},
            {"currency", currency},
            {"amount", amount},
            {"item", item_id},
            {"category", category}});
}

void Analytics::refresh_remote_config(std::function<void()> on_updated) {
    // Recorded before the check, so a request that is then ignored still leaves a row; its
    // callback is dropped uncalled.
    record({{"call", "RefreshRemoteConfig"}});
    if (!initialized_) {
        engine::Log::warning("Analytics: remote configuration asked for before initialisation; ignored");
        return;
    }
    // The callback is moved into the task because this call returns before it runs.
    thread_.post([this, done = std::move(on_updated)] { finish_refresh(done); }, settings_.remote_config_latency);
}

void Analytics::finish_refresh(const std::function<void()>& on_updated) {
    if (!world_.device().network_reachable()) {
        engine::Log::warning("Analytics: remote configuration not updated: network unreachable");
        return;
    }
    // Gathered apart from remote_, so an early return leaves the old values whole. Without a data
    // folder or a file the list stays empty, and that counts as a successful refresh: the old
    // values are cleared and the callback runs.
    std::vector<std::pair<std::string, std::string>> values;
    if (!env_.data_dir.empty()) {
        const fs::path file = env_.data_dir / kRemoteFile;
        std::error_code ec;
        if (fs::exists(file, ec)) {
            auto j = read_json_object(file, false);
            if (!j) return;  // reported; the old values stay and the game hears nothing
            // For {"a":1,"b":null,"c":"x","d":[1]} this keeps a as "1" and c as "x", and reports b
            // and d. Strings are taken with get() because dump() would add quotes.
            for (auto& [k, v] : j->items()) {
                if (v.is_string())
                    values.emplace_back(k, v.get<std::string>());
                else if (v.is_primitive() && !v.is_null())
                    values.emplace_back(k, v.dump());  // true -> "true", 1 -> "1"
                else
                    engine::Log::error(file.string() + ": \"" + k + "\" must be a string; ignored");
            }
        }
    }
    // Replaces the whole set, so a key gone from the file falls back to its default. It precedes
    // the callback, which can then read the new values.
    remote_ = std::move(values);
    if (on_updated) on_updated();
}

// Gives def for every key until a refresh has succeeded. The result is a copy, so a later refresh
// cannot invalidate it.
std::string Analytics::remote_config(std::string_view key, std::string_view def) const {
    for (auto& [k, v] : remote_)
        if (k == key) return v;
    return std::string(def);
}

}  // namespace sdk
