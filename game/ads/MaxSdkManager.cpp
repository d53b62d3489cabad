/*
 * Drives the ad-mediation SDK for banners, MRECs, interstitials, rewarded and app-open ads.
 * awake() fills in the unit ids, starts the SDK, connects the event handlers and requests the
 * first interstitial and rewarded ad; after that, show requests and SDK events take turns moving a
 * small set of flags. An interstitial request either starts the overlay routine at once or is
 * remembered until the load event starts it. A rewarded request stores two callbacks that the
 * later events call. The interstitial flags also decide whether an app-open ad may appear, so each
 * handler that ends an interstitial has to clear them.
 */
#include "game/ads/MaxSdkManager.h"

#include <utility>

#include <array>

#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ads/ByteBrewConnection.h"
#include "sdk/ads/ads.h"
#include "sdk/analytics/analytics.h"

namespace game {
namespace {

const engine::EnumNames kPositions{{"TopLeft", "TopCenter", "TopRight", "CenterLeft", "Centered", "CenterRight",
                                    "BottomLeft", "BottomCenter", "BottomRight"}};

// Seconds to go on waiting for an ad once the set delay is over. With the default delay of 3, the
// overlay routine gives up after about 9 seconds.
constexpr double kReadyWaitLimit = 6.0;
constexpr std::array<const char*, 6> kOverlayFonts{"Arial", "Helvetica", "Verdana", "Tahoma", "Times New Roman",
                                                   "Roboto"};

sdk::Ads& ads_of(const engine::Component& c) { return sdk::Ads::of(c.world()); }

// The SDK-initialised listener: nothing to do, made once.
const std::function<void()>& on_sdk_initialized() {
    static const std::function<void()> handler = [] {};
    return handler;
}

}  // namespace

MaxSdkManager* MaxSdkManager::instance(engine::World& world) {
    if (!_instance) {
        for (MaxSdkManager* m : world.find_components<MaxSdkManager>())
            if (!m->destroyed()) {
                // The object may be found before its awake() has run. awake() then sees itself
                // already registered and skips its first branch, so the object has to be kept
                // across loads here.
                _instance = m->ref_as<MaxSdkManager>();
                world.keep_across_loads(m->object());
                break;
            }
    }
    return _instance.get();
}

void MaxSdkManager::reflect(engine::Reflector& r) {
    r.field("TestMode", TestMode);
    r.field("maxSdkKey", maxSdkKey);
    r.field("RectBannerPosition", RectBannerPosition, kPositions);
    r.field("maxRectbannerID", maxRectbannerID);
    r.field("bannerPosition", bannerPosition, kPositions);
    r.field("appOpenID", appOpenID);
    r.field("maxBannerID", maxBannerID);
    r.field("maxInterstitialID", maxInterstitialID);
    r.field("maxRewardedID", maxRewardedID);
    r.field("interstitialDelaySeconds", interstitialDelaySeconds);
    r.field("interstitialOverlayMessage", interstitialOverlayMessage);
    r.field("interstitialOverlayFont", interstitialOverlayFont);

    r.op("ShowBanner", [this] { ShowBanner(); });
    r.op("HideBanner", [this] { HideBanner(); });
    r.op("ShowMREC", [this] { ShowMREC(); });
    r.op("HideMREC", [this] { HideMREC(); });
    r.op("ShowAdIfReady", [this] { ShowAdIfReady(); });
    r.op("ShowRewardedAd", [this] { ShowRewardedAd(); });
    r.op("InitializeRewardedAds", [this] { InitializeRewardedAds(); });
    r.op("InitializeMRecAds", [this] { InitializeMRecAds(); });
    // OnInterstitialLoadFailedEvent schedules its retry under this same name; change the two
    // strings together.
    r.op("LoadInterstitial", [this] { LoadInterstitial(); });
    r.op("LoadRewardedAd", [this] { LoadRewardedAd(); });
    r.routine("ResetBool", [this] { return ResetBool(); });
}

// ---------------------------------------------------------------- start-up

void MaxSdkManager::awake() {
    // Three cases: nobody is registered and this copy takes the place; instance() registered this
    // copy earlier and set-up simply goes on; another copy is registered and this one leaves
    // before it touches the SDK.
    if (!_instance) {
        _instance = ref_as<MaxSdkManager>();
        world().keep_across_loads(object());
    } else if (_instance.get() != this) {
        world().destroy(object());
        return;
    }
    sdk::Ads& ads = ads_of(*this);
    // Unit ids are settings, not scene data: fill what the scene left empty.
    const auto& units = ads.settings().units;
    // Must run before Initialiaze(), which passes these ids to the SDK. An id set in the scene
    // wins: only an empty field takes the value from the settings.
    for (auto [field, setting] : {std::pair{&maxBannerID, &units.banner}, std::pair{&maxRectbannerID, &units.mrec},
                                  std::pair{&maxInterstitialID, &units.interstitial},
                                  std::pair{&maxRewardedID, &units.rewarded}, std::pair{&appOpenID, &units.app_open}})
        if (field->empty()) *field = *setting;

    ads.sdk_initialized.connect(*this, on_sdk_initialized());
    ads.initialize();
    Initialiaze();
    if (TestMode) ads.show_mediation_debugger();
}

void MaxSdkManager::SubscribeInterstitialEvents() {
    auto& ev = ads_of(*this).interstitial;
    ev.loaded.connect(*this, [this](auto& id, auto& info) { OnInterstitialLoadedEvent(id, info); });
    ev.load_failed.connect(*this, [this](auto& id, auto& err) { OnInterstitialLoadFailedEvent(id, err); });
    ev.displayed.connect(*this, [this](auto& id, auto& info) { OnInterstitialDisplayedEvent(id, info); });
    ev.clicked.connect(*this, [this](auto& id, auto& info) { OnInterstitialClickedEvent(id, info); });
    ev.hidden.connect(*this, [this](auto& id, auto& info) { OnInterstitialHiddenEvent(id, info); });
    ev.display_failed.connect(
        *this, [this](auto& id, auto& err, auto& info) { OnInterstitialAdFailedToDisplayEvent(id, err, info); });
}

void MaxSdkManager::SubscribeRewardedEvents() {
    auto& ev = ads_of(*this).rewarded;
    ev.loaded.connect(*this, [this](auto& id, auto& info) { OnRewardedAdLoadedEvent(id, info); });
    ev.load_failed.connect(*this, [this](auto& id, auto& err) { OnRewardedAdLoadFailedEvent(id, err); });
    ev.displayed.connect(*this, [this](auto& id, auto& info) { OnRewardedAdDisplayedEvent(id, info); });
    ev.clicked.connect(*this, [this](auto& id, auto& info) { OnRewardedAdClickedEvent(id, info); });
    ev.revenue_paid.connect(*this, [this](auto& id, auto& info) { OnRewardedAdRevenuePaidEvent(id, info); });
    ev.hidden.connect(*this, [this](auto& id, auto& info) { OnRewardedAdHiddenEvent(id, info); });
    ev.display_failed.connect(
        *this, [this](auto& id, auto& err, auto& info) { OnRewardedAdFailedToDisplayEvent(id, err, info); });
    ev.received_reward.connect(
        *this, [this](auto& id, auto& reward, auto& info) { OnRewardedAdReceivedRewardEvent(id, reward, info); });
}

void MaxSdkManager::Initialiaze() {
    sdk::Ads& ads = ads_of(*this);
    // Handlers are connected before the first load of each kind, so that the result of that load
    // is not missed.
    SubscribeInterstitialEvents();
    LoadInterstitial();
    SubscribeRewardedEvents();
    LoadRewardedAd();
    ads.app_open.hidden.connect(*this, [this](auto& id, auto& info) { OnAppOpenDismissedEvent(id, info); });
    ads.create_banner(maxBannerID, bannerPosition);
    ads.create_mrec(maxRectbannerID, RectBannerPosition);
    // Created in advance but kept out of sight; ShowMREC only has to reveal it.
    ads.hide_mrec(maxRectbannerID);
}

void MaxSdkManager::InitializeRewardedAds() {
    SubscribeRewardedEvents();
    LoadRewardedAd();
}

void MaxSdkManager::InitializeMRecAds() {
    sdk::Ads& ads = ads_of(*this);
    ads.create_mrec(maxRectbannerID, sdk::AdViewPosition::BottomLeft);
    // Takes any number of arguments of any type and ignores them, so one lambda fits all six event
    // signatures.
    auto nothing = [](auto&...) {};
    ads.mrec.loaded.connect(*this, nothing);
    ads.mrec.load_failed.connect(*this, nothing);
    ads.mrec.clicked.connect(*this, nothing);
    ads.mrec.revenue_paid.connect(*this, nothing);
    ads.mrec.expanded.connect(*this, nothing);
    ads.mrec.collapsed.connect(*this, nothing);
}

// ---------------------------------------------------------------- banner and MREC

void MaxSdkManager::ShowBanner() {
    // Without the switches component banners never show.
    if (auto* c = ByteBrewConnection::instance.get(); c && c->ReturnBannerState()) ads_of(*this).show_banner(maxBannerID);
}

// Same rule as ShowBanner, but under the custom banner switch: with no switches component the MREC
// stays hidden.
void MaxSdkManager::ShowMREC() {
    if (auto* c = ByteBrewConnection::instance.get(); c && c->ReturnCustomBannerState())
        ads_of(*this).show_mrec(maxRectbannerID);
}

// Hiding does not ask the switches, so an ad already on screen can be taken down after its switch
// has gone off.
void MaxSdkManager::HideBanner() { ads_of(*this).hide_banner(maxBannerID); }
void MaxSdkManager::HideMREC() { ads_of(*this).hide_mrec(maxRectbannerID); }

// ---------------------------------------------------------------- interstitials

void MaxSdkManager::ShowInterstitial(const std::string& adLocation) {
    // Kept for OnInterstitialDisplayedEvent, which reports it to analytics once the ad is really
    // on screen.
    interstitialAdLocation = adLocation;
    // Without the switches component interstitials do show (unlike banners).
    if (auto* c = ByteBrewConnection::instance.get(); c && !c->ReturnInterstitialState()) return;
    // A new request replaces a countdown still running, so two routines never compete for the
    // overlay and the wait starts again from zero.
    if (interstitialRoutine) {
        stop_routine(interstitialRoutine);
        interstitialRoutine = 0;
    }
    sdk::Ads& ads = ads_of(*this);
    if (ads.is_interstitial_ready(maxInterstitialID)) {
        interstitialActive = true;
        blockAppOpen = true;
        interstitialRoutine = start_routine(ShowInterstitialWithDelay());
    } else {
        // Nothing to show yet: the request is remembered and OnInterstitialLoadedEvent starts the
        // overlay when the ad arrives. The flag is set before the load call so that the event
        // finds it. No overlay is shown during this wait.
        pendingInterstitialShow = true;
        ads.load_interstitial(maxInterstitialID);
        interstitialActive = true;
        // Set from the request onwards, not from the display, so that an app-open ad cannot slip
        // in while the interstitial is loading or counting down.
        blockAppOpen = true;
    }
}

// Runs in three stages: the overlay stays up for the fixed delay, then for as long as the ad is
// still not ready (within a limit), then it is taken down and the ad shown.
engine::Routine MaxSdkManager::ShowInterstitialWithDelay() {
    EnsureInterstitialOverlay();
    UpdateOverlayText(interstitialOverlayMessage);
    SetInterstitialOverlayVisible(true);

    const double readyWaitLimit = kReadyWaitLimit;
    if (!ads_of(*this).is_interstitial_ready(maxInterstitialID)) ads_of(*this).load_interstitial(maxInterstitialID);

    // Real frame time: the overlay counts down while the game clock stands still.
    double elapsed = 0;
    // The small tolerance absorbs rounding in the summed frame times. With a delay of 3 and frames
    // of 0.5 seconds the loop ends after six frames; a sum of 2.9999999 also counts as 3 instead
    // of costing one more frame. A delay of 0 skips the loop.
    while (elapsed + 1e-6 < interstitialDelaySeconds) {
        co_await engine::next_frame();
        elapsed += world().clock().unscaled_delta_time();
    }
    double waited = 0;
    // Usually passes straight through, as the routine is started when an ad is ready. It matters
    // when that ad is no longer available after the delay.
    while (waited + 1e-6 < readyWaitLimit && !ads_of(*this).is_interstitial_ready(maxInterstitialID)) {
        co_await engine::next_frame();
        waited += world().clock().unscaled_delta_time();
    }

    SetInterstitialOverlayVisible(false);
    sdk::Ads& ads = ads_of(*this);
    // Asked once more because the loop above also ends on its time limit. In that case no ad is
    // shown and a new load is requested.
    if (ads.is_interstitial_ready(maxInterstitialID))
        ads.show_interstitial(maxInterstitialID);
    else
        ads.load_interstitial(maxInterstitialID);
    // Back to "none", so that the next ShowInterstitial does not try to stop a routine that has
    // already finished.
    interstitialRoutine = 0;
    pendingInterstitialShow = false;
    // After a successful show, blockAppOpen is still set and keeps app-open ads away until the
    // hidden event clears it.
    interstitialActive = false;
}

void MaxSdkManager::LoadInterstitial() { ads_of(*this).load_interstitial(maxInterstitialID); }

void MaxSdkManager::OnInterstitialLoadedEvent(const std::string&, const sdk::AdInfo&) {
    // Most loads only refill the stock, at start-up or after an ad has closed. Only a load that a
    // player-facing request is waiting for leads to a show.
    if (!pendingInterstitialShow) return;
    // Cleared before the routine starts, so one remembered request gives one show even if another
    // load event follows.
    pendingInterstitialShow = false;
    if (interstitialRoutine) stop_routine(interstitialRoutine);
    interstitialActive = true;
    interstitialRoutine = start_routine(ShowInterstitialWithDelay());
}

void MaxSdkManager::OnInterstitialLoadFailedEvent(const std::string&, const sdk::AdError&) {
    // Tries again in 3 seconds. The waiting request is dropped below, so when the retry succeeds
    // the ad is kept ready and does not pop up long after it was asked for.
    invoke("LoadInterstitial", 3);
    SetInterstitialOverlayVisible(false);
    interstitialRoutine = 0;
    pendingInterstitialShow = false;
    interstitialActive = false;
    blockAppOpen = false;
}

void MaxSdkManager::OnInterstitialDisplayedEvent(const std::string&, const sdk::AdInfo&) {
    // Counted here and not in ShowInterstitial, so requests that never reach the screen are not
    // reported.
    sdk::Analytics::of(world()).ad_event(sdk::AdImpressionType::Interstitial, interstitialAdLocation, "0", "Applovin");
    SetInterstitialOverlayVisible(false);
    interstitialRoutine = 0;
    interstitialActive = true;
}

void MaxSdkManager::OnInterstitialClickedEvent(const std::string&, const sdk::AdInfo&) {}

void MaxSdkManager::OnInterstitialHiddenEvent(const std::string&, const sdk::AdInfo&) {
    // Fetches the next ad as soon as this one closes, so that a later request is likely to find
    // one ready.
    LoadInterstitial();
    SetInterstitialOverlayVisible(false);
    interstitialRoutine = 0;
    pendingInterstitialShow = false;
    interstitialActive = false;
    // The interstitial is over: together with the two flags above, this lets ShowAdIfReady work
    // again.
    blockAppOpen = false;
}

void MaxSdkManager::OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const sdk::AdError&,
                                                         const sdk::AdInfo& adInfo) {
    // An ad that could not be displayed needs the same steps as one that was closed: hide the
    // overlay, clear the flags, load the next.
    OnInterstitialHiddenEvent(adUnitId, adInfo);
}

// ---------------------------------------------------------------- the waiting overlay

void MaxSdkManager::EnsureInterstitialOverlay() {
    // Built on first use and then reused; the object survives scene loads, so one overlay serves
    // the whole run.
    if (interstitialOverlay) return;
    engine::World& w = world();

    engine::GameObject& root = w.create_object("InterstitialOverlay");
    w.keep_across_loads(root);
    auto& canvas = root.add_component<engine::Canvas>();
    // A high order, to draw above the game's other canvases.
    canvas.set_sorting_order(10000);
    auto& scaler = root.add_component<engine::CanvasScaler>();
    scaler.scale_mode = engine::ScaleMode::ScaleWithScreenSize;
    scaler.reference_resolution = {1080, 1920};
    root.add_component<engine::GraphicRaycaster>();  // swallows touches while up

    engine::GameObject& background = w.create_object("Background", &root);
    background.add_component<engine::RectTransform>().stretch_to_parent();
    background.add_component<engine::Image>().set_color({0, 0, 0, 1});

    engine::GameObject& label = w.create_object("Label", &background);
    auto& rt = label.add_component<engine::RectTransform>();
    // The box covers the middle 80% of the width and 20% of the height. The zero size delta below
    // adds nothing to that, so at the 1080 by 1920 reference it measures 864 by 384.
    rt.set_anchors({0.1f, 0.4f}, {0.9f, 0.6f});
    rt.set_size_delta({0, 0});
    rt.set_anchored_position({0, 0});
    auto& text = label.add_component<engine::Text>();
    text.set_text(interstitialOverlayMessage);
    text.set_alignment(engine::TextAlignment::MiddleCenter);
    text.set_color({1, 1, 1, 1});
    text.set_font_size(50);
    text.set_font(ResolveOverlayFont());
    interstitialOverlayLabel = text.ref_as<engine::Text>();

    interstitialOverlay = root.ref();
    // Built switched off; ShowInterstitialWithDelay makes it visible once the text is up to date.
    root.set_active(false);
}

// Called before each showing because the overlay is built only once: a message changed since then
// would otherwise not appear.
void MaxSdkManager::UpdateOverlayText(const std::string& message) {
    if (auto* t = interstitialOverlayLabel.get()) t->set_text(message);
}

// An explicit font name wins and is not cached. The result is applied only while the overlay is
// being built, so changing the name later does not alter an existing overlay.
std::string MaxSdkManager::ResolveOverlayFont() {
    if (!interstitialOverlayFont.empty()) return interstitialOverlayFont;
    if (cachedOverlayFont.empty()) {
        // The first of the usual system fonts that is installed; the engine's own font when none is.
        engine::AssetStore& assets = world().assets();
        // With no font loader there is nothing to probe, and the engine's default is taken below.
        if (assets.has_loader("font")) {
            engine::LogMute quiet;  // absent fonts are expected here
            for (const char* name : kOverlayFonts)
                if (assets.load("font", name)) {
                    cachedOverlayFont = name;
                    break;
                }
        }
        // The default is cached too, so a device with none of the listed fonts is not searched
        // again.
        if (cachedOverlayFont.empty()) cachedOverlayFont = engine::Text::kDefaultFont;
    }
    return cachedOverlayFont;
}

// Does nothing until the overlay has been built. The event handlers rely on this, as a load can
// fail before any interstitial was requested.
void MaxSdkManager::SetInterstitialOverlayVisible(bool visible) {
    if (auto* o = interstitialOverlay.get()) o->set_active(visible);
}

// ---------------------------------------------------------------- rewarded ads

void MaxSdkManager::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail,
                                   const std::string& adLocation) {
    // Only one pair of callbacks is held: a new request replaces the pair of the previous one.
    successAction = std::move(Success);
    failAction = std::move(Fail);
    rewardedAdLocation = adLocation;
    sdk::Ads& ads = ads_of(*this);
    if (ads.is_rewarded_ready(maxRewardedID)) {
        // Set before the show call, so that a close event finds it and can tell an unrewarded ad
        // from a rewarded one.
        rewardPending = true;
        ads.show_rewarded(maxRewardedID);
        return;
    }
    // The request fails at once instead of waiting: the ad loaded here serves a later request, and
    // its arrival shows nothing.
    ads.load_rewarded(maxRewardedID);
    // A copy: the callback may ask for another ad and replace the stored one while it runs.
    if (auto fail = failAction) fail();
}

void MaxSdkManager::ShowRewardedAd() {
    sdk::Ads& ads = ads_of(*this);
    if (ads.is_rewarded_ready(maxRewardedID))
        ads.show_rewarded(maxRewardedID);
    else
        ads.load_rewarded(maxRewardedID);
}

void MaxSdkManager::LoadRewardedAd() { ads_of(*this).load_rewarded(maxRewardedID); }

void MaxSdkManager::OnRewardedAdLoadedEvent(const std::string&, const sdk::AdInfo&) {}
void MaxSdkManager::OnRewardedAdLoadFailedEvent(const std::string&, const sdk::AdError&) { LoadRewardedAd(); }
void MaxSdkManager::OnRewardedAdDisplayedEvent(const std::string&, const sdk::AdInfo&) {}
void MaxSdkManager::OnRewardedAdClickedEvent(const std::string&, const sdk::AdInfo&) {}
void MaxSdkManager::OnRewardedAdRevenuePaidEvent(const std::string&, const sdk::AdInfo&) {}
// An ad closed before its reward is a failed attempt: without this the caller waits for ever (the skip
// offer's button stayed visible and did nothing for the rest of the level).
void MaxSdkManager::OnRewardedAdHiddenEvent(const std::string&, const sdk::AdInfo&) {
    LoadRewardedAd();
    // Reads and clears the flag in one step. After a reward it is already false, so closing the ad
    // only loads the next one; if it is still true, the player left early and the failure callback
    // runs.
    if (!std::exchange(rewardPending, false)) return;
    if (auto fail = failAction) fail();
}

void MaxSdkManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const sdk::AdError&, const sdk::AdInfo&) {
    // Cleared first, so that a hidden event arriving afterwards does not report the same failure a
    // second time.
    rewardPending = false;
    LoadRewardedAd();
    if (auto fail = failAction) fail();
}

void MaxSdkManager::OnRewardedAdReceivedRewardEvent(const std::string&, const sdk::AdReward&, const sdk::AdInfo&) {
    // Cleared ahead of the duplicate check, so the close event that follows a reward is not taken
    // for a failure.
    rewardPending = false;
    // A repeated reward event is dropped while the latch is set. Two events 0.4 seconds apart pay
    // once; one arriving after ResetBool has run pays again.
    if (once) return;
    once = true;
    if (auto success = successAction) success();
    LoadRewardedAd();
    sdk::Analytics::of(world()).ad_event(sdk::AdImpressionType::Reward, rewardedAdLocation, "Rewarded", "Applovin");
    start_routine(ResetBool());
}

// Opens the latch one second after a reward, ready for the next rewarded ad.
engine::Routine MaxSdkManager::ResetBool() {
    co_await engine::wait_seconds(1);
    once = false;
}

// ---------------------------------------------------------------- app-open ads

void MaxSdkManager::ShowAdIfReady() {
    // Any one of the flags is enough to refuse. Together they cover an interstitial that is
    // waiting for its load, counting down under the overlay or on screen.
    if (blockAppOpen || interstitialActive || pendingInterstitialShow) return;
    sdk::Ads& ads = ads_of(*this);
    if (ads.is_app_open_ready(appOpenID))
        ads.show_app_open(appOpenID);
    else
        ads.load_app_open(appOpenID);
}

// Loads the next app-open ad as soon as one is dismissed, so that ShowAdIfReady can find it ready.
void MaxSdkManager::OnAppOpenDismissedEvent(const std::string&, const sdk::AdInfo&) { ads_of(*this).load_app_open(appOpenID); }

void MaxSdkManager::on_application_pause(bool paused) {
    if (paused) ShowAdIfReady();
}

}  // namespace game
