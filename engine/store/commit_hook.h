#pragma once
// Told after every successful commit of a durable store (the preferences, the analytics queue). A platform
// whose files sit in memory until it copies them out (the browser's) persists them from here; elsewhere
// nothing is installed and the call costs nothing.
#include <functional>

namespace engine {

using CommitHook = std::function<void()>;

// Replaces the hook; nullptr removes it.
void set_commit_hook(CommitHook hook);
void notify_committed();

}  // namespace engine
