#pragma once
// The drop row's declaration, for a controller's header that names its table (see levelkit.h).

namespace game::level {

// A row without a payload: its step takes the tool alone.
struct NoPayload {};
template <class Self, class Payload = NoPayload>
struct Drop;

}  // namespace game::level
