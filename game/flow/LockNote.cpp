/*
 * Shows a short note when a locked level tile refuses a press. Start hooks a listener with its
 * index onto each tile, show fills in and opens the note, and update closes it once its time is
 * up. The level flow's instance must exist when start runs, or no tile is hooked.
 */
#include "game/flow/LockNote.h"

#include "engine/core/world.h"
#include "game/app/shell_sounds.h"
#include "game/flow/changescene.h"

namespace game {

namespace {

// A tile's name: the label under its "Name" child.
std::string tile_name(const engine::Button* tile) {
    const engine::GameObject* name = tile ? tile->object().find_child("Name") : nullptr;
    if (!name) return {};
    // The first label that is not empty wins; a tile without one yields an empty name, which
    // text_for words around.
    for (const engine::Text* t : name->get_components_in_children<engine::Text>(true))
        if (!t->text().empty()) return t->text();
    return {};
}

}  // namespace

void LockNote::reflect(engine::Reflector& r) {
    r.field("note", note);
    r.field("message", message);
}

void LockNote::start() {
    const changescene* cs = changescene::instance.get();
    if (!cs) return;
    tiles_ = cs->levelButtons;
    for (int i = 0; i < static_cast<int>(tiles_.size()); ++i)
        if (auto* b = tiles_[i].get()) {
            auto self = ref_as<LockNote>();
            b->add_refused_listener([self, i] {
                if (self) self->show(i);
            });
        }
}

std::string LockNote::text_for(int index) const {
    // An index outside the list gives null, so the tile before the first one simply has no name.
    const auto at = [this](int i) { return i >= 0 && i < static_cast<int>(tiles_.size()) ? tiles_[i].get() : nullptr; };
    const std::string before = tile_name(at(index - 1)), self = tile_name(at(index));
    // With tiles named Fan and Lamp, index 1 gives "Repair the Fan to open the Lamp", while index
    // 0 gives "Fan is locked".
    if (before.empty()) return self.empty() ? "This repair is locked" : self + " is locked";
    return "Repair the " + before + " to open the " + (self.empty() ? "next repair" : self);
}

void LockNote::show(int index) {
    if (auto* m = message.get()) m->set_text(text_for(index));
    if (auto* n = note.get()) n->set_active(true);
    // Another refused press while the note is open moves the deadline on, so the full time starts
    // again.
    hide_at_ = world().clock().real_time() + kShowSeconds;
    shell::play_sound("normaltap");
}

void LockNote::update() {
    // A negative deadline means no note is waiting to be closed.
    if (hide_at_ < 0 || world().clock().real_time() < hide_at_) return;
    hide_at_ = -1;
    if (auto* n = note.get()) n->set_active(false);
}

}  // namespace game
