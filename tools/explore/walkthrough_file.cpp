/*
 * Reads a script line by line with the script runner's own splitter, filters and rewrites the
 * words, then rebuilds each command's text from them through quote, so the text always matches the
 * words.
 */
#include "tools/explore/walkthrough_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/sdl/script.h"

namespace explore {

// The small slack absorbs floating-point error, so a product a hair above a whole number does not
// cost an extra frame. 0.5 s gives 30 frames, 0.51 s is 30.6 and gives 31.
int wait_frames(double seconds) { return static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)); }

std::string quote(const std::string& word) {
    if (word.find_first_of(" \t#") == std::string::npos && !word.empty()) return word;
    return "\"" + word + "\"";
}

bool read_walkthrough(const std::filesystem::path& file, Walkthrough& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    // Cleared before parsing, so after a failure further down it holds the commands read up to
    // there.
    out = Walkthrough{file, {}, 0};
    std::string line;
    bool found = false;
    for (int n = 1; std::getline(in, line); ++n) {
        Command c;
        c.line = n;
        if (!platform::ScriptRunner::split(line, c.words)) {
            error = file.string() + ":" + std::to_string(n) + ": a quote is not closed";
            return false;
        }
        if (c.words.empty()) continue;
        const std::string& cmd = c.words[0];
        if (cmd == "screenshot" || cmd == "dump") continue;
        if (cmd == "wait") {
            double s = 0;
            // A wrong word count feeds in an empty string, which fails the same test as a bad
            // number.
            std::istringstream num(c.words.size() == 2 ? c.words[1] : "");
            if (!(num >> s) || !std::isfinite(s) || s < 0) {
                error = file.string() + ":" + std::to_string(n) + ": a wait needs seconds";
                return false;
            }
            c.frames = wait_frames(s);
            c.words = {"frames", std::to_string(c.frames)};
        }
        c.input = cmd == "tap" || cmd == "drag" || cmd == "rub" || cmd == "touch" || cmd == "click" || cmd == "key" ||
                  cmd == "send";
        c.text.clear();
        for (const std::string& w : c.words) c.text += (c.text.empty() ? "" : " ") + quote(w);
        if (!found && c.input && c.words.size() > 1 && c.words[1].rfind("Levels/", 0) == 0) {
            // Counts kept commands, not file lines, hence the size before the push.
            out.first_level_input = out.commands.size();
            found = true;
        }
        out.commands.push_back(std::move(c));
    }
    if (!found) {
        error = file.string() + ": no input acts on a level (no path under Levels/)";
        return false;
    }
    return true;
}

}  // namespace explore
