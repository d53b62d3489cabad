/*
 * Runs the level selection, the saved unlocks, the ways out of a level and the offer to skip a
 * level for a rewarded ad. Picking a level shows its panel and arms the skip offer if the next
 * level is still locked; update() then counts down to the popup. Accepting it leads to the ad,
 * whose callbacks arrive in success() or failed(). Progress sits in the preferences in two forms,
 * the "LevelS" flags and the "unlock" count with its "AdsUnlock" extras, and both are drawn on the
 * same `locks`.
 */
#include "game/flow/changescene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider2d.h"
#include "engine/anim/animator.h"
#include "engine/render/particle_system.h"
#include "engine/store/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ads/ByteBrewAnalytics.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/app/AudioManager.h"
#include "game/app/LoadingScene.h"
#include "game/flow/nextlevelscripts.h"

namespace game {
namespace {

// next(), Homebutton() and selectionbuttonactive() put their target in LoadingScene::sceneInd and
// then load scene 2, not the target itself.
constexpr int kGameplaySceneIndex = 3;
constexpr int kMainMenuSceneIndex = 1;
constexpr int kLoadingSceneIndex = 2;

// The index is 0-based, so "LevelS0" is the first level; a stored 1 means open.
std::string level_key(int index) { return "LevelS" + std::to_string(index); }

// A ref that resolves to null is skipped, so callers can pass fields that were left unassigned.
void set_active(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* p = o.get()) p->set_active(on);
}

bool active_in_hierarchy(const engine::Ref<engine::GameObject>& o) {
    auto* p = o.get();
    return p && p->active_in_hierarchy();
}

engine::Button* button_of(const engine::Ref<engine::GameObject>& o) {
    auto* p = o.get();
    return p ? p->get_component<engine::Button>() : nullptr;
}

void play(std::string_view sound) {
    if (auto* audio = AudioManager::instance.get())
        audio->Play(sound);
    else
        engine::Log::missing("changescene: the sound manager is missing; \"" + std::string(sound) + "\" not played");
}

// The scenes always bring the wrapper; a scene that lacks it loses its events instead of crashing.
ByteBrewAnalytics* analytics_wrapper() {
    auto* a = ByteBrewAnalytics::instance.get();
    if (!a) engine::Log::missing("No analytics wrapper: ByteBrewAnalytics is missing; level event not reported");
    return a;
}

// Used for the countdown log only: 12.34 becomes "12.3".
std::string one_decimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

// The op names "Animationstopped", "next" and "nointernetfalse" are also passed to invoke()
// further down, so a rename has to cover both places.
void changescene::reflect(engine::Reflector& r) {
    r.field("levels", levels);
    r.field("levelButtons", levelButtons);
    r.field("locks", locks);
    r.field("newsprites", newsprites);
    r.field("ValueForAnima", ValueForAnima);
    r.field("unlockindex", unlockindex);
    r.field("Levels1", Levels1);
    r.field("selectionpanel", selectionpanel);
    r.field("Story", Story);
    r.field("Loading", Loading);
    r.field("heart", heart);
    r.field("indication1", indication1);
    r.field("Levelcomplete", Levelcomplete);
    r.field("selection", selection);
    r.field("home", home);
    r.field("nextbtn", nextbtn);
    r.field("level20", level20);
    r.field("panel", panel);
    r.field("objects", objects);
    r.field("objects1", objects1);
    r.field("interstitialAfterLevelDelay", interstitialAfterLevelDelay);
    r.field("skipButton", skipButton);
    r.field("skipButtonobject", skipButtonobject);
    r.field("skipOfferPopup", skipOfferPopup);
    r.field("skipOfferMessage", skipOfferMessage);
    r.field("skipOfferYesButton", skipOfferYesButton);
    r.field("skipOfferNoButton", skipOfferNoButton);
    r.field("skipOfferInterval", skipOfferInterval);
    r.field("skipDeclineRevealDelay", skipDeclineRevealDelay);
    r.field("enableDebugLogs", enableDebugLogs);
    r.field("skipOfferCountdown", skipOfferCountdown);
    r.field("rewardpanel", rewardpanel);
    r.field("Nointernet", Nointernet);

    r.op("sceneselectbutton", std::function<void(int)>([this](int i) { sceneselectbutton(i); }));
    r.op("checkallafteranimationinstart", [this] { checkallafteranimationinstart(); });
    r.op("Animationstopped", [this] { Animationstopped(); });
    r.op("addeffectsound", [this] { addeffectsound(); });
    r.op("onclick_nextbutton", [this] { onclick_nextbutton(); });
    r.op("next", [this] { next(); });
    r.op("Homebutton", [this] { Homebutton(); });
    r.op("selectionbuttonactive", [this] { selectionbuttonactive(); });
    r.op("checklevel", [this] { checklevel(); });
    r.op("checklevelEnd", [this] { checklevelEnd(); });
    r.op("Succesfunction", [this] { Succesfunction(); });
    r.op("secondlevelok", [this] { secondlevelok(); });
    r.op("objectsactive", [this] { objectsactive(); });
    r.op("OnSkipButtonClicked", [this] { OnSkipButtonClicked(); });
    r.op("OnSkipPopupYes", [this] { OnSkipPopupYes(); });
    r.op("OnSkipPopupNo", [this] { OnSkipPopupNo(); });
    // The op takes no argument, so an empty string fills the parameter, which RequestSkipReward()
    // ignores.
    r.op("RequestSkipReward", [this] { RequestSkipReward(""); });
    r.op("showad", [this] { showad(); });
    r.op("Nofunction", [this] { Nofunction(); });
    r.op("GiveReward", [this] { GiveReward(); });
    r.op("getreward", std::function<void(int)>([this](int ab) { getreward(ab); }));
    r.op("changescenereward", [this] { changescenereward(); });
    // Bound with true, so this op opens the reward panel first; the skip flow passes false and
    // goes straight to the ad.
    r.op("WatchAdtotoUnlockLevel", std::function<void(int)>([this](int i) { WatchAdtotoUnlockLevel(i, true); }));
    r.op("nointernetfalse", [this] { nointernetfalse(); });
    r.op("DisableSkipUi", [this] { DisableSkipUi(); });
    r.op("CreateSkipUi", [this] { CreateSkipUi(); });
}

// ------------------------------------------------------------------ creation and per-frame

void changescene::awake() {
    // A second copy destroys its own object and returns before it touches the shared instance, the
    // buttons or the scene listener.
    if (auto* live = instance.get(); live && live != this) {
        isDuplicate = true;
        world().destroy(object());
        return;
    }
    instance = ref_as<changescene>();
    InitializeSkipUi();
    // The listener holds a ref and resolves it on each call, so a scene load after this component
    // is gone does nothing.
    auto self = ref_as<changescene>();
    sceneLoadedListener = world().on_scene_loaded([self](const engine::Scene&) {
        auto* me = self.get();
        if (!me) return;
        me->EnsureSkipUiBindings();
        // Outside a skip flow a popup left open is closed after a load; during one it stays as it
        // is.
        if (!me->skipFlowActive) me->HideSkipPopup(false);
    });
}

void changescene::on_destroy() {
    // An id of 0 stands for no listener, which is the case to skip here.
    if (sceneLoadedListener) world().remove_scene_loaded(sceneLoadedListener);
    sceneLoadedListener = 0;
}

// "firsttime" becomes 1 in next() and Homebutton(), so 1 means the player has already left a level
// through one of them. Such a player gets the selection at once, others get the story, and the
// wait before Animationstopped() grows from 4.5 to 21 seconds to match.
void changescene::start() {
    auto& prefs = world().prefs();
    float delay;
    if (prefs.get_int("firsttime", 0) == 1) {
        set_active(selectionpanel, true);
        set_active(Story, false);
        delay = 4.5f;
    } else {
        set_active(selectionpanel, false);
        set_active(Story, true);
        delay = 21;
    }
    invoke("Animationstopped", delay);

    // The first level is opened before the locks are drawn, so apply_level_locks() finds at least
    // this flag whenever `levels` has an entry.
    prefs.set_int(level_key(0), 1);
    // The old marker is hidden before ValueForAnima changes; afterwards its index would be lost
    // and two markers could show. With flags set for levels 0 to 2, the marker moves to index 2.
    if (ValueForAnima >= 0 && ValueForAnima < static_cast<int>(newsprites.size()))
        set_active(newsprites[ValueForAnima], false);
    // A result of -1 means there is no open level in the list, and ValueForAnima then keeps its
    // value.
    if (const int highest = apply_level_locks(); highest >= 0) ValueForAnima = highest;
    if (ValueForAnima >= 0 && ValueForAnima < static_cast<int>(newsprites.size()))
        set_active(newsprites[ValueForAnima], true);
    ClearSkipState();
}

// The countdown stands still outside a skip flow, while an ad is pending, and while the reward
// panel or the popup is up. It resumes from where it stopped.
void changescene::update() {
    if (!skipFlowActive || skipRewardInProgress) return;
    if (rewardPanelVisible || active_in_hierarchy(rewardpanel)) {
        // Also covers a panel that was activated from elsewhere. The flag then holds the countdown
        // until hide_reward_panel() or another reset clears it.
        rewardPanelVisible = true;
        return;
    }
    if (skipPopupVisible) {
        rewardPanelVisible = false;
        return;
    }
    // An interval of zero or less turns off the automatic offer; the skip button still works.
    if (skipOfferInterval <= 0) return;
    // Unscaled time keeps the countdown independent of the game's time scale. The timer may run
    // below zero while a finger is down, and the offer then opens on the first frame without a
    // touch; skipOfferCountdown is the copy held at zero.
    skipOfferTimer -= world().clock().unscaled_delta_time();
    skipOfferCountdown = std::max(skipOfferTimer, 0.0f);
    // Logs once per whole second: going from 12.1 to 11.9 changes the rounded-up value from 13 to
    // 12.
    if (enableDebugLogs && std::ceil(skipOfferCountdown) != std::ceil(lastLoggedCountdown)) {
        skip_log("Skip timer running: " + one_decimal(skipOfferCountdown) + "s remaining");
        lastLoggedCountdown = skipOfferCountdown;
    }
    // Never under a finger: a popup opening mid-stroke would take the rest of the gesture.
    if (skipOfferTimer <= 0 && !gesture_in_progress()) ShowSkipPopup("AutoTimer");
}

bool changescene::gesture_in_progress() {
    const engine::Input& in = world().input();
    return in.pointer_held() || in.touch_count() > 0;
}

// ------------------------------------------------------------------ level side

void changescene::set_button_interactable(const engine::Ref<engine::GameObject>& entry, bool on) {
    if (auto* b = button_of(entry)) b->set_interactable(on);
}

// `levelss` is 0-based while the analytics name counts from 1, so index 0 is reported as
// "Level_1".
void changescene::sceneselectbutton(int levelss) {
    LevelSelectedValue = levelss;
    play("leveltap");
    if (auto* analytics = analytics_wrapper()) analytics->LevelStarted("Level_" + std::to_string(levelss + 1));
    set_active(Loading, true);
    set_active(selectionpanel, false);
    // One pass turns the chosen panel on and the others off; an index outside Levels1 leaves them
    // all off.
    for (int i = 0; i < static_cast<int>(Levels1.size()); ++i) set_active(Levels1[i], i == levelss);
    // next() and Homebutton() read this back to tell whether the newest open level was the one
    // played.
    world().prefs().set_int("SelectedLevel", levelss);
    // Needs the "LevelS" flag of the following level, and clears whatever skip state the last
    // level left behind.
    ConfigureSkipForLevel(levelss);
}

// Draws the tiles from the saved count. "unlock" is a number of open tiles, not an index: with 3,
// tiles 0, 1 and 2 are open and the lock of tile 3 shows. The default of 1 opens just the first
// tile.
void changescene::checkallafteranimationinstart() {
    auto& prefs = world().prefs();
    currentLevelsIndex = prefs.get_int("CompleteLevels", 0);
    // A damaged save can hold a negative index; it would roll on to a negative slot of `levels`.
    if (currentLevelsIndex < 0 || currentLevelsIndex >= level_count()) currentLevelsIndex = 0;
    unlockindex = prefs.get_int("unlock", 1);
    for (int i = 0; i < static_cast<int>(locks.size()); ++i) set_active(locks[i], i >= unlockindex);
    for (int i = 0; i < static_cast<int>(levelButtons.size()); ++i)
        if (auto* b = levelButtons[i].get()) b->set_interactable(i < unlockindex);
    // Tiles opened one by one through "AdsUnlock" may lie beyond the count. This pass comes second
    // because the loops above would lock them again.
    for (int i = 0; i < level_count(); ++i)
        if (prefs.get_int("AdsUnlock" + std::to_string(i), 0) == 1) {
            if (i < static_cast<int>(locks.size())) set_active(locks[i], false);
            if (i < static_cast<int>(levelButtons.size()))
                if (auto* b = levelButtons[i].get()) b->set_interactable(true);
        }
}

// Called through invoke() from start(). Stops the indicator's animator and starts "lockanimation"
// on those markers that have an Animator.
void changescene::Animationstopped() {
    addeffectsound();
    if (auto* o = indication1.get())
        if (auto* a = o->get_component<engine::Animator>()) a->set_enabled(false);
    for (auto& n : newsprites)
        if (auto* o = n.get())
            if (auto* a = o->get_component<engine::Animator>()) a->play("lockanimation");
}

void changescene::addeffectsound() {
    if (auto* h = heart.get()) h->play();
    play("starslong");
}

// The exit itself runs a tenth of a second later in next(), which plays the tap sound again.
void changescene::onclick_nextbutton() {
    play("normaltap");
    invoke("next", 0.1f);
}

// CompleteLevels is a rolling index and not a count of finished levels.
void changescene::advance_complete_levels() {
    // Step 3 of both exits: roll the shown level button on by one.
    if (currentLevelsIndex >= 0 && currentLevelsIndex < level_count()) set_active(levels[currentLevelsIndex], false);
    // With 20 levels, index 19 rolls on to 0. An empty list is handled apart, since a remainder by
    // zero is undefined.
    currentLevelsIndex = level_count() > 0 ? (currentLevelsIndex + 1) % level_count() : 0;
    world().prefs().set_int("CompleteLevels", currentLevelsIndex);
    world().prefs().save();
    if (currentLevelsIndex < level_count()) set_active(levels[currentLevelsIndex], true);
}

// Leaves for the gameplay scene and moves progress on. The method carries on after load_scene(),
// so the preferences below are still written in this call.
void changescene::next() {
    auto& prefs = world().prefs();
    play("normaltap");
    prefs.set_int("firsttime", 1);
    LoadingScene::sceneInd = kGameplaySceneIndex;
    world().load_scene(kLoadingSceneIndex);
    advance_complete_levels();

    // With `u` tiles open the newest has index u - 1, so the count grows only if that one was
    // played. With "unlock" at 4, finishing index 3 moves it and replaying index 1 does not; 0
    // means nothing was stored yet.
    const int u = prefs.get_int("unlock", 0), s = prefs.get_int("SelectedLevel", 0);
    if (u != 0 && u != s + 1) return;
    if (u == 0) {
        prefs.set_int("unlock", 2);
    } else {
        // Tiles right after the newly opened one that are already open through "AdsUnlock" are
        // taken into the count. From 4, tile 4 opens next; if "AdsUnlock5" is 1 and "AdsUnlock6"
        // is not, `b` reaches 2 and "unlock" becomes 6, covering tiles 0 to 5.
        int b = 1;
        while (prefs.get_int("AdsUnlock" + std::to_string(u + b), 0) == 1) ++b;
        prefs.set_int("unlock", u + b);
        engine::Log::info("INc No " + std::to_string(b));
    }
    const int unlock = prefs.get_int("unlock", 0);
    if (unlock < static_cast<int>(levelButtons.size()) && unlock >= 1)
        if (auto* b = levelButtons[unlock - 1].get()) b->set_interactable(true);
}

// Like next(), but heads for the main menu, drops the skip state first, and raises "unlock" by
// exactly one without looking at "AdsUnlock".
void changescene::Homebutton() {
    auto& prefs = world().prefs();
    play("normaltap");
    prefs.set_int("firsttime", 1);
    LoadingScene::sceneInd = kMainMenuSceneIndex;
    DisableSkipUi();
    world().load_scene(kLoadingSceneIndex);
    advance_complete_levels();

    const int u = prefs.get_int("unlock", 0), s = prefs.get_int("SelectedLevel", 0);
    if (u != 0 && u != s + 1) return;
    prefs.set_int("unlock", u == 0 ? 2 : u + 1);
    const int unlock = prefs.get_int("unlock", 0);
    // At counts of 9 and 17 the newest open tile has index 8 or 16, and the pager moves right for
    // it.
    if (unlock == 9 || unlock == 17)
        if (auto* pager = nextlevelscripts::instance.get()) pager->ScrollRight();
    if (unlock < static_cast<int>(levelButtons.size()) && unlock >= 1)
        if (auto* b = levelButtons[unlock - 1].get()) b->set_interactable(true);
}

// Goes back to the gameplay scene without moving progress: neither "CompleteLevels" nor "unlock"
// is written here.
void changescene::selectionbuttonactive() {
    DisableSkipUi();
    LoadingScene::sceneInd = kGameplaySceneIndex;
    world().load_scene(kLoadingSceneIndex);
}

// Does nothing unless level20 is showing; then Next gives way to the selection and home buttons.
void changescene::checklevel() {
    if (!active_in_hierarchy(level20)) return;
    set_active(selection, true);
    set_active(home, true);
    auto* next = nextbtn.get();
    if (!next || !next->active_self()) return;
    next->set_active(false);
    // The two buttons left stand centred where the three stood: each moves half a gap to the right. Only
    // when Next goes from shown to hidden, so a second call leaves them where they are.
    auto* h = home.get();
    auto* sel = selection.get();
    if (!h || !sel) return;
    // With home at -200, selection at 0 and Next at 200 the shift is 100, which puts the two at
    // -100 and 100. It is worked out before either button moves, so both get the same shift.
    const float shift = (next->local_position().x - sel->local_position().x) / 2;
    for (engine::GameObject* b : {h, sel}) {
        engine::Vec3 p = b->local_position();
        p.x += shift;
        b->set_local_position(p);
    }
}

void changescene::checklevelEnd() { checklevel(); }

// Redraws the locks from the saved flags; success() relies on this after it has written a new one.
void changescene::Succesfunction() {
    world().prefs().set_int(level_key(0), 1);
    apply_level_locks();
}

// Draws `locks` and the buttons of `levels` from the "LevelS" flags, and returns the highest open
// index or -1. checkallafteranimationinstart() writes the same `locks` from the "unlock" count, so
// whichever ran last decides what they show.
int changescene::apply_level_locks() {
    auto& prefs = world().prefs();
    // Everything is locked first, so a level without a flag ends up locked whatever the scene had
    // set.
    for (int i = 0; i < level_count(); ++i) {
        if (i < static_cast<int>(locks.size())) set_active(locks[i], true);
        set_button_interactable(levels[i], false);
    }
    int highest = -1;
    for (int i = 0; i < level_count(); ++i)
        if (prefs.get_int(level_key(i), 0) == 1) {
            if (i < static_cast<int>(locks.size())) set_active(locks[i], false);
            set_button_interactable(levels[i], true);
            // Gaps are allowed: with just levels 0 and 3 open the result is 3.
            highest = i;
        }
    return highest;
}

// Closes the panel and turns on the colliders of `objects`; entries without a BoxCollider2D are
// passed over.
void changescene::secondlevelok() {
    set_active(panel, false);
    for (auto& o : objects)
        if (auto* p = o.get())
            if (auto* c = p->get_component<engine::BoxCollider2D>()) c->set_enabled(true);
}

void changescene::objectsactive() {
    for (auto& o : objects1)
        if (auto* p = o.get())
            if (auto* c = p->get_component<engine::BoxCollider2D>()) c->set_enabled(true);
}

// Decides whether a skip is on offer. An index outside the list counts as locked, while the last
// level counts as not locked because nothing follows it: with 20 levels, index 19 gives false.
bool changescene::IsNextLevelLocked(int i) const {
    if (levels.empty() || i < 0 || i >= level_count()) return true;
    if (i + 1 >= level_count()) return false;
    return const_cast<changescene*>(this)->world().prefs().get_int(level_key(i + 1), 0) == 0;
}

// One number serves two counts: after index 0, `n` is 1, which is the 0-based key of the next
// level ("LevelS1") and the 1-based name of the finished one ("Level1").
void changescene::LevelCompleteFun() {
    const int n = LevelSelectedValue + 1;
    world().prefs().set_int(level_key(n), 1);
    if (auto* analytics = analytics_wrapper()) analytics->LevelCompleted("Level" + std::to_string(n));
    if (MobAdsNetwork::HasInstance())
        start_routine(interstitial_after_delay("Level" + std::to_string(n) + "_Complete"));
    SetSkipButtonVisible(false);
    skipRewardCompletedLevel = false;
}

// The placement is taken by value because the caller passes a temporary, which is gone before the
// wait ends; a reference would dangle.
engine::Routine changescene::interstitial_after_delay(std::string placement) {
    co_await engine::wait_real_seconds(interstitialAfterLevelDelay);
    // Asked again after the wait, since the ad network may have gone in the meantime.
    if (MobAdsNetwork::HasInstance()) MobAdsNetwork::instance(world()).ShowInterstitial(placement);
}

// ------------------------------------------------------------------ skip side

void changescene::skip_log(const std::string& text) const {
    if (enableDebugLogs) engine::Log::info("[SkipFlow] " + text);
}

void changescene::InitializeSkipUi() {
    skip_log("InitializeSkipUi()");
    EnsureSkipUiBindings();
    ClearSkipState();
}

// Runs on awake, after scene loads and on each RegisterSkipContext(), so it has to be repeatable.
// Each button's old listener is removed by its id before a new one is added; otherwise one tap
// would fire the handler several times.
void changescene::EnsureSkipUiBindings() {
    skip_log("EnsureSkipUiBindings()");
    auto self = ref_as<changescene>();
    // `id` is a reference to the member, so the new listener's id is kept for the next rebind. An
    // unassigned button is passed over.
    auto rebind = [&](const engine::Ref<engine::Button>& button, engine::Button::ListenerId& id, void (changescene::*fn)()) {
        auto* b = button.get();
        if (!b) return;
        if (id) b->remove_listener(id);
        id = b->add_listener([self, fn] {
            if (auto* me = self.get()) (me->*fn)();
        });
    };
    rebind(skipButton, skipButtonListener, &changescene::OnSkipButtonClicked);
    rebind(skipOfferYesButton, yesListener, &changescene::OnSkipPopupYes);
    rebind(skipOfferNoButton, noListener, &changescene::OnSkipPopupNo);
    SetSkipButtonVisible(skipFlowActive);
}

// Switches both the holder object and the button's own object, as either field may be set without
// the other.
void changescene::SetSkipButtonVisible(bool visible) {
    set_active(skipButtonobject, visible);
    if (auto* b = skipButton.get()) b->object().set_active(visible);
}

// Starts the skip flow afresh for a level. Replaying a level whose next one is already open gets
// no offer, and its timer stays at zero.
void changescene::ConfigureSkipForLevel(int levelIndex) {
    const bool locked = IsNextLevelLocked(levelIndex);
    skipFlowActive = locked;
    skipPopupVisible = skipRewardInProgress = rewardPanelVisible = returnToSelectionAfterReward = false;
    lastLoggedCountdown = -1;
    if (locked) {
        ResetSkipTimer();
        SetSkipButtonVisible(true);
    } else {
        skipOfferTimer = skipOfferCountdown = 0;
        SetSkipButtonVisible(false);
    }
    set_active(skipOfferPopup, false);
}

// Falls back to DefaultSkipInterval when the configured interval is not positive, though update()
// does not count down in that case.
void changescene::ResetSkipTimer() {
    const float interval = skipOfferInterval > 0 ? skipOfferInterval : DefaultSkipInterval;
    skipOfferTimer = skipOfferCountdown = interval;
    // No countdown rounds up to -1, so the first frame that counts logs its value.
    lastLoggedCountdown = -1;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%g", interval);
    skip_log(std::string("ResetSkipTimer(): ") + buf + "s");
}

// The latest registration replaces the one before and restarts the countdown for the selected
// level. An empty callback only refreshes the button bindings.
void changescene::RegisterSkipContext(const std::string& identifier, const SkipCallback& onSkipComplete) {
    EnsureSkipUiBindings();
    if (!onSkipComplete) return;
    currentSkipIdentifier = identifier;
    currentSkipCallback = onSkipComplete;
    ConfigureSkipForLevel(LevelSelectedValue);
    if (!skipFlowActive)
        skip_log("RegisterSkipContext: " + identifier + ", skip disabled (next level already unlocked)");
    else
        skip_log("RegisterSkipContext: " + identifier + ", skip enabled for level " +
                 std::to_string(LevelSelectedValue + 1));
}

// A callback other than the registered one is ignored, so an earlier owner cannot cancel the
// context of a later one. An empty callback clears whatever is registered.
void changescene::UnregisterSkipContext(const SkipCallback& onSkipComplete) {
    if (onSkipComplete && currentSkipCallback && !(onSkipComplete == currentSkipCallback)) return;
    ClearSkipState();
}

// Returns the whole skip side to idle: context, flags, timer, button, popup and reward panel. The
// registered callback is dropped without being called.
void changescene::ClearSkipState() {
    currentSkipIdentifier.clear();
    currentSkipCallback = {};
    skipFlowActive = skipPopupVisible = skipRewardInProgress = rewardPanelVisible = false;
    returnToSelectionAfterReward = false;
    skipOfferTimer = skipOfferCountdown = 0;
    lastLoggedCountdown = -1;
    SetSkipButtonVisible(false);
    set_active(skipOfferPopup, false);
    set_active(rewardpanel, false);
    // Gives the reward panel back to its own parent if it was lifted onto the overlay.
    ShowRewardBlocker(false);
}

void changescene::DisableSkipUi() {
    skip_log("DisableSkipUi(): clearing skip state");
    ClearSkipState();
}

// Opens the popup and not the ad; the ad starts once the player accepts.
void changescene::OnSkipButtonClicked() {
    skip_log("Skip button clicked \u2013 starting reward flow");
    if (skipFlowActive && !skipPopupVisible) ShowSkipPopup("ManualButton");
}

void changescene::RequestSkipReward(const std::string&) {
    if (skipFlowActive && !skipPopupVisible) ShowSkipPopup("ManualRequest");
}

// The timer, the button and RequestSkipReward() all end up here, so the guard rejects an offer
// that is already open or has an ad pending.
void changescene::ShowSkipPopup(const std::string& triggerReason) {
    if (!skipFlowActive || skipRewardInProgress || skipPopupVisible) return;
    auto* popup = skipOfferPopup.get();
    // Without a popup there is no question to ask, and the flow goes straight to the ad.
    if (!popup) {
        skip_log("ShowSkipPopup() \u2013 popup not assigned, starting reward via " + triggerReason);
        returnToSelectionAfterReward = true;
        StartSkipReward();
        return;
    }
    popup->set_active(true);
    skipPopupVisible = true;
    skip_log("Skip offer shown (" + triggerReason + ")");
    if (auto* yes = skipOfferYesButton.get()) {
        yes->object().set_active(true);
        yes->set_interactable(true);
    }
    // The No button starts hidden and disabled; reveal_no_button() brings it in after
    // skipDeclineRevealDelay.
    if (auto* no = skipOfferNoButton.get()) {
        no->object().set_active(false);
        no->set_interactable(false);
    }
    // A reveal still waiting from an earlier popup would show the No button too early in this one.
    if (skipPopupButtonDelayRoutine) stop_routine(skipPopupButtonDelayRoutine);
    skipPopupButtonDelayRoutine = start_routine(reveal_no_button());
}

engine::Routine changescene::reveal_no_button() {
    co_await engine::wait_seconds(skipDeclineRevealDelay);
    // The popup may have been closed during the wait.
    if (skipPopupVisible)
        if (auto* no = skipOfferNoButton.get()) {
            no->object().set_active(true);
            no->set_interactable(true);
        }
    // Cleared so that HideSkipPopup() does not try to stop a routine that has already ended.
    skipPopupButtonDelayRoutine = 0;
}

// `scheduleNext` restarts the countdown, but only while a skip flow is active; otherwise the timer
// is left alone.
void changescene::HideSkipPopup(bool scheduleNext) {
    set_active(skipOfferPopup, false);
    skipPopupVisible = false;
    if (skipPopupButtonDelayRoutine) {
        stop_routine(skipPopupButtonDelayRoutine);
        skipPopupButtonDelayRoutine = 0;
    }
    if (scheduleNext && skipFlowActive) ResetSkipTimer();
    skip_log("Skip offer hidden");
}

void changescene::OnSkipPopupYes() {
    skip_log("Popup YES \u2013 starting reward flow");
    returnToSelectionAfterReward = true;
    // No new countdown is asked for here, because StartSkipReward() resets the timer itself.
    HideSkipPopup(false);
    StartSkipReward();
}

// A refusal leaves the flow active, so the next offer has to wait a full interval again.
void changescene::OnSkipPopupNo() {
    skip_log("Popup NO \u2013 reset countdown (no interstitial)");
    HideSkipPopup(true);
    returnToSelectionAfterReward = false;
    ResetSkipTimer();
}

void changescene::StartSkipReward() {
    if (!skipFlowActive || skipRewardInProgress) return;
    // Set before the ad is requested: it stops the countdown, turns away a second start, and lets
    // OnSkipRewardResult() accept a failure, even one reported at once.
    skipRewardInProgress = true;
    HideSkipPopup(false);
    ResetSkipTimer();
    skip_log("StartSkipReward(): begun");
    returnToSelectionAfterReward = true;
    const int last = std::max(0, level_count() - 1);
    // Aims at the level after the one played: index 3 gives 4. The clamp keeps the last index on
    // itself, and gives 0 when `levels` is empty.
    WatchAdtotoUnlockLevel(std::clamp(LevelSelectedValue + 1, 0, last), false);
}

// Stores the level to open in ButtonSelect, where success() and GiveReward() read it. With the
// panel, the ad waits for showad(); without it, the ad is requested at once.
void changescene::WatchAdtotoUnlockLevel(int Index, bool showRewardUi) {
    ButtonSelect = Index;
    if (!showRewardUi) {
        rewardPanelVisible = false;
        set_active(rewardpanel, false);
        ShowRewardedAdDirect();
    } else {
        returnToSelectionAfterReward = false;
        set_active(rewardpanel, true);
        rewardPanelVisible = true;
    }
}

void changescene::ShowRewardedAdDirect() {
    // A registered identifier becomes the prefix of the ad placement: "abc" gives
    // "abc_SkipReward".
    const std::string placement = currentSkipIdentifier.empty() ? "SkipReward" : currentSkipIdentifier + "_SkipReward";
    if (MobAdsNetwork::HasInstance()) {
        request_reward(placement);
    } else {
        skip_log("MobAdsNetwork instance not found \u2013 unable to show reward ad");
        // Reported as a failure so that skipRewardInProgress is released; left set, it would block
        // the countdown and further offers.
        OnSkipRewardResult(false);
    }
}

void changescene::request_reward(const std::string& placement) {
    // The ad may report back after this component is gone (the player left the level).
    auto self = ref_as<changescene>();
    MobAdsNetwork::instance(world()).ShowRewardedAd(
        [self] {
            if (auto* me = self.get()) me->success();
        },
        [self] {
            if (auto* me = self.get()) me->failed();
        },
        placement);
}

// Also takes the panel off the overlay and clears the flag that holds the countdown.
void changescene::hide_reward_panel() {
    if (auto* p = rewardpanel.get()) {
        p->set_active(false);
        ShowRewardBlocker(false);
    }
    rewardPanelVisible = false;
}

// Without a network the ad is not requested; a notice shows for two seconds instead.
void changescene::showad() {
    play("normaltap");
    if (world().device().network_reachable()) {
        request_reward("LevelUnlock");
    } else {
        set_active(Nointernet, true);
        invoke("nointernetfalse", 2);
    }
}

void changescene::nointernetfalse() { set_active(Nointernet, false); }

void changescene::getreward(int ab) {
    openlevelnumber = ab;
    if (auto* p = rewardpanel.get()) {
        p->set_active(true);
        // Lifts the panel onto the overlay, above a blocker that takes the taps meant for what
        // lies below.
        ShowRewardBlocker(true);
    }
    rewardPanelVisible = true;
    play("normaltap");
}

// Offers the level after the one at currentLevelsIndex, by way of the reward panel.
void changescene::changescenereward() { WatchAdtotoUnlockLevel(currentLevelsIndex + 1, true); }

// Opens the chosen level without an ad. Only the saved flag changes here; the locks on screen
// follow when apply_level_locks() next runs.
void changescene::GiveReward() {
    play("normaltap");
    if (ButtonSelect >= 0) {
        world().prefs().set_int(level_key(ButtonSelect), 1);
        world().prefs().save();
        skip_log("GiveReward(): LevelS" + std::to_string(ButtonSelect) + " unlocked manually");
    }
}

// For a panel opened outside the skip flow the last call returns at once, so declining just closes
// the panel.
void changescene::Nofunction() {
    hide_reward_panel();
    play("normaltap");
    OnSkipRewardResult(false);
}

void changescene::success() {
    hide_reward_panel();
    // The flag has to be written before Succesfunction(), which redraws the locks from the saved
    // flags.
    if (ButtonSelect >= 0) {
        world().prefs().set_int(level_key(ButtonSelect), 1);
        world().prefs().save();
        skip_log("Reward success \u2013 LevelS" + std::to_string(ButtonSelect) + " unlocked via skip reward");
    }
    skipRewardCompletedLevel = true;
    returnToSelectionAfterReward = false;
    Succesfunction();
    set_active(Levelcomplete, true);
    DisableSkipUi();
    OnSkipRewardResult(true);
}

void changescene::failed() {
    hide_reward_panel();
    OnSkipRewardResult(false);
}

// Ads asked for from the reward panel outside a skip flow also report here; the guard ignores
// them, so they do not disturb the timer.
void changescene::OnSkipRewardResult(bool ok) {
    if (!skipRewardInProgress) return;
    skipRewardInProgress = rewardPanelVisible = false;
    ShowRewardBlocker(false);
    set_active(rewardpanel, false);
    if (ok) {
        const SkipCallback callback = currentSkipCallback;
        if (callback) callback();
        const bool reload = returnToSelectionAfterReward;
        skip_log("Reward success \u2192 completion invoked, clearing state");
        ClearSkipState();
        if (reload) ReloadSceneAfterSkip();
    } else if (skipFlowActive) {
        skip_log("Reward fail/cancel \u2192 reset countdown");
        // After a failed or cancelled ad the flow stays active: the player gets the button back
        // and a full interval before the next automatic offer.
        ResetSkipTimer();
        SetSkipButtonVisible(true);
    }
    skipRewardCompletedLevel = false;
}

void changescene::ReloadSceneAfterSkip() {
    set_active(Loading, true);
    world().load_scene(world().active_scene_index());
}

// Moves the reward panel between its own parent and an overlay canvas made on first use, which
// happens even when the first call is to hide.
void changescene::ShowRewardBlocker(bool visible) {
    auto* panel_obj = rewardpanel.get();
    if (!panel_obj) return;
    if (!rewardOverlayCanvas) {
        auto& canvas_obj = world().create_object("RewardOverlayCanvas");
        auto& rt = canvas_obj.add_component<engine::RectTransform>();
        rt.stretch_to_parent();
        auto& canvas = canvas_obj.add_component<engine::Canvas>();
        // The high order, together with override sorting, places the overlay above canvases with
        // lower orders.
        canvas.set_sorting_order(11000);
        canvas.set_override_sorting(true);
        auto& scaler = canvas_obj.add_component<engine::CanvasScaler>();
        scaler.scale_mode = engine::ScaleMode::ScaleWithScreenSize;
        scaler.reference_resolution = {1080, 1920};
        rewardOverlayCanvas = canvas.ref_as<engine::Canvas>();
    }
    engine::GameObject& overlay = rewardOverlayCanvas->object();
    if (visible) {
        // Recorded only while no home is stored. On a second show in a row the panel already sits
        // in the overlay, which would otherwise be taken for its home.
        if (!rewardPanelOriginalParent && panel_obj->parent()) {
            rewardPanelOriginalParent = panel_obj->parent()->ref();
            rewardPanelOriginalIndex = panel_obj->sibling_index();
        }
        panel_obj->set_parent(&overlay, false);
        if (!rewardBlocker) {
            auto& blocker = world().create_object("RewardInputBlocker", &overlay);
            auto& rt = blocker.add_component<engine::RectTransform>();
            rt.set_anchors({0, 0}, {1, 1});
            rt.set_size_delta({0, 0});
            rt.set_anchored_position({0, 0});
            auto& img = blocker.add_component<engine::Image>();
            // Almost fully transparent, so the screen looks unchanged while the image still serves
            // as a raycast target.
            img.set_color({0, 0, 0, 0.001f});
            img.set_raycast_target(true);
            rewardBlocker = blocker.ref();
        }
        rewardBlocker->set_active(true);
        // The blocker is created after the panel has joined the overlay, so the panel is moved to
        // the end again to lie above it.
        panel_obj->set_as_last_sibling();
    } else {
        if (rewardBlocker) rewardBlocker->set_active(false);
        if (auto* parent = rewardPanelOriginalParent.get()) {
            // The parent comes first, because the sibling index counts among that parent's
            // children.
            panel_obj->set_parent(parent, false);
            panel_obj->set_sibling_index(rewardPanelOriginalIndex);
        }
        // Emptied so that the next show records the panel's place afresh.
        rewardPanelOriginalParent.reset();
    }
}

// Builds the skip button and the popup in code and stores them in the same fields that reflect()
// exposes.
void changescene::CreateSkipUi() {
    auto& w = world();
    auto& root = w.create_object("SkipUiCanvas");
    // The canvas outlives scene loads, so the refs stored below stay usable in the next scene.
    w.keep_across_loads(root);
    root.add_component<engine::RectTransform>().stretch_to_parent();
    root.add_component<engine::Canvas>();
    auto& scaler = root.add_component<engine::CanvasScaler>();
    scaler.scale_mode = engine::ScaleMode::ScaleWithScreenSize;
    // Sizes and offsets below are in units of this 1080 by 1920 layout.
    scaler.reference_resolution = {1080, 1920};
    scaler.reference_pixels_per_unit = 100;

    // The anchor doubles as the pivot, so `pos` is measured from the same point of parent and
    // button. The skip button with {1, 1} and {-40, -40} has its top right corner 40 units in from
    // that of the canvas.
    auto make_button = [&](const char* name, engine::GameObject& parent, engine::Vec2 anchor, engine::Vec2 pos,
                           engine::Vec2 size, const char* label) -> engine::Button& {
        auto& o = w.create_object(name, &parent);
        auto& rt = o.add_component<engine::RectTransform>();
        rt.set_anchors(anchor, anchor);
        rt.set_pivot(anchor);
        rt.set_anchored_position(pos);
        rt.set_size_delta(size);
        auto& img = o.add_component<engine::Image>();
        img.set_color({0, 0, 0, 0.6f});
        auto& b = o.add_component<engine::Button>();
        auto& lo = w.create_object("Label", &o);
        lo.add_component<engine::RectTransform>().stretch_to_parent();
        auto& t = lo.add_component<engine::Text>();
        t.set_text(label);
        t.set_font_size(48);
        t.set_color({1, 1, 1, 1});
        t.set_alignment(engine::TextAlignment::MiddleCenter);
        return b;
    };
    auto& skip = make_button("SkipButton", root, {1, 1}, {-40, -40}, {220, 120}, "Skip");
    skip.object().set_active(false);
    skipButton = skip.ref_as<engine::Button>();

    auto& popup = w.create_object("SkipOfferPopup", &root);
    auto& prt = popup.add_component<engine::RectTransform>();
    prt.set_size_delta({700, 480});
    popup.add_component<engine::Image>().set_color({0, 0, 0, 0.8f});
    auto& msg_obj = w.create_object("Message", &popup);
    auto& mrt = msg_obj.add_component<engine::RectTransform>();
    mrt.set_anchors({0.1f, 0.45f}, {0.9f, 0.9f});
    mrt.set_size_delta({0, 0});
    auto& msg = msg_obj.add_component<engine::Text>();
    msg.set_font_size(48);
    msg.set_alignment(engine::TextAlignment::MiddleCenter);
    msg.set_text("Skip this repair? Watch a reward to unlock.");
    skipOfferMessage = msg.ref_as<engine::Text>();
    auto& strip = w.create_object("Buttons", &popup);
    auto& srt = strip.add_component<engine::RectTransform>();
    // In the 700 by 480 popup this strip is 560 wide and 120 high. The two 240 by 100 buttons at
    // -120 and 120 fit in it and meet in the middle.
    srt.set_anchors({0.1f, 0.1f}, {0.9f, 0.35f});
    srt.set_size_delta({0, 0});
    skipOfferYesButton = make_button("YesButton", strip, {0.5f, 0.5f}, {-120, 0}, {240, 100}, "Yes").ref_as<engine::Button>();
    skipOfferNoButton = make_button("NoButton", strip, {0.5f, 0.5f}, {120, 0}, {240, 100}, "No").ref_as<engine::Button>();
    popup.set_active(false);
    skipOfferPopup = popup.ref();
    // Comes last because it binds the listeners through the button refs stored above.
    InitializeSkipUi();
}

}  // namespace game
