#pragma once
// Writes a session's input (from the window's events or from a script) as a script of raw input commands
// that replays to the same state: every event as it was fed, the frames between them with their length,
// and the pause notifications. Each line is flushed as it is written, so a crash leaves the events so far.
//
//   point X Y                 the pointer moves (logical pixels, bottom-left origin)
//   button down|up            the primary button
//   finger ID began|moved|ended X Y
//   keyboard NAME down|up
//   pause on|off              the app goes to the background, or comes back
//   frames N [SECONDS]        N frames of SECONDS each (1/60 when left out)
//   pref KEY VALUE            a preference a script set
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/input.h"

namespace platform {

class InputRecorder {
public:
    // Opens the file; false (and the reason in `error`) when it cannot be written.
    bool open(const std::filesystem::path& file, const std::string& header, std::string& error);
    bool is_open() const { return out_.is_open(); }

    void fed(const engine::FedEvent& e);
    void frame(double dt);
    void pause(bool paused);
    // A preference a script set between frames: part of the session's input for the replay.
    void pref(const std::string& key, int value);
    // Writes the frames still counted and closes the file; false when a write failed.
    bool close();

private:
    void line(const std::string& text);
    void flush_frames();

    std::ofstream out_;
    std::filesystem::path file_;
    long frames_ = 0;
    double dt_ = 0;
};

}  // namespace platform
