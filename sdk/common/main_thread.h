#pragma once
// Where the stand-in SDKs run their callbacks: a small timer list on a kept object, advanced from its
// update() on the engine's main thread by real (unscaled) time, so a paused game still hears from its ads.
// Work posted during a frame never runs inside the call that posted it; the earliest is the next update.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class World;
}

namespace sdk {

class MainThread : public engine::Component {
public:
    using Task = std::function<void()>;

    // Runs `task` once `delay` real seconds have passed, on a later frame.
    void post(Task task, double delay = 0);
    // Tasks not yet run.
    std::size_t pending() const { return tasks_.size(); }

    void update() override;

private:
    struct Timed {
        double due;
        std::uint64_t seq;
        Task task;
    };
    std::vector<Timed> tasks_;
    std::uint64_t next_seq_ = 1;
    double now_ = 0;  // real seconds seen by this list
};

// The component T on the kept-scene object named `name`, or nullptr.
template <class T>
T* find_kept(engine::World& world, std::string_view name);
// A new object named `name` in the kept scene holding a T.
template <class T>
T& create_kept(engine::World& world, std::string_view name);

namespace detail {
engine::GameObject* find_kept_object(engine::World& world, std::string_view name);
engine::GameObject& create_kept_object(engine::World& world, std::string_view name);
}  // namespace detail

template <class T>
T* find_kept(engine::World& world, std::string_view name) {
    engine::GameObject* o = detail::find_kept_object(world, name);
    return o ? o->get_component<T>() : nullptr;
}

template <class T>
T& create_kept(engine::World& world, std::string_view name) {
    return detail::create_kept_object(world, name).add_component<T>();
}

}  // namespace sdk
