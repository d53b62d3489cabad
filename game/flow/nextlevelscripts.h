#pragma once
// The selection screen's pager: level buttons eight to a page, with two arrows.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Button;
class ParticleSystem;
}  // namespace engine

namespace game {

class nextlevelscripts : public engine::Component {
public:
    static constexpr int kPerPage = 8;
    static inline engine::Ref<nextlevelscripts> instance;
    // The page shown; kept for the run so the screen reopens where the player left it.
    static inline int currentIndex = 0;

    std::vector<engine::Ref<engine::GameObject>> buttons;
    engine::Ref<engine::Button> leftButton, rightButton;
    engine::Ref<engine::ParticleSystem> play;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;

    void ScrollRight();
    void ScrollLeft();
    void JumpEffect(engine::GameObject& button);
    void animationoff();

    int pages() const { return (static_cast<int>(buttons.size()) + kPerPage - 1) / kPerPage; }

private:
    void show_page();
    void update_arrows();
};

}  // namespace game
