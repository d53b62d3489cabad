/*
 * Connects a component to its world: enabling, delayed calls and routines are all forwarded to the
 * World or its scheduler. Operations have no table of their own. Each lookup runs reflect() with
 * an OpFinder, which picks out the function registered under the wanted name, and the caller then
 * runs what was found.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Finds an operation by name through reflect().
struct OpFinder : Reflector {
    std::string_view want;
    const std::function<void()>* plain = nullptr;
    const std::function<void(int)>* with_int = nullptr;
    std::function<void()> plain_copy;
    std::function<void(int)> int_copy;
    std::function<Routine()> routine_copy;
    bool found_routine = false;

    void op(std::string_view n, const std::function<void()>& f) override {
        // The first non-empty match wins. It is copied because the reference may be to a temporary
        // that lives only while reflect() runs.
        if (n == want && !plain_copy) plain_copy = f;
    }
    void op(std::string_view n, const std::function<void(int)>& f) override {
        if (n == want && !int_copy) int_copy = f;
    }
    void routine(std::string_view n, const std::function<Routine()>& f) override {
        if (n == want && !routine_copy) routine_copy = f;
    }
};

}  // namespace

World& Component::world() const { return object_->world(); }

void Component::set_enabled(bool e) {
    // Setting the same value again returns here, so the world hears only of real changes.
    if (e == enabled_) return;
    enabled_ = e;
    world().on_enabled_changed(*this);
}

bool Component::active_and_enabled() const { return enabled_ && !pending_destroy_ && object_->active_in_hierarchy(); }

std::string_view Component::type_name() const { return TypeRegistry::get().name_of(*this); }

bool Component::call(std::string_view op) {
    OpFinder f;
    f.want = op;
    reflect(f);
    // Without an argument a plain operation is preferred, then an int one, then a routine.
    if (f.plain_copy) {
        f.plain_copy();
        return true;
    }
    if (f.int_copy) {  // an int operation called without an argument gets 0
        f.int_copy(0);
        return true;
    }
    if (f.routine_copy) {
        world().scheduler().start(*this, f.routine_copy(), world().clock());
        return true;
    }
    return false;
}

bool Component::call(std::string_view op, int arg) {
    OpFinder f;
    f.want = op;
    reflect(f);
    // With an argument the int form comes first; a plain operation or a routine still runs, but
    // the argument is dropped.
    if (f.int_copy) {
        f.int_copy(arg);
        return true;
    }
    if (f.plain_copy) {
        f.plain_copy();
        return true;
    }
    if (f.routine_copy) {
        world().scheduler().start(*this, f.routine_copy(), world().clock());
        return true;
    }
    return false;
}

bool Component::has_operation(std::string_view op) {
    OpFinder f;
    f.want = op;
    reflect(f);
    return f.plain_copy || f.int_copy || f.routine_copy;
}

void Component::invoke(std::string_view op, float seconds) {
    // The name is copied into a string because the caller's view may be gone by the time the delay
    // ends.
    world().scheduler().invoke(*this, std::string(op), seconds, world().clock());
}

void Component::cancel_invoke(std::string_view op) { world().scheduler().cancel(*this, op); }
void Component::cancel_invokes() { world().scheduler().cancel_all(*this); }
bool Component::is_invoking(std::string_view op) const { return world().scheduler().is_invoking(*this, op); }

RoutineId Component::start_routine(Routine routine) {
    return world().scheduler().start(*this, std::move(routine), world().clock());
}

RoutineId Component::start_routine(std::string_view name) {
    OpFinder f;
    f.want = name;
    reflect(f);
    // An unknown name is logged and gives id 0; otherwise the new Routine goes to the overload
    // above.
    if (!f.routine_copy) {
        Log::error("No routine \"" + std::string(name) + "\" on " + object_->path());
        return 0;
    }
    return start_routine(f.routine_copy());
}

void Component::stop_routine(RoutineId id) { world().scheduler().stop(id); }
void Component::stop_all_routines() { world().scheduler().stop_all(*this); }

}  // namespace engine
