// Leak checks in the sanitizer build skip what SDL keeps for the life of the process on purpose
// (its per-thread error message buffer).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }
