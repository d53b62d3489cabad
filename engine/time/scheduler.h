#pragma once
// Delayed calls by name and timed routines, both run once per frame after the components' update.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/time/clock.h"
#include "engine/time/routine.h"

namespace engine {

class Component;
using RoutineId = std::uint64_t;

class Scheduler {
public:
    // Runs `op` on `target` once game time has advanced by `seconds`; looked up by name when it runs.
    void invoke(Component& target, std::string op, double seconds, const Clock& clock);
    void cancel(const Component& target, std::string_view op);
    void cancel_all(const Component& target);
    bool is_invoking(const Component& target, std::string_view op) const;

    // Starts a routine: it runs at once up to its first wait.
    RoutineId start(Component& owner, Routine routine, const Clock& clock);
    void stop(RoutineId id);
    void stop_all(const Component& owner);
    bool running(RoutineId id) const;

    // Resumes whatever is due this frame.
    void update(const Clock& clock);

    std::size_t invoke_count() const { return invokes_.size(); }
    std::size_t routine_count() const;

private:
    struct Invoke {
        Ref<Component> target;
        const Component* raw;
        std::string op;
        double due;
        std::uint64_t seq;
        bool cancelled = false;
    };
    struct Running {
        RoutineId id;
        Ref<Component> owner;
        const Component* raw;
        Routine routine;
        double due = 0;      // game or real time, by the wait kind
        long due_frame = 0;  // Frames
        bool stopped = false;
    };

    // Sets the due time of a routine from its wait state; false if it finished.
    bool arm(Running& r, const Clock& clock);
    bool ready(Running& r, const Clock& clock) const;

    std::vector<Invoke> invokes_;
    std::vector<std::unique_ptr<Running>> routines_;
    std::uint64_t next_seq_ = 1;
    RoutineId next_id_ = 1;
    bool updating_ = false;
};

}  // namespace engine
