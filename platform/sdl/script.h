#pragma once
// Scripted play: one command a line, '#' starts a comment, arguments split at spaces ("quotes" keep a name
// with spaces together). PATH is an object path "Root/Child" or a name only one object has.
//
//   wait S               run frames for S seconds of real time
//   tap PATH             press and release on the object
//   drag PATH TO_PATH    press on PATH, glide to TO_PATH over 10 frames or more, release there
//   rub PATH [S]         back-and-forth strokes over the object, pointer held, for up to S seconds (10)
//   touch PATH [S]       the same with two touches
//   click PATH           press and release a UI button through the UI
//   key NAME             press and release a key (escape is the back key)
//   pref KEY VALUE       set and save an integer preference
//   screenshot FILE      PNG of the current frame
//   dump FILE            the state as JSON
//
// A line naming a missing object, an unknown command or bad arguments stops the run there.
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace platform {

class Harness;

struct ScriptResult {
    bool ok = true;
    int line = 0;  // of the failure
    std::string message;
    bool quit = false;  // the game asked to quit before the script ended
};

class ScriptRunner {
public:
    explicit ScriptRunner(Harness& harness) : harness_(harness) {}

    ScriptResult run_file(const std::filesystem::path& file);
    ScriptResult run(std::istream& in, const std::string& name = "script");

    // A line split into words (comments dropped, quotes honoured); false when a quote is left open.
    static bool split(const std::string& line, std::vector<std::string>& words);

    // Runs one split command. Empty when it ran; otherwise what was wrong.
    std::string execute(const std::vector<std::string>& words);

private:

    Harness& harness_;
};

}  // namespace platform
