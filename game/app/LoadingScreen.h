#pragma once
// The button-driven loading screen ("0.LoadingScene"): its bar fills over two seconds, then a next button
// appears that opens the scene picked by `_sceneIndex`. Every second showing in a run announces an ad.
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class LoadingScreen : public engine::Component {
public:
    static constexpr float kFillSeconds = 2.0f;

    // Picks the scene the next button opens; lives for the run.
    static inline int _sceneIndex = 0;

    engine::Ref<engine::Image> fillBar;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::GameObject> nextBtn;

    // The scene name for a `_sceneIndex` value; anything outside 2..7 opens the main menu.
    static std::string_view scene_name(int index);
    // The label for a fill amount (0..1): "Loading...  50 % ".
    static std::string percent_label(float fill);
    static constexpr std::string_view kAdLabel = "Loading Ad";

    void reflect(engine::Reflector& r) override;
    void on_enable() override;
    // After the tweens, so the label matches the bar drawn this frame.
    void late_update() override;

    void ActivateNextBtn();
    void loadRequireScene();

    bool show_ad() const { return showAd; }
    static int ad_counter() { return adCounter; }
    // Tests start each run afresh.
    static void reset_run_state() {
        adCounter = 0;
        _sceneIndex = 0;
    }

private:
    bool showAd = false;
    // How many times a loading screen has been enabled in this run.
    static inline int adCounter = 0;
};

}  // namespace game
