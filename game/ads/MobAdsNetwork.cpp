/*
 * Gives the rest of the game one place to ask for ads, and passes each request on to
 * MaxSdkManager. The facade holds no ad state of its own, only cached references to the manager
 * and to the analytics component. Both are looked up lazily and again for as long as they are
 * empty, so the order in which the components come to life does not matter. Without a manager,
 * requests to show or hide an ad have no effect.
 */
#include "game/ads/MobAdsNetwork.h"

#include "engine/core/world.h"
#include "game/ads/ByteBrewAnalytics.h"
#include "game/ads/MaxSdkManager.h"

namespace game {

// Returns a usable facade in every case: the registered one, else one found in the loaded scenes,
// else a newly created one. Use HasInstance to ask without creating.
MobAdsNetwork& MobAdsNetwork::instance(engine::World& world) {
    if (HasInstance()) return *_instance;
    for (MobAdsNetwork* f : world.find_components<MobAdsNetwork>())
        if (!f->destroyed()) {
            _instance = f->ref_as<MobAdsNetwork>();
            return *_instance;
        }
    engine::GameObject& o = world.create_object("MobAdsNetwork");
    MobAdsNetwork& made = o.add_component<MobAdsNetwork>();
    // While a scene is being built the creation step waits; the new facade is the instance all the same.
    if (!_instance) _instance = made.ref_as<MobAdsNetwork>();
    return *_instance;
}

bool MobAdsNetwork::HasInstance() {
    const MobAdsNetwork* f = _instance.get();
    // A reference can still lead to an object that is already marked as destroyed; such a facade
    // does not count.
    return f && !f->destroyed();
}

void MobAdsNetwork::reflect(engine::Reflector& r) {
    r.op("InitializeAds", [this] { InitializeAds(); });
    r.op("ShowBanner", [this] { ShowBanner(); });
    r.op("HideBanner", [this] { HideBanner(); });
    r.op("ShowBannerLeft", [this] { ShowBannerLeft(); });
    r.op("HideBannerLeft", [this] { HideBannerLeft(); });
    r.op("ShowBannerRight", [this] { ShowBannerRight(); });
    r.op("HideBannerRight", [this] { HideBannerRight(); });
    r.op("ShowCustomBanner", [this] { ShowCustomBanner(); });
    r.op("HideCustomBanner", [this] { HideCustomBanner(); });
    r.op("ShowAppOpenAd", [this] { ShowAppOpenAd(); });
}

void MobAdsNetwork::awake() {
    // Passes when instance() has already registered this same object; only a second facade removes
    // itself.
    if (HasInstance() && _instance.get() != this) {
        world().destroy(object());
        return;
    }
    _instance = ref_as<MobAdsNetwork>();
    world().keep_across_loads(object());
    RefreshCaches();
}

// Repeats the lookup made in awake(), for components that had not registered themselves by then.
void MobAdsNetwork::start() { RefreshCaches(); }

MaxSdkManager* MobAdsNetwork::MaxManager() {
    // An empty result is not remembered as final: the search is repeated on the next call until a
    // manager turns up.
    if (!_maxManager)
        if (MaxSdkManager* m = MaxSdkManager::instance(world())) _maxManager = m->ref_as<MaxSdkManager>();
    return _maxManager.get();
}

ByteBrewAnalytics* MobAdsNetwork::Analytics() {
    if (!_analytics && ByteBrewAnalytics::instance) _analytics = ByteBrewAnalytics::instance;
    return _analytics.get();
}

void MobAdsNetwork::RefreshCaches() {
    MaxManager();
    Analytics();
}

void MobAdsNetwork::InitializeAds() { RefreshCaches(); }

void MobAdsNetwork::ShowBanner() {
    RefreshCaches();
    if (auto* m = MaxManager()) m->ShowBanner();
}

void MobAdsNetwork::HideBanner() {
    if (auto* m = MaxManager()) m->HideBanner();
}

// The left banner is the ordinary banner under another name, so hiding either one hides both.
void MobAdsNetwork::ShowBannerLeft() { ShowBanner(); }

void MobAdsNetwork::HideBannerLeft() {
    if (auto* m = MaxManager()) m->HideBanner();
}

void MobAdsNetwork::ShowBannerRight() {
    RefreshCaches();
    // The right banner and the custom banner share the one MREC: showing or hiding one does the
    // same to the other.
    if (auto* m = MaxManager()) m->ShowMREC();
}

void MobAdsNetwork::HideBannerRight() {
    if (auto* m = MaxManager()) m->HideMREC();
}

void MobAdsNetwork::ShowCustomBanner() {
    RefreshCaches();
    if (auto* m = MaxManager()) m->ShowMREC();
}

void MobAdsNetwork::HideCustomBanner() {
    if (auto* m = MaxManager()) m->HideMREC();
}

void MobAdsNetwork::ShowInterstitial(const std::string& adLocation) {
    RefreshCaches();
    if (auto* m = MaxManager()) m->ShowInterstitial(adLocation);
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> success, std::function<void()> fail,
                                   const std::string& adLocation) {
    RefreshCaches();
    if (auto* m = MaxManager()) m->ShowRewardedAd(std::move(success), std::move(fail), adLocation);
}

void MobAdsNetwork::ShowAppOpenAd() {
    RefreshCaches();
    if (auto* m = MaxManager()) m->ShowAdIfReady();
    // Reported on every request, whatever the manager did with it.
    if (auto* a = Analytics()) a->ApplovinOpenApShown();
}

}  // namespace game
