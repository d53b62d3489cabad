#pragma once
// The laptop level up to the new screws: tap the cracked screen away and fit the new one, wipe the dust,
// ten broken keys into a tray and ten new keys in, four screws out, the cover tapped off, eight broken
// parts into a second tray and fourteen new parts in. A copy sits on every target; a copy acts only when
// its own object carries the tag a step names, and all step state is the laptop level's step count (its LevelState).
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"

namespace game {

class leptopscene : public engine::Component {
public:
    using Refs = std::vector<engine::Ref<engine::GameObject>>;

    // Slots (filled alike on every copy):
    // 0 cloth, 1 key tray, 2 new-key holder, 3 screwdriver, 4 parts tray, 5 and 6 new-part holders.
    Refs Tools;
    // 0 the cracked screen, 1 the new screen.
    Refs BrokenRepairScreen;
    // The laptop's views: 0 cracked, 1 new screen and keyboard, 2 underside.
    Refs Leptops;
    // The broken keys; 1-9 become draggable one after the other.
    Refs BrokenButtons;
    // The empty key sockets and the new keys.
    Refs EmptyButtons;
    Refs ChangeButtons;
    // 0-3 the old screws; 4-7 the new screws; 8-11 the marks of the new screws' holes.
    Refs nuts;
    // 0 the old cover, 1 the new battery, 2 the new cover.
    Refs BrokenRepairLeptop;
    // The broken parts under the cover, into the tray one at a time.
    Refs BrokenPartsInternal;
    // The new parts for their places.
    Refs ChangeParts;
    // The fitting targets; 12 is the first new screw's.
    Refs Colliders;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    // Taps.
    void RemoveBrokenScreen();
    void RemoveBrokenLeptop();
    // Delayed calls.
    void CheckCleanCounter();
    void ActivityCompleteparticles();
    void CheckNutsAnimation();
    void Soundplay();
    void IndicationOff();
    void indicationofff();
    void checklast();
    void OnZoomComplete();

    // Drops.
    void screen_fitted(engine::GameObject& screen);
    void dust_wiped(engine::GameObject& cloth);
    void key_into_tray(engine::GameObject& key);
    void key_fitted(engine::GameObject& key);
    void key_fitted_by_count(engine::GameObject& key);
    void screw_undone(engine::GameObject& screwdriver);
    void part_into_tray(engine::GameObject& part);
    void part_fitted(engine::GameObject& part);

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<leptopscene>> drops();
    // Whether `part` is the one the new-part step at the current count takes.
    bool is_next_new_part(const engine::GameObject& part) const;
    // The keys are in: the holder leaves, the underside shows and the screwdriver comes.
    void keys_done(bool zoom_out);
    void blast();
};

}  // namespace game
