#pragma once
// The selection screen's pager: level buttons eight to a page, with two arrows. It also lays the buttons
// out, four to a row, a page's last row centred, so that a level added to the list finds its place.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Button;
class ParticleSystem;
}  // namespace engine

namespace game {

class nextlevelscripts : public engine::Component {
public:
    static constexpr int kColumns = 4, kRows = 2, kPerPage = kColumns * kRows;
    static inline engine::Ref<nextlevelscripts> instance;
    // The page shown; kept for the run so the screen reopens where the player left it.
    static inline int currentIndex = 0;

    std::vector<engine::Ref<engine::GameObject>> buttons;
    engine::Ref<engine::Button> leftButton, rightButton;
    engine::Ref<engine::ParticleSystem> play;
    // Centre x and y of a page's first row, and the distance between columns and between rows.
    engine::Vec2 firstRow{0, 150};
    engine::Vec2 spacing{320, 370};

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void start() override;
    void on_enable() override;

    void ScrollRight();
    void ScrollLeft();
    void JumpEffect(engine::GameObject& button);
    void animationoff();

    int pages() const { return (static_cast<int>(buttons.size()) + kPerPage - 1) / kPerPage; }

private:
    void lay_out();
    void show_page();
    void update_arrows();
};

}  // namespace game
