#pragma once
// A level's walkthrough script read as a list of commands, waits turned into frame counts, so that the
// explorer can stop inside a wait and write out exactly what it ran.
#include <filesystem>
#include <string>
#include <vector>

namespace explore {

struct Command {
    std::string text;                // the command as the script runner takes it
    std::vector<std::string> words;  // split
    int line = 0;                    // in the file
    int frames = 0;                  // a wait: how many 1/60 s frames it runs
    bool input = false;              // tap, drag, rub, touch, click, key or send

    bool wait() const { return !words.empty() && (words[0] == "wait" || words[0] == "frames"); }
};

struct Walkthrough {
    std::filesystem::path file;
    std::vector<Command> commands;
    // Index of the first input that acts on the level itself (a path under "Levels/"); the input before it
    // opened the level.
    std::size_t first_level_input = 0;
};

// Screenshots and dumps are left out (they write files). False with `error` set when the file cannot be
// read, a line does not parse, or no input acts on a level.
bool read_walkthrough(const std::filesystem::path& file, Walkthrough& out, std::string& error);

// The frames `wait S` runs: as many whole 1/60 s frames as cover S.
int wait_frames(double seconds);

// "word" or "\"word with spaces\"" as the script runner reads it back.
std::string quote(const std::string& word);

}  // namespace explore
