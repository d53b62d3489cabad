#pragma once
// The remote ad switches: five on/off strings fetched from the analytics service's remote configuration.
// A switch is on exactly when its string is "true". Also starts the analytics SDK whenever it is not
// started and the network is up. Lives for the whole run.
#include <string>

#include "engine/core/component.h"
#include "engine/time/routine.h"

namespace game {

class ByteBrewConnection : public engine::Component {
public:
    static inline engine::Ref<ByteBrewConnection> instance;

    std::string BannerHandler = "true";        // "bannerDisplay"
    std::string BannerHandlerB2 = "true";      // "bannerDisplayB2"
    std::string CustomBannerHandler = "true";  // "customBannerDisplay"
    std::string InterstitialHandler = "true";  // "interstitialDisplay"
    std::string OpenAppHandler = "true";       // "openAppDisplay"
    bool connectionBuild = false;

    bool ReturnBannerState() const;
    bool ReturnBannerB2State() const;
    bool ReturnCustomBannerState() const;
    bool ReturnInterstitialState() const;
    bool ReturnAppOpenState() const;

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine EstablishRemoteConnection();
    void OnRemoteConfigUpdated();
};

}  // namespace game
