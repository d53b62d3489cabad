#include "game/mask/MaskDispatch.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/flow/counter.h"

namespace game {

const std::array<MaskDispatch::RowInfo, static_cast<std::size_t>(MaskDispatch::Row::Count)>& MaskDispatch::rows() {
    // The order matters: the calculator's third stage before its second, the phone and the oven last.
    static const std::array<RowInfo, static_cast<std::size_t>(Row::Count)> table{{
        {Row::CalculatorStage3, 2, &counter::maskcount, "calculatorscene.CheckMaskColliders"},
        {Row::CalculatorStage2, 1, &counter::maskcount, "brokenbuttons.MaskActiveAfterActivity"},
        {Row::DslrCamera, 3, &counter::maskcount, "Dslrcamera.DustMAsksCheck"},
        {Row::GameConsoleStage2, 4, &counter::maskcount, "GameCansole.MaskCheck"},
        {Row::Phone, 6, &counter::phonecount, "phonescene.MasksCheck"},
        {Row::Oven, 7, &counter::ovencount, "ovenscene.MaskCheck"},
    }};
    return table;
}

std::array<std::function<void()>, static_cast<std::size_t>(MaskDispatch::Row::Count)>& MaskDispatch::hooks() {
    static std::array<std::function<void()>, static_cast<std::size_t>(Row::Count)> slots;
    return slots;
}

void MaskDispatch::set_hook(Row row, std::function<void()> hook) {
    if (row < Row::CalculatorStage3 || row >= Row::Count) return;
    hooks()[static_cast<std::size_t>(row)] = std::move(hook);
}

void MaskDispatch::set_hook(Row row, const engine::Component& owner, std::string op) {
    set_hook(row, [owner = owner.ref(), op = std::move(op)] {
        if (auto* c = owner.get())
            c->call(op);
        else
            engine::Log::missing("MaskDispatch: the controller for " + op +
                                     " is missing; a mask was cleaned for a level that is gone, nobody was told");
    });
}

void MaskDispatch::clear_hooks() {
    for (auto& h : hooks()) h = nullptr;
}

void MaskDispatch::run() {
    counter* c = counter::instance.get();
    if (!c) {
        engine::Log::missing("MaskDispatch: the live counter is missing; a mask completed and no level was told");
        return;
    }
    for (const RowInfo& info : rows()) {
        const auto index = static_cast<std::size_t>(info.panel);
        // A hook may change the panels, so each row reads them afresh.
        engine::GameObject* panel = index < c->panels.size() ? c->panels[index].get() : nullptr;
        if (!panel) {
            engine::Log::missing("MaskDispatch: counter.panels[" + std::to_string(info.panel) + "] is missing; skipped " +
                                 std::string(info.hook));
            continue;
        }
        if (!panel->active_in_hierarchy()) continue;
        c->*info.field += 1;
        // A copy: the hook may hand its row to another controller (a stage it shows registers on enable),
        // which would otherwise destroy the running hook under it.
        const std::function<void()> hook = hooks()[static_cast<std::size_t>(info.row)];
        if (hook)
            hook();
        else
            engine::Log::warning("No level has registered " + std::string(info.hook) + " for completed masks");
    }
}

}  // namespace game
