#pragma once
// Timed routines as C++20 coroutines:
//   Routine ShowAd() { co_await wait_seconds(5); ...; co_await wait_real_seconds(1); ... }
// A routine belongs to the component that started it and ends with it.
#include <functional>
#include <utility>

#include "engine/time/coroutine.h"

namespace engine {

enum class WaitKind { None, GameSeconds, RealSeconds, Frames, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double remaining = 0;  // seconds, or frames for Frames
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    WaitState& wait() { return h_.promise().wait; }
    void resume() {
        if (h_ && !h_.done()) h_.resume();
    }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Game seconds: follow the time scale (frozen at scale 0).
inline detail::WaitAwaiter wait_seconds(double s) { return {{WaitKind::GameSeconds, s, {}}}; }
// Real seconds: ignore the time scale.
inline detail::WaitAwaiter wait_real_seconds(double s) { return {{WaitKind::RealSeconds, s, {}}}; }
// Resume on the next frame.
inline detail::WaitAwaiter next_frame() { return {{WaitKind::Frames, 1, {}}}; }
inline detail::WaitAwaiter wait_frames(int n) { return {{WaitKind::Frames, static_cast<double>(n), {}}}; }
// Resume on the first frame the condition holds.
inline detail::WaitAwaiter wait_until(std::function<bool()> cond) { return {{WaitKind::Until, 0, std::move(cond)}}; }

}  // namespace engine
