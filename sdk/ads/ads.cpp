/*
 * Runs ad units as small state machines between the game's calls and a replaceable AdNetwork. A
 * request is logged, checked against the unit's entry in units_ and passed on; most answers return
 * through network_* overrides that post a function to the MainThread, which updates the entry and
 * then emits the signal for the unit's format. A full-screen unit goes None, Loading, Ready and
 * back to None when shown, while a separate showing flag blocks other shows until the ad is hidden
 * or fails. generation_ ties posted answers to the network that gave them. initialize() has to
 * complete before a full-screen ad can be shown.
 */
#include "sdk/ads/ads.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/ads/test_network.h"
#include "sdk/common/main_thread.h"

namespace fs = std::filesystem;

namespace sdk {
namespace {

// The host is both looked up and created under this name, so install() finds a host that of() made
// earlier and replaces it.
constexpr const char* kHostName = "[sdk] Ads";
constexpr const char* kSettingsFile = "ads.json";
// In seconds, like the other delays handed to thread_.post().
constexpr double kInvalidUnitAnswerDelay = 1.0;
// The run's log keeps this many operations; the oldest go first past that, counted in dropped_.
constexpr std::size_t kLogLimit = 50000;

// The kept component that owns a world's Ads and is also the MainThread that Ads posts to. As a
// derived member, sdk is destroyed before the MainThread base, so the thread_ reference inside Ads
// stays valid for the whole life of Ads.
class AdsHost : public MainThread {
public:
    // Null between create_kept() and the assignment in install(), which is why update() and of()
    // test it.
    std::unique_ptr<Ads> sdk;
    void update() override {
        MainThread::update();
        // Unscaled time keeps ad timers such as load latency and closing delays independent of the
        // game's time scale.
        if (sdk) sdk->update(world().clock().unscaled_delta_time());
    }
};

}  // namespace

// Used in the warning about a unit of another format. There is no default case, so a compiler that
// checks enum switches can point out a format added later; the final return covers a value outside
// the enumerators.
const char* to_string(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::MRec: return "MRec";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
        case AdFormat::AppOpen: return "AppOpen";
    }
    return "?";
}

// The text becomes the "position" value of the create entries in log(), so changing a name changes
// what readers of the log see.
const char* to_string(AdViewPosition p) {
    switch (p) {
        case AdViewPosition::TopLeft: return "TopLeft";
        case AdViewPosition::TopCenter: return "TopCenter";
        case AdViewPosition::TopRight: return "TopRight";
        case AdViewPosition::CenterLeft: return "CenterLeft";
        case AdViewPosition::Centered: return "Centered";
        case AdViewPosition::CenterRight: return "CenterRight";
        case AdViewPosition::BottomLeft: return "BottomLeft";
        case AdViewPosition::BottomCenter: return "BottomCenter";
        case AdViewPosition::BottomRight: return "BottomRight";
    }
    return "?";
}

// Starts from the defaults in AdsSettings and overrides them from the file. A section of the wrong
// type is reported and skipped while the rest of the file is still read.
AdsSettings AdsSettings::load(const Environment& env) {
    AdsSettings s;
    auto file = find_settings_file(env, kSettingsFile);
    if (!file) return s;
    auto j = read_json_object(*file, false);
    if (!j) return s;
    // Set only once the file has been parsed, so an unreadable file leaves source empty and
    // initialize() warns just as it does when there is no file.
    s.source = *file;
    s.sdk_key = string_setting(*j, "sdk_key", "", *file);
    if (auto it = j->find("units"); it != j->end()) {
        if (it->is_object()) {
            s.units.banner = string_setting(*it, "banner", "", *file);
            s.units.mrec = string_setting(*it, "mrec", "", *file);
            s.units.interstitial = string_setting(*it, "interstitial", "", *file);
            s.units.rewarded = string_setting(*it, "rewarded", "", *file);
            s.units.app_open = string_setting(*it, "app_open", "", *file);
        } else {
            engine::Log::error(file->string() + ": \"units\" must be an object; ignored");
        }
    }
    // Negative durations become 0, here and for the test network's timings below. For example, -2
    // gives max(0.0, -2) = 0, so the delay adds no wait.
    s.init_latency = std::max(0.0, number_setting(*j, "init_latency_seconds", s.init_latency, *file));
    if (auto it = j->find("test_network"); it != j->end()) {
        if (it->is_object()) {
            auto& t = s.test_network;
            t.load_latency = std::max(0.0, number_setting(*it, "load_latency_seconds", t.load_latency, *file));
            const double fill = number_setting(*it, "fill_rate", t.fill_rate, *file);
            if (fill < 0 || fill > 1)
                engine::Log::error(file->string() + ": \"test_network.fill_rate\" must be within 0 and 1; clamped");
            // The value is still used after the error above: 1.5 becomes 1.0 and -0.2 becomes 0.0.
            t.fill_rate = std::clamp(fill, 0.0, 1.0);
            t.seed = static_cast<unsigned>(std::max(0.0, number_setting(*it, "seed", t.seed, *file)));
            t.interstitial_close_after = std::max(
                0.0, number_setting(*it, "interstitial_close_after_seconds", t.interstitial_close_after, *file));
            t.reward_after = std::max(0.0, number_setting(*it, "reward_after_seconds", t.reward_after, *file));
        } else {
            engine::Log::error(file->string() + ": \"test_network\" must be an object; ignored");
        }
    }
    return s;
}

// Without an earlier install() this makes an Ads from an empty Environment. Code that needs
// particular settings has to call install() first, because a later install() builds a new Ads and
// does not carry over listeners, units or the log.
Ads& Ads::of(engine::World& world) {
    if (auto* h = find_kept<AdsHost>(world, kHostName); h && h->sdk) return *h->sdk;
    return install(world, Environment{});
}

Ads& Ads::install(engine::World& world, const Environment& env) {
    if (auto* old = find_kept<AdsHost>(world, kHostName)) world.destroy(old->object());
    auto& h = create_kept<AdsHost>(world, kHostName);
    h.sdk = std::make_unique<Ads>(world, h, AdsSettings::load(env));
    return *h.sdk;
}

Ads::Ads(engine::World& world, MainThread& thread, AdsSettings settings)
    : world_(world), thread_(thread), settings_(std::move(settings)) {
    // Reads settings_ and not the parameter, which has already been moved from. This first call
    // also raises generation_ from 0 to 1.
    set_network(std::make_unique<TestAdNetwork>(settings_.test_network));
}

Ads::~Ads() = default;

void Ads::set_network(std::unique_ptr<AdNetwork> n) {
    // Raised before anything else, so answers already posted by the old network no longer match.
    // An answer posted under generation 1 finds 2 when it runs and returns without touching a
    // unit.
    ++generation_;
    for (auto& [id, u] : units_) {
        // Only load and on-screen state is reset, and no event tells the listeners. Format,
        // placement and view state survive, so an id stays bound to its format across networks.
        u.load = Unit::Load::None;
        u.showing = false;
    }
    network_ = std::move(n);
    // Has to come before any other call on the new network, whose world() and listener()
    // dereference the pointers set here. The loop after it then replays the existing views, so the
    // new network knows where they are and whether they are visible.
    network_->attach(world_, *this);
    for (auto& [id, u] : units_)
        if (u.view) network_->view_changed(u.format, id, u.position, u.visible);
}

void Ads::update(double real_dt) {
    if (network_) network_->update(real_dt);
}

// Public operations call this before they check anything, so refused and repeated calls appear in
// the log too.
void Ads::record(nlohmann::ordered_json entry) {
    entry["time"] = world_.clock().real_time();
    log_.push_back(std::move(entry));
    if (log_.size() > kLogLimit) {
        // A long run retrying loads offline must not grow without end.
        const std::size_t drop = kLogLimit / 10;
        // Dropping a tenth at once avoids shifting the whole array on each new entry. The 50001st
        // entry triggers the removal of 5000, leaving 45001, and the next removal comes 5000
        // entries later. The warning is given only the first time, while dropped_ is still 0.
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(drop));
        if (dropped_ == 0) engine::Log::warning("Ads: operation log full; dropping the oldest entries");
        dropped_ += drop;
    }
}

// ---------------------------------------------------------------- initialisation

void Ads::initialize() {
    record({{"op", "Initialize"}});
    // A repeated call is logged but starts nothing, so sdk_initialized is emitted once for each
    // Ads.
    if (initialized_ || initializing_) return;
    initializing_ = true;
    if (settings_.source.empty())
        engine::Log::warning(std::string("Ads: no ") + kSettingsFile + " in the data or config folder; ad unit ids are unset");
    else if (settings_.sdk_key.empty())
        engine::Log::info("Ads: " + settings_.source.string() + " has no sdk_key; only the test network serves ads");
    thread_.post(
        [this, gen = generation_] {
            // Both flags change before the signal below is emitted, so a listener that loads an ad
            // from sdk_initialized reaches the network directly.
            initialized_ = true;
            initializing_ = false;
            engine::Log::info("Ads: initialised");
            // Loads asked for while starting go out now.
            if (gen == generation_)
                for (auto& [id, u] : units_)
                    if (u.load == Unit::Load::Loading) network_->load(u.format, id);
            sdk_initialized.emit();
        },
        settings_.init_latency);
}

void Ads::show_mediation_debugger() {
    record({{"op", "ShowMediationDebugger"}});
    network_->show_debugger();
}

// ---------------------------------------------------------------- units

Ads::Unit* Ads::unit_for(const std::string& id, AdFormat format, const char* op) {
    if (id.empty()) {
        engine::Log::warning(std::string("Ads: ") + op + " with an empty ad unit id");
        return nullptr;
    }
    // The first load or create for an id adds its entry and fixes its format for the life of this
    // Ads. If "a" is first loaded as an interstitial, a later create_banner("a") gets null here
    // and makes no view. Each caller decides how to answer a null: load() posts a failure,
    // create_view() just returns.
    auto [it, added] = units_.try_emplace(id);
    if (added) it->second.format = format;
    if (it->second.format != format) {
        engine::Log::warning(std::string("Ads: ") + op + ": unit " + id + " is a " + to_string(it->second.format) +
                             " unit");
        return nullptr;
    }
    return &it->second;
}

// Banner and MREC have no full-screen events, so they give null and callers that take the format
// from a unit must test for it. Rewarded is returned as its InterstitialEvents base, which does
// not expose received_reward; network_reward() therefore uses the rewarded member directly.
InterstitialEvents* Ads::events_for(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return &interstitial;
        case AdFormat::Rewarded: return &rewarded;
        case AdFormat::AppOpen: return &app_open;
        default: return nullptr;
    }
}

// Built when an event is emitted, so it names the network in use at that moment. The placement is
// the one from the unit's last accepted show, and revenue stays 0 unless network_revenue() fills
// it in. An id without an entry keeps AdInfo's default format.
AdInfo Ads::info(const std::string& unit) const {
    AdInfo i;
    i.unit_id = unit;
    i.network_name = network_ ? network_->name() : "";
    if (auto it = units_.find(unit); it != units_.end()) {
        i.format = it->second.format;
        i.placement = it->second.placement;
    }
    return i;
}

void Ads::load(AdFormat format, const std::string& id, const char* op) {
    record({{"op", op}, {"unit", id}});
    Unit* u = unit_for(id, format, op);
    if (!u) {
        // Answered as late as a real round trip would be, so that a caller that retries on failure at
        // once (as the game's rewarded path does) cannot spin every frame.
        InterstitialEvents* ev = events_for(format);
        thread_.post([ev, id] { ev->load_failed.emit(id, AdError{ad_error::kBadUnit, "invalid ad unit id"}); },
                     kInvalidUnitAnswerDelay);
        return;
    }
    // One fetch answers every request made while it runs; a ready ad stays ready.
    if (u->load != Unit::Load::None) return;
    u->load = Unit::Load::Loading;
    // Before initialisation the Loading mark itself serves as the queue: the function posted by
    // initialize() looks for units in that state.
    if (initialized_) network_->load(format, id);
}

// Looks the id up with find(), so a query never creates a unit or fixes its format. An id loaded
// under another format counts as not ready.
bool Ads::ready(AdFormat format, const std::string& id) const {
    if (!initialized_) return false;
    auto it = units_.find(id);
    return it != units_.end() && it->second.format == format && it->second.load == Unit::Load::Ready;
}

void Ads::show(AdFormat format, const std::string& id, const std::string& placement, const std::string& custom_data,
               const char* op) {
    record({{"op", op}, {"unit", id}, {"placement", placement}, {"custom_data", custom_data}});
    InterstitialEvents* ev = events_for(format);
    bool busy = false;
    // Views never set showing, so a visible banner does not block a full-screen ad. Busy takes
    // precedence over not loaded: with ad A on screen, showing an unloaded B fails with kBusy
    // (-23), not kNotReady (-24).
    for (auto& [other, u] : units_) busy = busy || u.showing;
    if (!ready(format, id) || busy) {
        // One full-screen ad at a time; a ready ad stays ready for a later show.
        const AdError err = busy ? AdError{ad_error::kBusy, "another ad is on screen"}
                                 : AdError{ad_error::kNotReady, "no ad loaded"};
        thread_.post([this, ev, id, err] { ev->display_failed.emit(id, err, info(id)); });
        return;
    }
    // ready() has already proved that the entry exists, so this lookup cannot add one.
    Unit& u = units_[id];
    // Showing uses the ad up at once. Because load and showing are separate, the unit's next ad
    // can be fetched while this one is still on screen.
    u.load = Unit::Load::None;
    u.showing = true;
    u.placement = placement;
    network_->show(format, id, placement);
}

// The public calls differ only in the format and the operation name they pass on. That name is the
// "op" value in log(), so renaming it changes the log's content.
void Ads::load_interstitial(const std::string& unit) { load(AdFormat::Interstitial, unit, "LoadInterstitial"); }
bool Ads::is_interstitial_ready(const std::string& unit) const { return ready(AdFormat::Interstitial, unit); }
void Ads::show_interstitial(const std::string& unit, const std::string& placement, const std::string& custom_data) {
    show(AdFormat::Interstitial, unit, placement, custom_data, "ShowInterstitial");
}
void Ads::load_rewarded(const std::string& unit) { load(AdFormat::Rewarded, unit, "LoadRewardedAd"); }
bool Ads::is_rewarded_ready(const std::string& unit) const { return ready(AdFormat::Rewarded, unit); }
void Ads::show_rewarded(const std::string& unit, const std::string& placement, const std::string& custom_data) {
    show(AdFormat::Rewarded, unit, placement, custom_data, "ShowRewardedAd");
}
void Ads::load_app_open(const std::string& unit) { load(AdFormat::AppOpen, unit, "LoadAppOpenAd"); }
bool Ads::is_app_open_ready(const std::string& unit) const { return ready(AdFormat::AppOpen, unit); }
void Ads::show_app_open(const std::string& unit, const std::string& placement, const std::string& custom_data) {
    show(AdFormat::AppOpen, unit, placement, custom_data, "ShowAppOpenAd");
}

// ---------------------------------------------------------------- banner and MREC

void Ads::create_view(AdFormat format, const std::string& id, AdViewPosition position, const char* op) {
    record({{"op", op}, {"unit", id}, {"position", to_string(position)}});
    Unit* u = unit_for(id, format, op);
    if (!u) return;
    // Creating an existing view again moves it to the new position and hides it. Views do not wait
    // for initialisation; the network is told straight away.
    u->view = true;
    u->visible = false;  // created hidden; show_* puts it up
    u->position = position;
    network_->view_changed(format, id, position, false);
    // Views fill themselves; the stand-in reports the first fill a frame later.
    ViewEvents* ev = format == AdFormat::MRec ? &mrec : &banner;
    thread_.post([this, ev, id] { ev->loaded.emit(id, info(id)); });
}

void Ads::set_view_visible(AdFormat format, const std::string& id, bool visible, const char* op) {
    record({{"op", op}, {"unit", id}});
    auto it = units_.find(id);
    if (it == units_.end() || !it->second.view || it->second.format != format) {
        // Hiding a view that does not exist is ignored quietly, while showing one is reported,
        // since the caller would expect to see it.
        if (visible) engine::Log::warning(std::string("Ads: ") + op + ": no such view was created");
        return;
    }
    it->second.visible = visible;
    network_->view_changed(format, id, it->second.position, visible);
}

void Ads::create_banner(const std::string& unit, AdViewPosition p) { create_view(AdFormat::Banner, unit, p, "CreateBanner"); }
void Ads::show_banner(const std::string& unit) { set_view_visible(AdFormat::Banner, unit, true, "ShowBanner"); }
void Ads::hide_banner(const std::string& unit) { set_view_visible(AdFormat::Banner, unit, false, "HideBanner"); }
void Ads::create_mrec(const std::string& unit, AdViewPosition p) { create_view(AdFormat::MRec, unit, p, "CreateMRec"); }
void Ads::show_mrec(const std::string& unit) { set_view_visible(AdFormat::MRec, unit, true, "ShowMRec"); }
void Ads::hide_mrec(const std::string& unit) { set_view_visible(AdFormat::MRec, unit, false, "HideMRec"); }

bool Ads::view_visible(const std::string& unit) const {
    auto it = units_.find(unit);
    return it != units_.end() && it->second.view && it->second.visible;
}

// ---------------------------------------------------------------- network answers, handed on a frame later

void Ads::network_loaded(const std::string& id) {
    // The checks run when the posted function does, not when the network answers, because the
    // network or the unit's state may have changed in between. An answer for a unit that is no
    // longer Loading is dropped, so a duplicate cannot emit loaded twice for one fetch.
    thread_.post([this, id, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        if (it == units_.end() || it->second.load != Unit::Load::Loading) return;
        // Set before the signal, so a listener may show the ad from inside its loaded handler.
        it->second.load = Unit::Load::Ready;
        if (auto* ev = events_for(it->second.format)) ev->loaded.emit(id, info(id));
    });
}

void Ads::network_load_failed(const std::string& id, const AdError& error) {
    thread_.post([this, id, error, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        if (it == units_.end() || it->second.load != Unit::Load::Loading) return;
        // Back to None before the signal, so a listener that retries from its handler starts a new
        // fetch and is not stopped by the Loading check in load().
        it->second.load = Unit::Load::None;
        if (auto* ev = events_for(it->second.format)) ev->load_failed.emit(id, error);
    });
}

void Ads::network_expired(const std::string& id) {
    // Applied at once and not posted, so readiness turns false within the same frame. Only a Ready
    // ad is cleared; a fetch still in progress is left alone.
    if (auto it = units_.find(id); it != units_.end() && it->second.load == Unit::Load::Ready)
        it->second.load = Unit::Load::None;
}

// Changes no state, because show() already marked the unit as showing when it accepted the
// request.
void Ads::network_displayed(const std::string& id) {
    thread_.post([this, id, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        if (it == units_.end()) return;
        if (auto* ev = events_for(it->second.format)) ev->displayed.emit(id, info(id));
    });
}

void Ads::network_display_failed(const std::string& id, const AdError& error) {
    thread_.post([this, id, error, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        if (it == units_.end()) return;
        // Cleared before the signal, so a listener may show another ad from its handler. The
        // failed ad is not given back: show() already set load to None, so the unit needs a new
        // load.
        it->second.showing = false;
        if (auto* ev = events_for(it->second.format)) ev->display_failed.emit(id, error, info(id));
    });
}

void Ads::network_clicked(const std::string& id) {
    thread_.post([this, id, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        if (it == units_.end()) return;
        if (auto* ev = events_for(it->second.format)) ev->clicked.emit(id, info(id));
    });
}

void Ads::network_revenue(const std::string& id, double revenue) {
    thread_.post([this, id, revenue, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        if (it == units_.end()) return;
        AdInfo i = info(id);
        i.revenue = revenue;
        if (auto* ev = events_for(it->second.format)) ev->revenue_paid.emit(id, i);
    });
}

void Ads::network_reward(const std::string& id, const AdReward& reward) {
    thread_.post([this, id, reward, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        // Only rewarded units have a reward signal, so a reward reported for another format is
        // dropped.
        if (it == units_.end() || it->second.format != AdFormat::Rewarded) return;
        rewarded.received_reward.emit(id, reward, info(id));
    });
}

void Ads::network_hidden(const std::string& id) {
    thread_.post([this, id, gen = generation_] {
        if (gen != generation_) return;
        auto it = units_.find(id);
        if (it == units_.end()) return;
        // Frees the screen before listeners hear of it, so a hidden handler can show the next
        // ready ad without getting kBusy. The load state is left as it is, since the next ad may
        // already be Loading or Ready.
        it->second.showing = false;
        if (auto* ev = events_for(it->second.format)) ev->hidden.emit(id, info(id));
    });
}

}  // namespace sdk
