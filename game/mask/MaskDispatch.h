#pragma once
// What a completed mask tells the level being played: for every row whose stage panel in counter.panels is
// active in the hierarchy, that level's step counter goes up by one and then its hook runs (so the hook sees
// the new value). The rows are tested in this fixed order and each acts on its own.
//
// The mask engine knows the levels only through these rows: each level binds its row to one of its
// operations (MaskDispatch::set_hook(Row::Phone, *this, "MasksCheck")); the binding holds the controller
// weakly, so a level that is gone is never called back.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Component;
}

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
    // Binds the row to operation `op` of `owner`, for as long as `owner` lives.
    static void set_hook(Row row, const engine::Component& owner, std::string op);
    static void clear_hooks();

    // Runs the table against the live counter.
    static void run();

private:
    static std::array<std::function<void()>, static_cast<std::size_t>(Row::Count)>& hooks();
};

}  // namespace game
