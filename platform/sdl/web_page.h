#pragma once
// The page around the browser build. Log lines reach the browser's console, errors also show on the page;
// every store commit is flushed from the in-memory files to IndexedDB; and the page can ask the game for its
// state and for where an object is on screen (its browser test taps through these). Outside the browser
// connecting does nothing.
#include <memory>

namespace platform {

class Runtime;

void connect_web_page(Runtime& runtime);

// In the browser: the page takes the runtime and runs it on its animation frames; this does not return.
// Elsewhere it does nothing and the caller keeps running the runtime.
void run_in_page(std::unique_ptr<Runtime>& runtime);

}  // namespace platform
