#include "engine/input/input.h"

namespace engine {

void Input::dispatch(World&) {}
void Input::end_frame() {}

}  // namespace engine
