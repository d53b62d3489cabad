#include "sdk/common/main_thread.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"

namespace sdk {

void MainThread::post(Task task, double delay) {
    // A task posted with no delay still waits for the next update: callers must never be re-entered.
    tasks_.push_back({now_ + std::max(0.0, delay), next_seq_++, std::move(task)});
}

void MainThread::update() {
    now_ += world().clock().unscaled_delta_time();
    std::vector<Timed> due;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->due <= now_ + 1e-7) {
            due.push_back(std::move(*it));
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Tasks posted while these run wait for the next frame.
    for (auto& t : due)
        if (t.task) t.task();
}

namespace detail {

engine::GameObject* find_kept_object(engine::World& world, std::string_view name) {
    engine::Scene& kept = world.kept_scene();
    for (std::size_t i = 0; i < kept.root_count(); ++i) {
        engine::GameObject* r = kept.root(i);
        if (r->name() == name && !r->destroyed()) return r;
    }
    return nullptr;
}

engine::GameObject& create_kept_object(engine::World& world, std::string_view name) {
    engine::GameObject& o = world.create_object(std::string(name));
    world.keep_across_loads(o);
    return o;
}

}  // namespace detail

}  // namespace sdk
