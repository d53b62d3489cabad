#pragma once
// Registers every engine component under the name scene files use for it. Safe to call more than once.

namespace engine {

void register_engine_types();

}  // namespace engine
