/*
 * Places the level buttons in page grids and shows one page at a time. Layout runs once over the
 * whole list, so paging afterwards only switches buttons on and off. A scroll changes the static
 * page index and the arrows at once, then swaps the buttons a tenth of a second later through a
 * named operation.
 */
#include "game/flow/nextlevelscripts.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"

namespace game {

void nextlevelscripts::reflect(engine::Reflector& r) {
    r.field("buttons", buttons);
    r.field("leftButton", leftButton);
    r.field("rightButton", rightButton);
    r.field("play", play);
    r.field("firstRow", firstRow);
    r.field("spacing", spacing);
    r.op("ScrollRight", [this] { ScrollRight(); });
    r.op("ScrollLeft", [this] { ScrollLeft(); });
    r.op("animationoff", [this] { animationoff(); });
}

void nextlevelscripts::awake() { lay_out(); }

// With 11 buttons, index 9 is second on page 1; that row holds min(4, 11 - 8) = 3, so its x is
// firstRow.x + (1 - 1) * spacing.x, the centre.
void nextlevelscripts::lay_out() {
    const int count = static_cast<int>(buttons.size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* b = buttons[i].get();
        if (!b) continue;
        const int on_page = i % kPerPage, row = on_page / kColumns, col = on_page % kColumns;
        const int page_first = i - on_page;
        const int in_row = std::min(kColumns, count - page_first - row * kColumns);
        const float x = firstRow.x + (static_cast<float>(col) - static_cast<float>(in_row - 1) / 2) * spacing.x;
        const float y = firstRow.y - static_cast<float>(row) * spacing.y;
        b->set_local_position({x, y, b->local_position().z});
    }
}

void nextlevelscripts::start() {
    instance = ref_as<nextlevelscripts>();
    show_page();
    update_arrows();
}

void nextlevelscripts::on_enable() {
    // The first enabling comes before start(); start() does the same work then.
    if (!started()) return;
    show_page();
    update_arrows();
}

// With 11 buttons, page 1 covers indices 8 to 10, as min(16, 11) cuts the range short.
void nextlevelscripts::show_page() {
    const int count = static_cast<int>(buttons.size());
    const int first = currentIndex * kPerPage, last = std::min(first + kPerPage, count);
    for (int i = 0; i < count; ++i)
        if (auto* b = buttons[i].get()) b->set_active(i >= first && i < last);
}

void nextlevelscripts::update_arrows() {
    if (auto* l = leftButton.get()) l->set_interactable(currentIndex > 0);
    if (auto* r = rightButton.get()) r->set_interactable(currentIndex < pages() - 1);
}

void nextlevelscripts::ScrollRight() {
    const int n = pages();
    // An empty list has no pages, and the remainder below would divide by zero.
    if (n <= 0) return;
    currentIndex = (currentIndex + 1) % n;
    update_arrows();
    invoke("animationoff", 0.1f);
}

void nextlevelscripts::ScrollLeft() {
    const int n = pages();
    if (n <= 0) return;
    // Adding n first keeps the remainder from going negative: page 0 of 3 gives (0 + 3 - 1) % 3 =
    // 2.
    currentIndex = (currentIndex + n - 1) % n;
    update_arrows();
    invoke("animationoff", 0.1f);
}

void nextlevelscripts::animationoff() {
    show_page();
    if (auto* p = play.get()) p->play();
}

// The button may be destroyed during the first tween, so it is held by reference and looked up
// again. Both scales are absolute, so it ends at 0.4 whatever its size before.
void nextlevelscripts::JumpEffect(engine::GameObject& button) {
    auto target = button.ref();
    auto& tweens = world().tweens();  // lives as long as the world, unlike this pager
    tweens.scale(button, {0.47f, 0.47f, 0.47f}, 0.2f).set_ease(engine::Ease::OutQuad).on_complete([&tweens, target] {
        if (auto* b = target.get()) tweens.scale(*b, {0.4f, 0.4f, 0.4f}, 0.2f).set_ease(engine::Ease::InQuad);
    });
}

}  // namespace game
