#pragma once
// The one object the rest of the game asks for ads: banners by side, interstitial and rewarded ads by
// placement, the app-open ad. It forwards to MaxSdkManager, reports app-open requests to analytics, holds
// no ad state of its own, and creates itself on first use.
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace engine {
class World;
}

namespace game {

class ByteBrewAnalytics;
class MaxSdkManager;

class MobAdsNetwork : public engine::Component {
public:
    // Never none: found in the loaded scenes, or made on an object "MobAdsNetwork".
    static MobAdsNetwork& instance(engine::World& world);
    // A live facade exists; does not make one.
    static bool HasInstance();

    void InitializeAds();
    void ShowBanner();
    void HideBanner();
    void ShowBannerLeft();
    void HideBannerLeft();
    void ShowBannerRight();
    void HideBannerRight();
    void ShowCustomBanner();
    void HideCustomBanner();
    void ShowInterstitial(const std::string& adLocation);
    void ShowRewardedAd(std::function<void()> success, std::function<void()> fail, const std::string& adLocation);
    void ShowAppOpenAd();

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void start() override;

private:
    static inline engine::Ref<MobAdsNetwork> _instance;

    MaxSdkManager* MaxManager();
    ByteBrewAnalytics* Analytics();
    void RefreshCaches();

    engine::Ref<MaxSdkManager> _maxManager;
    engine::Ref<ByteBrewAnalytics> _analytics;
};

}  // namespace game
