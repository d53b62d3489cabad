#pragma once
// What a completed mask tells the level being played: for every row whose stage panel in counter.panels is
// active in the hierarchy, that level's step counter goes up by one and then its hook runs (so the hook sees
// the new value). The rows are tested in this fixed order and each acts on its own.
//
// The mask engine knows the levels only through these rows: each level puts its hook into its row once
// (e.g. MaskDispatch::set_hook(MaskDispatch::Row::Phone, [] { phonescene::instance->MasksCheck(); })).
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace game {

class counter;

class MaskDispatch {
public:
    enum class Row : int { CalculatorStage3, CalculatorStage2, DslrCamera, GameConsoleStage2, Phone, Oven, Count };

    struct RowInfo {
        Row row;
        int panel;                            // index into counter.panels
        std::int32_t counter::*field;         // the step counter that goes up by one
        std::string_view hook;                // the level operation the hook stands for, for messages
    };

    static const std::array<RowInfo, static_cast<std::size_t>(Row::Count)>& rows();

    // The level hook of a row; an empty function clears it.
    static void set_hook(Row row, std::function<void()> hook);
    static void clear_hooks();

    // Runs the table against the live counter.
    static void run();

private:
    static std::array<std::function<void()>, static_cast<std::size_t>(Row::Count)>& hooks();
};

}  // namespace game
