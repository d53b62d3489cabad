/*
 * Translates game moments such as level progress, button presses and shown ads into calls on the
 * world's analytics SDK. One instance is kept across scene loads, and later copies destroy
 * themselves in awake. The start step initializes the SDK and picks the word, held in eventName,
 * under which levels are reported. Level starts, completions and failures go out twice, as a
 * progression event and as a custom event, while restarts go out as a custom event only.
 */
#include "game/ads/ByteBrewAnalytics.h"

#include "engine/core/world.h"
#include "sdk/analytics/analytics.h"

namespace game {
namespace {

using sdk::AdImpressionType;
using sdk::ProgressionStatus;

// Listed in the order Game2D, Game3D; a scene's gameType is matched against these names.
const engine::EnumNames kGameTypes{{"Game2D", "Game3D"}};

// Looks the SDK up through the component's world on each use, so no pointer to it is stored here.
sdk::Analytics& sdk_of(const engine::Component& c) { return sdk::Analytics::of(c.world()); }

}  // namespace

void ByteBrewAnalytics::reflect(engine::Reflector& r) {
    r.field("gameType", gameType, kGameTypes);
    // The no-argument reports, for buttons bound in scenes.
    r.op("PlayBtnPress", [this] { PlayBtnPress(); });
    // The lambda calls the overload without a scene name, which sends the plain event.
    r.op("RateUs", [this] { RateUs(); });
    r.op("Rateus", [this] { Rateus(); });
    r.op("AdmobOpenAppShown", [this] { AdmobOpenAppShown(); });
    r.op("ApplovinOpenApShown", [this] { ApplovinOpenApShown(); });
    r.op("IAPTrackingEvent", [this] { IAPTrackingEvent(); });
}

// The first instance to wake claims the shared reference; one that finds another already there
// destroys its whole object, including any other components on it.
void ByteBrewAnalytics::awake() {
    world().keep_across_loads(object());
    if (!instance) {
        instance = ref_as<ByteBrewAnalytics>();
    } else if (instance.get() != this) {
        // Reached only by a second instance; the identity check above keeps the registered one
        // from destroying itself if awake runs again.
        world().destroy(object());
    }
}

// Level reports read eventName, so they should come after this has run; earlier ones would carry
// whatever it held before.
void ByteBrewAnalytics::start() {
    sdk_of(*this).initialize();
    // A 3D game reports levels as "Level", any other type as "Scene".
    eventName = gameType == GameType::Game3D ? "Level" : "Scene";
}

void ByteBrewAnalytics::PlayBtnPress() { sdk_of(*this).custom_event("PlayBtnPressed"); }
void ByteBrewAnalytics::RateUs() { sdk_of(*this).custom_event("RateUsBtnPressed"); }
// Forwards to RateUs, so both spellings send the same event.
void ByteBrewAnalytics::Rateus() { RateUs(); }
// The scene name becomes part of the event name: "Menu" sends "Menu_RateUsBtnPressed", a separate
// event for each scene.
void ByteBrewAnalytics::RateUs(const std::string& sceneName) { sdk_of(*this).custom_event(sceneName + "_RateUsBtnPressed"); }
void ByteBrewAnalytics::ApplicationQuit(const std::string& sceneName) { sdk_of(*this).custom_event(sceneName + "_GameQuit"); }
void ByteBrewAnalytics::ExtraCustomEvent(const std::string& name) { sdk_of(*this).custom_event(name); }

// For level "7" in a 3D game this sends the progression Started, "Level", "7" and a custom event
// "Level" with Number 7 and Status Started.
void ByteBrewAnalytics::LevelStarted(const std::string& levelNumber) {
    auto& a = sdk_of(*this);
    a.progression_event(ProgressionStatus::Started, eventName, levelNumber);
    a.custom_event(eventName, {{"Number", levelNumber}, {"Status", "Started"}});
}

// The mode goes in front of eventName in the progression event, which moves the other two one
// place along; the custom event carries it as an extra "Mode" entry.
void ByteBrewAnalytics::LevelStarted(const std::string& modeName, const std::string& levelNumber) {
    auto& a = sdk_of(*this);
    a.progression_event(ProgressionStatus::Started, modeName, eventName, levelNumber);
    a.custom_event(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Started"}});
}

// Uses the same event name and keys as the start report, so only Status tells the two custom
// events apart.
void ByteBrewAnalytics::LevelCompleted(const std::string& levelNumber) {
    auto& a = sdk_of(*this);
    a.progression_event(ProgressionStatus::Completed, eventName, levelNumber);
    a.custom_event(eventName, {{"Number", levelNumber}, {"Status", "Completed"}});
}

void ByteBrewAnalytics::LevelCompleted(const std::string& modeName, const std::string& levelNumber) {
    auto& a = sdk_of(*this);
    a.progression_event(ProgressionStatus::Completed, modeName, eventName, levelNumber);
    a.custom_event(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Completed"}});
}

// Failure is a status of its own in both reports, not a completion with a different value.
void ByteBrewAnalytics::LevelFailed(const std::string& levelNumber) {
    auto& a = sdk_of(*this);
    a.progression_event(ProgressionStatus::Failed, eventName, levelNumber);
    a.custom_event(eventName, {{"Number", levelNumber}, {"Status", "Failed"}});
}

void ByteBrewAnalytics::LevelFailed(const std::string& modeName, const std::string& levelNumber) {
    auto& a = sdk_of(*this);
    a.progression_event(ProgressionStatus::Failed, modeName, eventName, levelNumber);
    a.custom_event(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Failed"}});
}

// No progression event is sent here; a restart shows up only through its Status value.
void ByteBrewAnalytics::LevelRestarted(const std::string& levelNumber) {
    sdk_of(*this).custom_event(eventName, {{"Number", levelNumber}, {"Status", "Restarted"}});
}

void ByteBrewAnalytics::LevelRestarted(const std::string& modeName, const std::string& levelNumber) {
    sdk_of(*this).custom_event(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Restarted"}});
}

void ByteBrewAnalytics::AdmobOpenAppShown() { sdk_of(*this).custom_event("Admob_OpenApp_Displayed"); }
void ByteBrewAnalytics::ApplovinOpenApShown() { sdk_of(*this).custom_event("Applovin_OpenApp_Displayed"); }

// Without a unit id the text "0" is sent in its place; the overload below passes the real one.
void ByteBrewAnalytics::AdmobIntersititalShown(const std::string& adLocation) {
    sdk_of(*this).ad_event(AdImpressionType::Interstitial, adLocation, "0", "Admob");
}
void ByteBrewAnalytics::AdmobIntersititalShown(const std::string& adLocation, const std::string& unitId) {
    sdk_of(*this).ad_event(AdImpressionType::Interstitial, adLocation, unitId, "Admob");
}
void ByteBrewAnalytics::ApplovinIntersititalShown(const std::string& adLocation) {
    sdk_of(*this).ad_event(AdImpressionType::Interstitial, adLocation, "0", "Applovin");
}
void ByteBrewAnalytics::AdmobRewardedShown(const std::string& adLocation) {
    sdk_of(*this).ad_event(AdImpressionType::Reward, adLocation, "0", "Admob");
}
// The type argument goes into the same position that holds the unit id in the interstitial report.
void ByteBrewAnalytics::AdmobRewardedShown(const std::string& adLocation, const std::string& type) {
    sdk_of(*this).ad_event(AdImpressionType::Reward, adLocation, type, "Admob");
}
void ByteBrewAnalytics::ApplovinRewardedShown(const std::string& adLocation) {
    sdk_of(*this).ad_event(AdImpressionType::Reward, adLocation, "0", "Applovin");
}

// Store, currency, price, item and category are constants, so the report needs no arguments and
// can be bound as an operation in reflect.
void ByteBrewAnalytics::IAPTrackingEvent() {
    sdk_of(*this).iap_event("Apple App Store", "USD", 5.99, "currencyPack01", "Currencies");
}

}  // namespace game
