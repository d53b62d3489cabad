// Leak checks in the sanitizer build skip what SDL keeps for the life of the process on purpose
// (its per-thread error message buffer), and the D-Bus library's one-time allocation that a windowed SDL
// makes through it (reached only through dlopen, so matched by the library's name).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libdbus-1\n"; }
