#pragma once
// The gameplay scene's flow manager: the selection screen and its locks, starting and leaving levels, the
// completion bookkeeping, and the timed offer to skip a repair for a rewarded ad.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/time/routine.h"

namespace engine {
// Forward declarations are enough because the class holds these types only through Ref; code that
// uses their members needs the full headers.
class Button;
class Text;
class ParticleSystem;
class Canvas;
}  // namespace engine

namespace game {

// A level's completion operation, registered for the skip offer: the component and the operation's name.
// Two callbacks are the same when both the component and the operation match.
struct SkipCallback {
    engine::Ref<engine::Component> owner;
    // Passed as text to call(), so the compiler cannot catch a misspelt or renamed operation.
    std::string op;

    // Both parts are needed: a live owner with an empty op still tests false.
    explicit operator bool() const { return static_cast<bool>(owner) && !op.empty(); }
    // Compares the component's address, not its contents. Two callbacks whose owners both give
    // null are equal when their ops match, so equality does not mean that either can run.
    bool operator==(const SkipCallback& o) const { return owner.get() == o.owner.get() && op == o.op; }
    // Does nothing when the owner gives null. An empty op is not filtered here; only the bool
    // conversion rejects it.
    void operator()() const {
        if (auto* c = owner.get()) c->call(op);
    }
};

class changescene : public engine::Component {
public:
    static inline engine::Ref<changescene> instance;
    // Static, so the value carries over when the component is destroyed and a new one is built;
    // constructing a component does not set it back to 0.
    static inline int LevelSelectedValue = 0;
    static constexpr float DefaultSkipInterval = 60;

    // ---- level side (scene fields) ----
    std::vector<engine::Ref<engine::GameObject>> levels;
    // Nothing ties the lengths of these lists to levels, and level_count() measures levels alone,
    // so an index valid there still needs checking against the list it is used on.
    std::vector<engine::Ref<engine::Button>> levelButtons;
    std::vector<engine::Ref<engine::GameObject>> locks;
    std::vector<engine::Ref<engine::GameObject>> newsprites;
    int ValueForAnima = 0;
    int unlockindex = 0;
    std::vector<engine::Ref<engine::GameObject>> Levels1;
    engine::Ref<engine::GameObject> selectionpanel;
    engine::Ref<engine::GameObject> Story;
    engine::Ref<engine::GameObject> Loading;
    engine::Ref<engine::ParticleSystem> heart;
    engine::Ref<engine::GameObject> indication1;
    engine::Ref<engine::GameObject> Levelcomplete;
    engine::Ref<engine::GameObject> selection, home, nextbtn;
    engine::Ref<engine::GameObject> level20;
    engine::Ref<engine::GameObject> panel;
    std::vector<engine::Ref<engine::GameObject>> objects, objects1;
    float interstitialAfterLevelDelay = 4;

    // ---- skip side (scene fields) ----
    engine::Ref<engine::Button> skipButton;
    engine::Ref<engine::GameObject> skipButtonobject;
    engine::Ref<engine::GameObject> skipOfferPopup;
    engine::Ref<engine::Text> skipOfferMessage;
    engine::Ref<engine::Button> skipOfferYesButton, skipOfferNoButton;
    float skipOfferInterval = DefaultSkipInterval;
    float skipDeclineRevealDelay = 3;
    bool enableDebugLogs = false;
    // Distinct from the private skipOfferTimer, which is the value skip_offer_timer() returns.
    float skipOfferCountdown = 0;
    engine::Ref<engine::GameObject> rewardpanel;
    engine::Ref<engine::GameObject> Nointernet;

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // ---- level side ----
    void sceneselectbutton(int levelss);
    void checkallafteranimationinstart();
    void Animationstopped();
    void addeffectsound();
    void onclick_nextbutton();
    void next();
    void Homebutton();
    void selectionbuttonactive();
    void checklevel();
    void checklevelEnd();
    void Succesfunction();
    void secondlevelok();
    void objectsactive();
    void LevelCompleteFun();
    bool IsNextLevelLocked(int currentLevelIndex) const;

    // ---- skip side ----
    void RegisterSkipContext(const std::string& identifier, const SkipCallback& onSkipComplete);
    // SkipCallback equality lets a newly built callback with the same owner and op match the
    // registered one; it need not be the same object.
    void UnregisterSkipContext(const SkipCallback& onSkipComplete);
    void DisableSkipUi();
    void ClearSkipState();
    void ConfigureSkipForLevel(int levelIndex);
    void SetSkipButtonVisible(bool visible);
    void InitializeSkipUi();
    void EnsureSkipUiBindings();
    void ResetSkipTimer();
    void OnSkipButtonClicked();
    void RequestSkipReward(const std::string& triggerSource);
    void ShowSkipPopup(const std::string& triggerReason);
    void HideSkipPopup(bool scheduleNext);
    void OnSkipPopupYes();
    void OnSkipPopupNo();
    void StartSkipReward();
    void WatchAdtotoUnlockLevel(int Index, bool showRewardUi);
    void ShowRewardedAdDirect();
    void showad();
    void getreward(int ab);
    void changescenereward();
    void GiveReward();
    void Nofunction();
    void nointernetfalse();
    void success();
    void failed();
    void OnSkipRewardResult(bool ok);
    void ReloadSceneAfterSkip();
    void ShowRewardBlocker(bool visible);
    void CreateSkipUi();

    // State, readable by tests and the dump.
    bool skip_flow_active() const { return skipFlowActive; }
    bool skip_popup_visible() const { return skipPopupVisible; }
    bool skip_reward_in_progress() const { return skipRewardInProgress; }
    bool reward_panel_visible() const { return rewardPanelVisible; }
    float skip_offer_timer() const { return skipOfferTimer; }
    // Returns a reference to the member, so copy the string if it must outlast the component or
    // the next change of identifier.
    const std::string& current_skip_identifier() const { return currentSkipIdentifier; }
    int button_select() const { return ButtonSelect; }

private:
    void skip_log(const std::string& text) const;
    // A press or a touch is down (a drag, a rub): the timed offer waits for it to end.
    bool gesture_in_progress();
    void request_reward(const std::string& placement);
    void hide_reward_panel();
    // Every lock shown, then hidden for each level whose "LevelS" key is 1; the highest such index, or -1.
    int apply_level_locks();
    void show_page_of_level_side();
    void advance_complete_levels();
    void set_button_interactable(const engine::Ref<engine::GameObject>& entry, bool on);
    int level_count() const { return static_cast<int>(levels.size()); }
    engine::Routine interstitial_after_delay(std::string placement);
    engine::Routine reveal_no_button();

    int currentLevelsIndex = 0;
    // These flags are independent, and no type rules out contradictory combinations, so a change
    // to one means checking the others.
    bool skipFlowActive = false;
    bool skipPopupVisible = false;
    bool skipRewardInProgress = false;
    bool rewardPanelVisible = false;
    bool skipRewardCompletedLevel = false;
    bool returnToSelectionAfterReward = false;
    float skipOfferTimer = 0;
    // Starts below any non-negative countdown, so even a first reading of 0 differs from it.
    float lastLoggedCountdown = -1;
    std::string currentSkipIdentifier;
    SkipCallback currentSkipCallback;
    engine::RoutineId skipPopupButtonDelayRoutine = 0;
    engine::Ref<engine::GameObject> rewardBlocker;
    engine::Ref<engine::Canvas> rewardOverlayCanvas;
    // Parent and index together describe one place in the hierarchy; updating only one would pair
    // an old position with the wrong parent.
    engine::Ref<engine::GameObject> rewardPanelOriginalParent;
    int rewardPanelOriginalIndex = -1;
    // Starts at -1, which is not a valid list index, so 0 can still mean the first entry; check it
    // before indexing.
    int ButtonSelect = -1;
    int openlevelnumber = 0;
    int sceneLoadedListener = 0;
    // Wider than the int used for sceneLoadedListener; keeping one of these in an int could cut
    // off its upper bits.
    std::uint64_t skipButtonListener = 0, yesListener = 0, noListener = 0;
    bool isDuplicate = false;
};

}  // namespace game
