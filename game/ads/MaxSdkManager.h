#pragma once
// The only component that talks to the ad-mediation SDK. It keeps one unit of each kind, shows them on
// request, covers the screen with a waiting overlay for a few seconds before every interstitial, hands
// the outcome of a rewarded ad back through two callbacks, keeps app-open ads away while an interstitial
// is pending or on screen, and reports interstitial and reward impressions to analytics. Lives for the run.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/time/routine.h"
#include "sdk/ads/ad_types.h"

namespace engine {
class Text;
class World;
}  // namespace engine

namespace game {

class MaxSdkManager : public engine::Component {
public:
    // The manager, or nullptr: when none is known yet, the loaded scenes are searched (never creates one).
    static MaxSdkManager* instance(engine::World& world);

    // ---- set in the scene (empty unit ids are taken from the ad SDK's settings) ----
    bool TestMode = false;
    std::string maxSdkKey;  // never read here: the SDK takes its key from its own settings
    sdk::AdViewPosition RectBannerPosition = sdk::AdViewPosition::BottomRight;
    std::string maxRectbannerID;
    sdk::AdViewPosition bannerPosition = sdk::AdViewPosition::BottomCenter;
    std::string appOpenID;
    std::string maxBannerID;
    std::string maxInterstitialID;
    std::string maxRewardedID;
    float interstitialDelaySeconds = 3;
    std::string interstitialOverlayMessage = "Showing interistal...";
    std::string interstitialOverlayFont;  // a font name; empty: a system font (ResolveOverlayFont)

    // ---- run time ----
    std::string interstitialAdLocation;
    std::string rewardedAdLocation;
    engine::Ref<engine::GameObject> interstitialOverlay;
    engine::Ref<engine::Text> interstitialOverlayLabel;
    engine::RoutineId interstitialRoutine = 0;  // 0: none
    bool pendingInterstitialShow = false;
    bool interstitialActive = false;
    bool blockAppOpen = false;
    std::function<void()> successAction;
    std::function<void()> failAction;
    bool once = false;
    bool rewardPending = false;  // a rewarded ad is on screen and its reward has not come

    // The system font chosen for the overlay, shared for the run.
    static inline std::string cachedOverlayFont;

    void ShowBanner();
    void HideBanner();
    void ShowMREC();
    void HideMREC();
    void ShowInterstitial(const std::string& adLocation);
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail, const std::string& adLocation);
    void ShowAdIfReady();
    void ShowRewardedAd();
    void InitializeRewardedAds();
    void InitializeMRecAds();
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void on_application_pause(bool paused) override;

private:
    static inline engine::Ref<MaxSdkManager> _instance;

    void Initialiaze();
    void LoadInterstitial();
    void LoadRewardedAd();
    engine::Routine ShowInterstitialWithDelay();
    void EnsureInterstitialOverlay();
    void UpdateOverlayText(const std::string& message);
    std::string ResolveOverlayFont();
    void SetInterstitialOverlayVisible(bool visible);
    engine::Routine ResetBool();
    void SubscribeInterstitialEvents();
    void SubscribeRewardedEvents();

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const sdk::AdError& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const sdk::AdError& errorInfo,
                                              const sdk::AdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const sdk::AdError& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const sdk::AdError& errorInfo,
                                          const sdk::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const sdk::AdReward& reward,
                                         const sdk::AdInfo& adInfo);
};

}  // namespace game
