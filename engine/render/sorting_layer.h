#pragma once
// Sorting layers, back to front. Names the project does not know sort with "Default".
#include <string_view>

namespace engine {

inline constexpr std::string_view kDefaultSortingLayer = "Default";
inline constexpr std::string_view kDragSortingLayer = "Drag";
// Above everything a scene places or a finger carries: pointers at the next move.
inline constexpr std::string_view kHintSortingLayer = "Hint";

constexpr int sorting_layer_rank(std::string_view name) {
    return name == kHintSortingLayer ? 2 : name == kDragSortingLayer ? 1 : 0;
}

}  // namespace engine
