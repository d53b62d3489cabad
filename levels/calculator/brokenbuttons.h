#pragma once
// The calculator's second stage: four dirt masks rubbed clean, seven broken keys pulled into the tray, seven
// new keys fitted into their slots; then the last stage's panel is shown. A copy sits on the tray and on
// every key slot; the step state is the calculator's "keys" count and, for the masks, its "masks" count.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"
#include "engine/render/particle_system.h"

namespace game {

class brokenbuttons : public engine::Component {
public:
    // The broken keys, pulled in slot order.
    std::vector<engine::Ref<engine::GameObject>> Brokenbutton;
    // The seven new keys, fitted in slot order.
    std::vector<engine::Ref<engine::GameObject>> Newbutton;
    // 0 the tray, 1 the box of new keys, 2 the cleaning tool.
    std::vector<engine::Ref<engine::GameObject>> Items;
    // The empty key slots; slot 0 keeps the new keys at the end.
    std::vector<engine::Ref<engine::GameObject>> Emptybutton;
    engine::Ref<engine::ParticleSystem> actvity;
    // The four dirt masks, cleaned in slot order, and their rubbing areas.
    std::vector<engine::Ref<engine::GameObject>> Masks;
    std::vector<engine::Ref<engine::GameObject>> colliders;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    // The mask completion hook; maskcount already counts the cleaned mask.
    void MaskActiveAfterActivity();
    void cleanindicationtextoff();
    void checklast();
    void IndicationOff();

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<brokenbuttons>> drops();
    void key_out(engine::GameObject& key);
    void keys_away();
    void key_in(engine::GameObject& key);

    void set_mask(int slot, bool on) const;
    void sparkle_at(const engine::GameObject& o) const;
};

}  // namespace game
