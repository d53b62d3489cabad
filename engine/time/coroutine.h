#pragma once
// The coroutine library types under one name. Older C++ libraries (the browser toolchain's among them)
// ship them only as <experimental/coroutine>; the compiler accepts those under C++20 as well.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
