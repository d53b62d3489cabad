#include "platform/sdl/web_page.h"

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/commit_hook.h"
#include "platform/sdl/display.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/runtime.h"

namespace platform {
namespace {

// The exported functions below are plain C entry points, so they reach the runtime through this.
Runtime* page_runtime = nullptr;

std::string& answer() {
    static std::string s;
    return s;
}

void to_page(const engine::LogLine& line) {
    const int level = line.level == engine::LogLevel::Error ? 2 : line.level == engine::LogLevel::Warning ? 1 : 0;
    EM_ASM({ Module.menderyLog($0, UTF8ToString($1)); }, level, line.text.c_str());
}

}  // namespace

void connect_web_page(Runtime& runtime) {
    page_runtime = &runtime;
    // Starting the runtime may already have found a store it could not open: the page shows that too.
    for (const auto& line : engine::Log::recent())
        if (line.level == engine::LogLevel::Error) to_page(line);
    engine::Log::set_sink(to_page);
    engine::set_commit_hook([] { EM_ASM({ Module.menderyFlush(); }); });
}

void run_in_page(std::unique_ptr<Runtime>& runtime) {
    // Leaving main unwinds its stack but not the heap: the page's frames own the runtime from here on.
    static std::unique_ptr<Runtime> kept;
    kept = std::move(runtime);
    page_runtime = kept.get();
    kept->run(-1);
}

}  // namespace platform

extern "C" {

// The state dump as JSON text (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* mendery_state_json() {
    using platform::page_runtime;
    platform::answer() = page_runtime ? page_runtime->dump().dump() : "{}";
    return platform::answer().c_str();
}

// Where a press on the object lands, in CSS pixels of the canvas: {"x":..,"y":..}, or {"error": why}.
EMSCRIPTEN_KEEPALIVE const char* mendery_page_point(const char* path) {
    using platform::page_runtime;
    if (!page_runtime) return "{\"error\":\"not started\"}";
    platform::Harness harness(*page_runtime);
    std::string why;
    nlohmann::json out;
    if (const engine::GameObject* o = harness.find(path, &why)) {
        const engine::Vec2 p = harness.screen_point(*o);
        int x = 0, y = 0;
        // Logical points have their origin at the bottom left; the window's is at the top left.
        SDL_RenderLogicalToWindow(page_runtime->display().renderer(), p.x,
                                  static_cast<float>(platform::Display::kLogicalHeight) - p.y, &x, &y);
        out = {{"x", x}, {"y", y}};
    } else {
        out = {{"error", why.empty() ? std::string("no object ") + path : why}};
    }
    platform::answer() = out.dump();
    return platform::answer().c_str();
}

}  // extern "C"

#else

namespace platform {

void connect_web_page(Runtime&) {}
void run_in_page(std::unique_ptr<Runtime>&) {}

}  // namespace platform

#endif
