/*
 * Starts the menu's entry tweens together in start(), so the growing ends after one second while
 * the walk goes on for another. Objects that are not set are skipped one by one, without holding
 * up the others.
 */
#include "game/app/mainmenuanimation.h"

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/flow/changescene.h"

namespace game {

namespace {
constexpr float kGrowSeconds = 1.0f;
constexpr float kWalkSeconds = 2.0f;
constexpr engine::Vec3 kCharacterSpot{289, -98, 0};
}  // namespace

void mainmenuanimation::reflect(engine::Reflector& r) {
    r.field("play", play);
    r.field("rateus", rateus);
    r.field("policy", policy);
    r.field("setting", setting);
    r.field("character", character);
}

void mainmenuanimation::start() {
    auto& ads = MobAdsNetwork::instance(world());
    ads.ShowBannerLeft();
    ads.HideBannerRight();

    auto& tweens = world().tweens();
    if (auto* o = setting.get()) tweens.scale(*o, {1.3f, 1.3f, 1.3f}, kGrowSeconds);
    // Depth stays at 1 here, unlike the other two buttons.
    if (auto* o = policy.get()) tweens.scale(*o, {1.3f, 1.3f, 1}, kGrowSeconds);
    if (auto* o = rateus.get()) tweens.scale(*o, {1.3f, 1.3f, 1.3f}, kGrowSeconds);
    if (auto* o = character.get()) tweens.move_local(*o, kCharacterSpot, kWalkSeconds);

    // If a level's flow object is still live, its skip button and countdown would otherwise carry
    // on over the menu.
    if (auto* flow = changescene::instance.get()) flow->DisableSkipUi();
}

}  // namespace game
