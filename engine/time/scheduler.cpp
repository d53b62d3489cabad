/*
 * Runs named operations on components after a delay and resumes coroutines when their waits end.
 * invoke() and start() queue the work; update() takes the frame's clock, runs the due calls first
 * and then the due routines. For each wait of a routine, arm() turns the wait into a due time or
 * frame and ready() tests it. Cancelling and stopping only set flags, and update() drops the
 * flagged entries after each of its two passes.
 */
#include "engine/time/scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// Frame times are sums of 1/60 steps; allow for the rounding of those sums.
constexpr double kEps = 1e-7;
}  // namespace

void Scheduler::invoke(Component& target, std::string op, double seconds, const Clock& clock) {
    // A negative delay counts as zero. The sequence number breaks ties, so calls with the same due
    // time run in the order they were queued.
    invokes_.push_back({target.ref(), &target, std::move(op), clock.time() + std::max(0.0, seconds), next_seq_++});
}

void Scheduler::cancel(const Component& target, std::string_view op) {
    for (auto& i : invokes_)
        if (i.raw == &target && i.op == op) i.cancelled = true;
}

void Scheduler::cancel_all(const Component& target) {
    for (auto& i : invokes_)
        if (i.raw == &target) i.cancelled = true;
}

bool Scheduler::is_invoking(const Component& target, std::string_view op) const {
    // raw is only compared, never dereferenced; the check on target rejects an entry whose
    // component is gone, even if a new one sits at the same address.
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Invoke& i) { return !i.cancelled && i.raw == &target && i.op == op && i.target; });
}

RoutineId Scheduler::start(Component& owner, Routine routine, const Clock& clock) {
    if (!routine.valid()) return 0;
    auto r = std::make_unique<Running>();
    r->id = next_id_++;
    r->owner = owner.ref();
    r->raw = &owner;
    r->routine = std::move(routine);
    r->routine.resume();
    const RoutineId id = r->id;
    // A routine that finishes without waiting is never stored; its id is still returned, and
    // running() answers false for it.
    if (arm(*r, clock)) routines_.push_back(std::move(r));
    return id;
}

void Scheduler::stop(RoutineId id) {
    // Only marks it: a routine may stop itself, and destroying a coroutine while it executes is
    // undefined behaviour.
    for (auto& r : routines_)
        if (r->id == id) r->stopped = true;
}

void Scheduler::stop_all(const Component& owner) {
    for (auto& r : routines_)
        if (r->raw == &owner) r->stopped = true;
}

bool Scheduler::running(RoutineId id) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [&](const auto& r) { return r->id == id && !r->stopped && !r->routine.done(); });
}

std::size_t Scheduler::routine_count() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) {
        return !r->stopped && !r->routine.done();
    }));
}

// Counts from the clock now, not from the previous due time: a one-second wait armed at 2.0 is due
// at 3.0, and if it resumes at 3.01 the next one is due at 4.01.
bool Scheduler::arm(Running& r, const Clock& clock) {
    if (r.routine.done()) return false;
    auto& w = r.routine.wait();
    switch (w.kind) {
        case WaitKind::GameSeconds: r.due = clock.time() + w.remaining; break;
        case WaitKind::RealSeconds: r.due = clock.real_time() + w.remaining; break;
        case WaitKind::Frames: r.due_frame = clock.frame_count() + static_cast<long>(w.remaining); break;
        case WaitKind::Until:
        case WaitKind::None: r.due_frame = clock.frame_count() + 1; break;
    }
    return true;
}

bool Scheduler::ready(Running& r, const Clock& clock) const {
    auto& w = r.routine.wait();
    switch (w.kind) {
        case WaitKind::GameSeconds: return clock.time() + kEps >= r.due;
        case WaitKind::RealSeconds: return clock.real_time() + kEps >= r.due;
        // The frame test comes first, so the condition is not called in the frame that armed it.
        // An empty condition counts as true.
        case WaitKind::Until: return clock.frame_count() >= r.due_frame && (!w.until || w.until());
        case WaitKind::Frames:
        case WaitKind::None: return clock.frame_count() >= r.due_frame;
    }
    return true;
}

void Scheduler::update(const Clock& clock) {
    // Delayed calls due now, in the order they fall due; calls added while running wait for the next frame.
    std::vector<Invoke> due;
    for (auto& i : invokes_)
        if (!i.cancelled && clock.time() + kEps >= i.due) {
            // Copied because an operation may queue calls and reallocate invokes_. Flagging the
            // original stops a second run, while a call the operation queues again under its own
            // name is a new entry and survives the erase below.
            due.push_back(i);
            i.cancelled = true;
        }
    std::stable_sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& i : due) {
        Component* c = i.target.get();
        // An earlier call in this batch may have destroyed the target.
        if (!c || c->destroyed()) continue;
        if (!c->call(i.op)) Log::warning("Invoke: no operation \"" + i.op + "\" on " + c->object().path());
    }
    std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled || !i.target; });

    // Routines: a routine ends with its component, and pauses with nothing (like the engine it mimics,
    // deactivating the object stops it).
    const std::size_t n = routines_.size();
    // Routines started by a resumed routine lie beyond n and wait for the next frame; those
    // started by the delayed calls above are included.
    for (std::size_t k = 0; k < n; ++k) {
        // The vector holds pointers, so this reference survives a push_back made while the routine
        // runs.
        Running& r = *routines_[k];
        if (r.stopped) continue;
        Component* owner = r.owner.get();
        if (!owner || owner->destroyed() || !owner->object().active_in_hierarchy()) {
            r.stopped = true;
            continue;
        }
        if (!ready(r, clock)) continue;
        r.routine.resume();
        if (!arm(r, clock)) r.stopped = true;
    }
    std::erase_if(routines_, [](const auto& r) { return r->stopped || r->routine.done(); });
}

}  // namespace engine
