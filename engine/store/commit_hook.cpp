/*
 * Holds one process-wide callback, empty until set, which `notify_committed` runs synchronously
 * when present.
 */
#include "engine/store/commit_hook.h"

#include <utility>

namespace engine {
namespace {

CommitHook& hook() {
    static CommitHook h;
    return h;
}

}  // namespace

void set_commit_hook(CommitHook h) { hook() = std::move(h); }

void notify_committed() {
    if (hook()) hook()();
}

}  // namespace engine
