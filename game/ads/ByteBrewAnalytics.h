#pragma once
// The game's one entry point for analytics: menu buttons, levels started and completed, and app-open
// requests become analytics SDK calls with fixed event names and parameter keys. Lives for the whole run.
#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace game {

enum class GameType : std::int32_t { Game2D = 0, Game3D = 1 };

class ByteBrewAnalytics : public engine::Component {
public:
    // Set by the first copy; a later copy destroys its own object.
    static inline engine::Ref<ByteBrewAnalytics> instance;

    GameType gameType = GameType::Game2D;

    void PlayBtnPress();
    void RateUs();
    void Rateus();
    void RateUs(const std::string& sceneName);
    void ApplicationQuit(const std::string& sceneName);
    void ExtraCustomEvent(const std::string& eventName);

    void LevelStarted(const std::string& levelNumber);
    void LevelStarted(const std::string& modeName, const std::string& levelNumber);
    void LevelCompleted(const std::string& levelNumber);
    void LevelCompleted(const std::string& modeName, const std::string& levelNumber);
    void LevelFailed(const std::string& levelNumber);
    void LevelFailed(const std::string& modeName, const std::string& levelNumber);
    void LevelRestarted(const std::string& levelNumber);
    void LevelRestarted(const std::string& modeName, const std::string& levelNumber);

    void AdmobOpenAppShown();
    void ApplovinOpenApShown();
    void AdmobIntersititalShown(const std::string& adLocation);
    void AdmobIntersititalShown(const std::string& adLocation, const std::string& unitId);
    void ApplovinIntersititalShown(const std::string& adLocation);
    void AdmobRewardedShown(const std::string& adLocation);
    void AdmobRewardedShown(const std::string& adLocation, const std::string& type);
    void ApplovinRewardedShown(const std::string& adLocation);
    void IAPTrackingEvent();

    // The progression label ("Scene" or "Level"), set on the first frame.
    const std::string& event_name() const { return eventName; }

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void start() override;

private:
    std::string eventName;
};

}  // namespace game
